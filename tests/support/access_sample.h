#pragma once
// DateTestDatabase.mdb, a small file made by Access itself, is kept beside
// the repository rather than in it. A folder named in CARRELO_SAMPLES_DIR
// must hold it; the folder guessed at configure time (../shared/samples beside
// the sources, passed as CARRELO_SAMPLES_GUESS) may lack it, and then the
// tests that read it skip themselves:
//
//     const auto sample = test::findAccessSample();
//     if (!sample.found()) GTEST_SKIP() << sample.missing;
#include <filesystem>
#include <string>

namespace carrelo::test {

struct AccessSample {
    std::filesystem::path file;  // empty when the guessed folder lacks it
    std::string missing;         // then: which folder was looked in
    bool found() const { return !file.empty(); }
};

// Throws when CARRELO_SAMPLES_DIR names a folder without the sample.
AccessSample findAccessSample();

}  // namespace carrelo::test
