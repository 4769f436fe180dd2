// A run that did not finish, continued: stopped at random rows in every
// commit mode and by every kind of stop, continued (and stopped again) until
// it ends, it leaves what a run never stopped leaves; and a continuation that
// cannot be exact is refused before it writes anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <tuple>

#include "testkit/workshop.h"
#include "tests/transfer/both_ways.h"
#include "tests/transfer/report_reader.h"
#include "transfer/progress_record.h"

namespace carrelo::test {
namespace {

namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

enum class Stop { LostConnection, StopRequest, ShellError };

struct StopCase {
    const char* name;
    int commitEvery;  // 1: row by row; more: in batches, committed every that many rows
    Stop stop;
};

class Resume : public EngineTest {
protected:
    // A workshop whose typed amounts fail some rows, so that failed, skipped
    // and listed rows carry over a stop too.
    fs::path workshop(const std::string& name, std::uint64_t seed) {
        const fs::path path = folder / name;
        testkit::WorkshopOptions options;
        options.size = testkit::WorkshopSize::Small;
        options.seed = seed;
        options.moneyAsText = true;
        testkit::writeWorkshop(path, options);
        return path;
    }

    struct Outcome {
        bool complete = false;
        fs::path report;
        std::vector<std::string> errors;
        std::vector<TableSummary> summary;
        int rowsDone = 0;
        std::vector<std::string> status;
        bool realRunRefused = false;
        std::string unfinishedRun;
    };

    // One run (a continuation when `resume`), stopped after `stopAt` rows
    // (0: never) by `stop`.
    Outcome runOnce(const fs::path& source, const fs::path& target, int commitEvery, bool resume, Stop stop = {},
                    int stopAt = 0, bool singleTransaction = false, bool check = false) {
        RecorderPort recorder;
        // As the runner without --append: a target holding records is not consented to.
        recorder.answerYes = !check;
        if (stopAt > 0) {
            switch (stop) {
                case Stop::StopRequest: recorder.stopAfterRows = stopAt; break;
                case Stop::ShellError: recorder.failAtRow = stopAt; break;
                case Stop::LostConnection:
                    recorder.onRowDone = [&, stopAt](int rows) {
                        if (rows != stopAt) return;
                        reader(target).execute(
                            std::string("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection") +
                            (againstFb25() ? "" : " and MON$SYSTEM_FLAG = 0"));
                    };
                    break;
            }
        }
        MigrationOptions options;
        options.commitEvery = commitEvery;
        options.singleTransaction = singleTransaction;
        options.resume = resume;
        options.check = check;
        options.today = [] { return kToday; };
        Outcome outcome;
        outcome.report = folder / ("run-" + std::to_string(++runs_) + ".html");
        options.reportPath = outcome.report.string();
        Migration migration(recorder, Settings{}, RegionalSettings::brazilian(), options);
        outcome.complete = migration.start(inputs(source, target));
        outcome.errors = recorder.generalErrors;
        outcome.summary = migration.summary();
        outcome.rowsDone = recorder.rowsDone;
        outcome.status = recorder.status;
        outcome.realRunRefused = migration.realRunRefused();
        outcome.unfinishedRun = migration.unfinishedRun();
        return outcome;
    }

    int runs_ = 0;

