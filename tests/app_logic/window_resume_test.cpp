// The window meets a run that did not finish (the window closed, the power
// cut): its question offers to continue it when it is of the same source; Yes
// ends as a run never stopped, No writes nothing, and one of another source is
// not offered but refused, saying why. Real runs into the suite's target.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <utility>

#include "app/logic/window_logic.h"
#include "fake_shell.h"
#include "testkit/workshop.h"
#include "tests/support/target_database.h"
#include "tests/transfer/both_ways.h"
#include "transfer/progress_record.h"

namespace carrelo::test {
namespace {

namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class WindowResume : public EngineTest {
protected:
    fs::path workshop(const std::string& name, std::uint64_t seed)
    {
        const fs::path path = folder / name;
        testkit::WorkshopOptions options;
        options.size = testkit::WorkshopSize::Small;
        options.seed = seed;
        options.moneyAsText = true;  // some rows fail, so the report carries over too
        testkit::writeWorkshop(path, options);
        return path;
    }

    MigrationOptions options(int commitEvery)
    {
        MigrationOptions o;
        o.commitEvery = commitEvery;
        o.today = [] { return kToday; };
        o.batchesWhenEmbedded = true;
        o.reportPath = (folder / ("run-" + std::to_string(++runs_) + ".html")).string();
        return o;
    }

    // The engine's run into `target`, stopped after `stopAt` rows (0: never),
    // its questions answered Yes; commitEvery 0: one transaction.
    bool engineRun(const fs::path& source, const fs::path& target, int commitEvery, int stopAt)
    {
        RecorderPort recorder;
        recorder.stopAfterRows = stopAt;
        MigrationOptions o = options(std::max(commitEvery, 1));
        o.singleTransaction = commitEvery == 0;
        Migration migration(recorder, Settings{}, RegionalSettings::brazilian(), o);
        return migration.start(inputs(source, target));
    }

    struct WindowRun {
        std::vector<OperatorBox> shown;
        std::vector<std::string> lines;
        bool gaveUp = false;
    };

    // A press of the window's start button over `source` and `target`, its
    // first boxes answered with `answers`, the others with OK.
    WindowRun press(const fs::path& source, const fs::path& target, int commitEvery, std::deque<BoxButton> answers)
    {
        FakeShell shell;
        Recorded recorded;
        WindowEnvironment environment = recordingEnvironment(recorded, folder);
        environment.host = targetHost();
        environment.migrationOptions = options(commitEvery);
        WindowLogic logic{shell, Settings{}, RegionalSettings::brazilian(), environment};
        shell.edits[Edit::Ed_Access] = source.string();
        shell.edits[Edit::Ed_Firebird] = target.string();
        shell.edits[Edit::Ed_senha] = targetPassword();
        shell.answers = std::move(answers);
        // The boxes of the rows the workshop fails, after the question, each closed with OK.
        shell.answers.insert(shell.answers.end(), 10000, BoxButton::Ok);
        logic.Button1Click();
        EXPECT_EQ(shell.runsStarted.size(), 1u);
        if (!shell.runsStarted.empty()) logic.run(shell.runsStarted.back());
        return {shell.shown, shell.lines, shell.gaveUp};
    }

    bool progressTableThere(const fs::path& target)
    {
        return reader(target).value(std::string("select count(*) as V from RDB$RELATIONS where RDB$RELATION_NAME = '") +
                                    kProgressTable + "'") != "0";
    }

    int runs_ = 0;
};

TEST_F(WindowResume, TheQuestionOffersToContinueAndYesEndsAsARunNeverStopped)
{
    const fs::path source = workshop("TAROVE.MDB", 11);
    const fs::path plainTarget = newTarget();
    ASSERT_TRUE(engineRun(source, plainTarget, 1, 0));
    TargetReader plainReader = reader(plainTarget);
    const auto expected = comparableTables(plainReader);

    struct Case {
        const char* name;
        int commitEvery;
        BoxButton answer;
    };
    const Case cases[] = {
        {"row by row, Sim", 1, BoxButton::Yes},
        {"in blocks, Sim", 1000, BoxButton::Yes},
        {"row by row, Não", 1, BoxButton::No},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = newTarget();
        ASSERT_FALSE(engineRun(source, target, c.commitEvery, 150));
        // Read through an attachment that is gone before the window's run:
        // the server drops no table an attachment holds.
        auto leftBehind = [&] {
            TargetReader db = reader(target);
            return std::make_pair(comparableTables(db), db.everyRow(kProgressTable, "PR_ID"));
        };
        const auto left = leftBehind();
        ASSERT_FALSE(left.second.empty());

        // Não is followed by the records-held question, answered Não too.
        const WindowRun run = press(source, target, c.commitEvery, {c.answer, BoxButton::No});
        ASSERT_FALSE(run.gaveUp) << "a box waited for an answer nobody gave";
        ASSERT_GE(run.shown.size(), 1u);
        const OperatorBox& box = run.shown[0];
        EXPECT_EQ(box.kind, BoxKind::Question);
        EXPECT_EQ(box.caption, "Transferência interrompida");
        EXPECT_EQ(box.buttons, (std::vector<BoxButton>{BoxButton::Yes, BoxButton::No}));
        EXPECT_EQ(box.escapeButton, BoxButton::No);
        EXPECT_TRUE(contains(box.text, "transferência interrompida deste mesmo arquivo:\n" + source.string()))
            << box.text;
        EXPECT_TRUE(contains(box.text, "\nCLIENTES: ")) << box.text;
        EXPECT_TRUE(box.text.ends_with("Deseja continuá-la de onde parou?")) << box.text;
        if (c.answer == BoxButton::Yes) {
            for (const OperatorBox& other : run.shown) {
                EXPECT_NE(other.caption, "Banco de dados já contém registros") << "the records-held question came too";
            }
            EXPECT_NE(std::find(run.lines.begin(), run.lines.end(),
                                "Continuando a transferência interrompida de onde parou."),
                      run.lines.end());
        } else {
            // Not continued, the records are records: the question any target
            // holding records asks decides (its Sim would write them again).
            ASSERT_EQ(run.shown.size(), 2u) << "Não went on";
            EXPECT_EQ(run.shown[1].caption, "Banco de dados já contém registros");
            EXPECT_NE(std::find(run.lines.begin(), run.lines.end(),
                                "Transferência cancelada: o banco de dados já contém registros."),
                      run.lines.end());
            EXPECT_TRUE(leftBehind() == left) << "Não wrote rows or changed the progress";
            // What was declined is still there to continue.
            const WindowRun again = press(source, target, c.commitEvery, {BoxButton::Yes});
            ASSERT_FALSE(again.shown.empty());
            EXPECT_EQ(again.shown[0].caption, "Transferência interrompida");
        }
        {
            TargetReader db = reader(target);
            EXPECT_TRUE(comparableTables(db) == expected) << "the continued run's rows differ from the plain run's";
        }
        EXPECT_FALSE(progressTableThere(target)) << "the run ended: nothing of ours stays";
    }
}

// Another file's unfinished run (or this file changed since) cannot be
// continued with this file: said in a status line, and the records-held
// question decides as for any records.
TEST_F(WindowResume, AnotherSourcesUnfinishedRunIsNotOffered)
{
    const fs::path source = workshop("TAROVE.MDB", 11);
    const fs::path other = workshop("OUTRA.MDB", 12);
    const fs::path target = newTarget();
    ASSERT_FALSE(engineRun(source, target, 1, 150));
    auto leftTables = [&] {
        TargetReader db = reader(target);
        return comparableTables(db);
    };
    const auto left = leftTables();

    const WindowRun run = press(other, target, 1, {BoxButton::No});
    ASSERT_EQ(run.shown.size(), 1u);
    const OperatorBox& box = run.shown[0];
    EXPECT_EQ(box.kind, BoxKind::Question);
    EXPECT_EQ(box.caption, "Banco de dados já contém registros");
    EXPECT_NE(std::find_if(run.lines.begin(), run.lines.end(),
                           [](const std::string& line) {
                               return contains(line, "transferência interrompida de outro banco antigo") &&
                                      contains(line, "só pode ser continuada com o arquivo que lia");
                           }),
              run.lines.end());
    EXPECT_TRUE(leftTables() == left) << "a run answered Não wrote";
    EXPECT_TRUE(progressTableThere(target)) << "the unfinished run is still there to continue with its own file";
}

// A run in one transaction that did not finish kept nothing: the records the
// target holds are older than it, and the records-held question is asked as
// for any target, the run said in a status line.
TEST_F(WindowResume, AnUnfinishedSingleTransactionRunIsNotOffered)
{
    const fs::path source = workshop("TAROVE.MDB", 11);
    const fs::path target = newTarget();
    ASSERT_TRUE(engineRun(source, target, 1, 0));
    ASSERT_FALSE(engineRun(source, target, 0, 150));
    auto tables = [&] {
        TargetReader db = reader(target);
        return comparableTables(db);
    };
    const auto held = tables();
    ASSERT_TRUE(progressTableThere(target)) << "no unfinished run: the case proves nothing";

    const WindowRun run = press(source, target, 1, {BoxButton::No});
    ASSERT_EQ(run.shown.size(), 1u);
    EXPECT_EQ(run.shown[0].caption, "Banco de dados já contém registros");
    EXPECT_NE(std::find(run.lines.begin(), run.lines.end(),
                        "O banco de dados contém uma transferência interrompida feita numa só transação; nada dela "
                        "foi mantido."),
              run.lines.end());
    EXPECT_TRUE(tables() == held) << "Não wrote";
}

}  // namespace
}  // namespace carrelo::test
