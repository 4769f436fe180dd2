#pragma once
// A fresh folder with a source .mdb and an empty target .fdb (embedded, or
// through the 2.5 server when the suite runs against it) per test, and a
// Migration over them with a recorder port and a fixed clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "db/target_connection.h"
#include "tests/support/target_database.h"
#include "tests/transfer/recorder_port.h"
#include "tests/transfer/source_fixture.h"
#include "tests/transfer/target_reader.h"
#include "transfer/migration.h"

namespace carrelo::test {

// The day every test runs on, as far as the engine knows.
inline constexpr DateTime kToday{2015, 6, 15};

// Whether this run of the suite sends the rows in batches (a run of the
// suite with CARRELO_TEST_COMMIT_EVERY set commits every that many rows).
bool batchedRuns();

// Turns the database's forced writes off (test databases only).
void withoutForcedWrites(const std::string& database);

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new empty target database (embedded), dropped with the test.
    std::filesystem::path newTarget(TemporaryTargetDatabase::Options options = {});
    TargetParameters targetParameters(const std::filesystem::path& database) const;

    // Builds the migration (once) with these settings and options.
    Migration& migration(RegionalSettings regional = RegionalSettings::brazilian(), MigrationOptions options = {});
    // Writes `source` as source.mdb (once per name) and starts a run into `target`.
    bool run(const SourceFixture& source, const std::filesystem::path& target,
             const std::string& sourceName = "source.mdb");
    RunInputs inputs(const std::filesystem::path& source, const std::filesystem::path& target) const;

    TargetReader reader(const std::filesystem::path& target) const {
        return TargetReader(targetParameters(target));
    }

    std::filesystem::path folder;
    std::vector<std::unique_ptr<TemporaryTargetDatabase>> targets;
    RecorderPort port;
    std::unique_ptr<Migration> migration_;
};

}  // namespace carrelo::test
