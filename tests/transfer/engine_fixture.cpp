#include "tests/transfer/engine_fixture.h"

#include <cstdlib>
#include <random>


namespace carrelo::test {
namespace {

// Whether the running case built its migration with the suite's commit
// interval (its own options left it at one row), which a batched run of the
// suite replaces.
bool tookSuiteInterval = false;

// A case runs a second time, in batches, only when its migration takes the
// suite's interval (tests/transfer/CMakeLists.txt); the cases left out are
// run with CARRELO_TEST_NO_BATCHED_RUN set. Either way, a case whose run
// says otherwise fails: its batched run would repeat the first one exactly,
// or its rows would never travel in batches.
class BatchedRunRegistration : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { tookSuiteInterval = false; }
    void OnTestEnd(const ::testing::TestInfo& info) override {
        if (!info.result()->Passed()) return;
        if (batchedRuns() && !tookSuiteInterval) {
            ADD_FAILURE() << "this case never runs with the suite's commit interval, so its batched "
                             "run repeats the first one: leave it out of the batched run "
                             "(tests/transfer/CMakeLists.txt)";
        }
        const char* leftOut = std::getenv("CARRELO_TEST_NO_BATCHED_RUN");
        if (leftOut && *leftOut && tookSuiteInterval) {
            ADD_FAILURE() << "this case runs with the suite's commit interval, yet it is left out "
                             "of the batched run: register it there (tests/transfer/CMakeLists.txt)";
        }
    }
};
[[maybe_unused]] const bool batchedRunRegistration = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new BatchedRunRegistration);
    return true;
}();

}  // namespace

void EngineTest::SetUp() {
    std::random_device random;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = std::filesystem::temp_directory_path() /
             ("carrelo-engine-" + std::string(info->name()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(folder);
}

void EngineTest::TearDown() {
    // The migration holds attachments to the files: it goes first.
    migration_.reset();
    targets.clear();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

std::filesystem::path EngineTest::newTarget(TemporaryTargetDatabase::Options options) {
    targets.push_back(std::make_unique<TemporaryTargetDatabase>(options));
    const std::string& path = targets.back()->path();
    // The 2.5 server's copies come without them already.
    if (!againstFb25()) withoutForcedWrites(path);
    return path;
}

bool batchedRuns() {
    return std::getenv("CARRELO_TEST_COMMIT_EVERY") != nullptr;
}

void withoutForcedWrites(const std::string& database) {
#ifndef _WIN32
    // One commit per row waits for the disk each time (tens of milliseconds
    // here); the tests are about what is written, not about the disk.
    std::string quoted;
    for (char c : database) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    const std::string command = "gfix -user SYSDBA -write async '" + quoted + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        // Without gfix the tests only run slower.
    }
#else
    (void)database;
#endif
}

TargetParameters EngineTest::targetParameters(const std::filesystem::path& database) const {
    TargetParameters p;
    p.host = targetHost();
    p.database = database.string();
    p.user = "SYSDBA";
    p.password = targetPassword();
    return p;
}

Migration& EngineTest::migration(RegionalSettings regional, MigrationOptions options) {
    if (!migration_) {
        if (!options.today) options.today = [] { return kToday; };
        // Each test's report stays in its own folder.
        if (options.reportPath.empty()) options.reportPath = (folder / "report.html").string();
        // Batches through the embedded engine too, where the engine tests run.
        options.batchesWhenEmbedded = true;
        // The suite runs a second time with the rows sent in batches.
        if (options.commitEvery == 1) {
            tookSuiteInterval = true;
            if (const char* every = std::getenv("CARRELO_TEST_COMMIT_EVERY"))
                options.commitEvery = std::atoi(every);
        }
        migration_ = std::make_unique<Migration>(port, Settings{}, std::move(regional), std::move(options));
    }
    return *migration_;
}

RunInputs EngineTest::inputs(const std::filesystem::path& source, const std::filesystem::path& target) const {
    RunInputs in;
    in.accessPath = source.string();
    in.firebirdPath = target.string();
    in.host = targetHost();  // embedded, or the 2.5 server
    return in;
}

bool EngineTest::run(const SourceFixture& source, const std::filesystem::path& target,
                     const std::string& sourceName) {
    const auto path = folder / sourceName;
    if (!std::filesystem::exists(path)) source.write(path);
    return migration().start(inputs(path, target));
}

}  // namespace carrelo::test