    bool progressTableThere(const fs::path& target) {
        return reader(target).value(std::string("select count(*) as V from RDB$RELATIONS where RDB$RELATION_NAME = '") +
                                    kProgressTable + "'") != "0";
    }
};

// Every count of every table, as one comparable text.
std::string countsOf(const std::vector<TableSummary>& summary) {
    std::string text;
    for (const TableSummary& t : summary) {
        text += t.table + " read " + std::to_string(t.read) + " written " + std::to_string(t.written) + " failed " +
                std::to_string(t.failed) + " skipped " + std::to_string(t.skipped) + " " +
                std::to_string(t.withoutClientCode) + "/" + std::to_string(t.clientNotFound) + "/" +
                std::to_string(t.withoutOrder) + "/" + std::to_string(t.withoutProduct) + " not committed " +
                std::to_string(t.notCommitted) + "\n";
    }
    return text;
}

TEST_F(Resume, RunsStoppedAtRandomRowsAndContinuedEndAsARunNeverStopped) {
    const fs::path source = workshop("workshop.mdb", 11);
    // A run never stopped, in each commit mode: its rows and its report.
    std::map<int, Outcome> plainRuns;
    auto uninterrupted = [&](int commitEvery) -> const Outcome& {
        if (!plainRuns.count(commitEvery)) plainRuns[commitEvery] = runOnce(source, newTarget(), commitEvery, false);
        return plainRuns[commitEvery];
    };
    const fs::path plain = newTarget();
    const Outcome first = runOnce(source, plain, 1, false);
    ASSERT_TRUE(first.complete) << (first.errors.empty() ? "" : first.errors[0]);
    TargetReader plainReader = reader(plain);
    const auto expected = comparableTables(plainReader);
    const int rows = first.rowsDone;
    plainRuns[1] = first;

    const StopCase cases[] = {
        {"row by row, connection lost", 1, Stop::LostConnection},
        {"row by row, stop request", 1, Stop::StopRequest},
        {"row by row, general error", 1, Stop::ShellError},
        {"every 7 rows, connection lost", 7, Stop::LostConnection},
        {"every 7 rows, stop request", 7, Stop::StopRequest},
        {"every 7 rows, general error", 7, Stop::ShellError},
        {"blocks of 200, connection lost", 1000, Stop::LostConnection},
        {"blocks of 200, stop request", 1000, Stop::StopRequest},
        {"blocks of 200, general error", 1000, Stop::ShellError},
    };
    std::mt19937 random(27);
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = newTarget();
        int stops = 0;
        Outcome last;
        // Up to three stops, each at a row drawn anew, then a continuation to the end.
        for (int attempt = 0; attempt < 4; ++attempt) {
            const int at = attempt < 3 ? std::uniform_int_distribution<int>(1, rows)(random) : 0;
            SCOPED_TRACE("attempt " + std::to_string(attempt) + ", stop after row " + std::to_string(at));
            last = runOnce(source, target, c.commitEvery, attempt > 0, c.stop, at);
            if (last.complete) break;
            ++stops;
            ASSERT_NE(at, 0) << (last.errors.empty() ? "" : last.errors[0]);
            EXPECT_TRUE(progressTableThere(target));
        }
        ASSERT_TRUE(last.complete) << (last.errors.empty() ? "" : last.errors[0]);
        EXPECT_GT(stops, 0) << "no stop came before the run's end: the case proves nothing";
        EXPECT_EQ(countsOf(last.summary), countsOf(first.summary));
        TargetReader db = reader(target);
        EXPECT_TRUE(comparableTables(db) == expected) << "the continued run's rows differ from the plain run's";
        EXPECT_FALSE(progressTableThere(target)) << "the run ended: nothing of ours stays";
        // One report for the whole migration: the rows listed before each
        // stop are listed again, once, beside those of the last part.
        const std::optional<ReadReport> report = readReport(last.report);
        const std::optional<ReadReport> plainReport = readReport(uninterrupted(c.commitEvery).report);
        if (report && plainReport) {
            EXPECT_EQ(report->rows, plainReport->rows);
            EXPECT_EQ(report->listedOnPage, plainReport->listedOnPage);
            EXPECT_FALSE(report->rows.empty()) << "the workshop lists no row: the report proves nothing";
        }
    }
}

// A check keeps nothing: into a target an interrupted run left, it neither
// writes nor drops the progress, says what --resume would do, and the
// continuation after it ends as a run never stopped.
TEST_F(Resume, ACheckLeavesAnInterruptedRunAsItWasAndItsContinuationExact) {
    const fs::path source = workshop("workshop.mdb", 11);
    const fs::path other = workshop("other.mdb", 12);
    const fs::path plainTarget = newTarget();
    const Outcome plain = runOnce(source, plainTarget, 1, false);
    ASSERT_TRUE(plain.complete) << (plain.errors.empty() ? "" : plain.errors[0]);
    TargetReader plainReader = reader(plainTarget);
    const auto expected = comparableTables(plainReader);
    for (const int commitEvery : {1, 1000}) {
        SCOPED_TRACE("commit every " + std::to_string(commitEvery));
        const fs::path target = newTarget();
        ASSERT_FALSE(runOnce(source, target, commitEvery, false, Stop::StopRequest, plain.rowsDone / 2).complete);
        auto leftBehind = [&] {
            TargetReader db = reader(target);
            return std::make_tuple(comparableTables(db), db.everyRow(kProgressTable, "PR_ID"),
                                   db.everyRow(kListedTable, "PR_N"));
        };
        const auto before = leftBehind();
        ASSERT_FALSE(std::get<1>(before).empty());
        EXPECT_FALSE(std::get<2>(before).empty()) << "no listed row before the stop: the case proves less";

        struct CheckCase {
            const char* name;
            fs::path source;
            std::string says;  // what the runner is told about the unfinished run
        };
        const CheckCase checks[] = {
            {"the same source", source, "--resume would continue it"},
            {"another source", other, "--resume would refuse: The run into"},
        };
        for (const CheckCase& c : checks) {
            SCOPED_TRACE(c.name);
            const Outcome check = runOnce(c.source, target, 1, false, {}, 0, false, true);
            EXPECT_TRUE(check.complete) << (check.errors.empty() ? "" : check.errors[0]);
            EXPECT_TRUE(check.realRunRefused) << "the target holds the first part's records";
            EXPECT_TRUE(contains(check.unfinishedRun, c.says)) << check.unfinishedRun;
            EXPECT_TRUE(std::any_of(check.status.begin(), check.status.end(),
                                    [](const std::string& line) { return contains(line, "transferência interrompida"); }));
            EXPECT_TRUE(leftBehind() == before) << "the check changed the rows or the progress it found";
        }

        const Outcome resumed = runOnce(source, target, commitEvery, true);
        ASSERT_TRUE(resumed.complete) << (resumed.errors.empty() ? "" : resumed.errors[0]);
        EXPECT_EQ(countsOf(resumed.summary), countsOf(plain.summary));
        TargetReader db = reader(target);
        EXPECT_TRUE(comparableTables(db) == expected) << "the continuation after a check differs from a plain run";
        EXPECT_FALSE(progressTableThere(target));
    }
}

TEST_F(Resume, AContinuationThatCannotBeExactIsRefusedAndWritesNothing) {
    const fs::path source = workshop("workshop.mdb", 11);
    const fs::path other = workshop("other.mdb", 12);

    struct Case {
        const char* name;
        // Leaves the target as the case needs it; returns the source to continue with.
        std::function<fs::path(const fs::path& target)> before;
        std::string refusal;  // empty: not refused, continued to the end
    };
    const Case cases[] = {
        {"another source file",
         [&](const fs::path& target) {
             EXPECT_FALSE(runOnce(source, target, 1, false, Stop::StopRequest, 40).complete);
             return other;
         },
         "is not the one the interrupted run read"},
        {"the same path with other contents",
         [&](const fs::path& target) {
             const fs::path copy = folder / "copy.mdb";
             fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
             EXPECT_FALSE(runOnce(copy, target, 1, false, Stop::StopRequest, 40).complete);
             fs::copy_file(other, copy, fs::copy_options::overwrite_existing);
             return copy;
         },
         "is not the one the interrupted run read"},
        {"records no unfinished run explains",
         [&](const fs::path& target) {
             EXPECT_TRUE(runOnce(source, target, 1, false).complete);
             return source;
         },
         "no unfinished run"},
        {"a run that was one transaction",
         [&](const fs::path& target) {
             EXPECT_FALSE(runOnce(source, target, 1, false, Stop::StopRequest, 40, true).complete);
             return source;
         },
         "--single-transaction"},
        {"a target never written: from the beginning", [&](const fs::path&) { return source; }, ""},
        // As a program killed while making them leaves them: named, without
        // the columns a run reads. They are made anew and the run goes on.
        {"progress tables left unusable: made anew, from the beginning",
         [&](const fs::path& target) {
             reader(target).execute(std::string("create table ") + kProgressTable + " (PR_OTHER integer)");
             return source;
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = newTarget();
        const fs::path from = c.before(target);
        TargetReader before = reader(target);
        const auto held = comparableTables(before);
        const Outcome resumed = runOnce(from, target, 1, true);
        if (c.refusal.empty()) {
            EXPECT_TRUE(resumed.complete) << (resumed.errors.empty() ? "" : resumed.errors[0]);
            EXPECT_FALSE(progressTableThere(target)) << "the run ended: nothing of ours stays";
            continue;
        }
        EXPECT_FALSE(resumed.complete);
        ASSERT_EQ(resumed.errors.size(), 1u);
        EXPECT_TRUE(contains(resumed.errors[0], "cannot be continued")) << resumed.errors[0];
        EXPECT_TRUE(contains(resumed.errors[0], c.refusal)) << resumed.errors[0];
        TargetReader db = reader(target);
        EXPECT_TRUE(comparableTables(db) == held) << "a refused continuation wrote";
    }
}

}  // namespace
}  // namespace carrelo::test
