/*
 * Looks for the Access-made sample in the folder CARRELO_SAMPLES_DIR names, where its absence
 * throws, and otherwise in the configure-time guess, where its absence only gives the reason a
 * test skips with.
 */
#include "tests/support/access_sample.h"

#include <cstdlib>
#include <stdexcept>

namespace carrelo::test {

AccessSample findAccessSample() {
    constexpr const char* kName = "DateTestDatabase.mdb";
    // An empty value counts as unset and falls through to the guess.
    if (const char* named = std::getenv("CARRELO_SAMPLES_DIR"); named && *named) {
        const std::filesystem::path file = std::filesystem::path(named) / kName;
        if (!std::filesystem::is_regular_file(file)) {
            throw std::runtime_error("The Access-made sample " + file.string() +
                                     " is missing from the folder CARRELO_SAMPLES_DIR names");
        }
        return {file, {}};
    }
    const char* guess = std::getenv("CARRELO_SAMPLES_GUESS");
    if (!guess || !*guess) {
        // Neither variable is set: the path stays empty, so found() is false.
        return {{}, std::string("No folder to look for ") + kName + " in: CARRELO_SAMPLES_DIR is not set"};
    }
    const std::filesystem::path file = std::filesystem::path(guess) / kName;
    if (!std::filesystem::is_regular_file(file)) {
        return {{}, std::string("The Access-made sample ") + kName + " is not in " + guess +
                        "; set CARRELO_SAMPLES_DIR to the folder that holds it"};
    }
    return {file, {}};
}

}  // namespace carrelo::test
