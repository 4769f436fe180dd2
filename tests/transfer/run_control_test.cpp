// How a run meets its shell: commits every N rows, a stop, a press or a close
// during the run, changed paths, and the real server.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/transfer/engine_fixture.h"

namespace carrelo::test {
namespace {

// Used as an assertion message: the first general error, or empty when there is none.
std::string firstError(const RecorderPort& port) {
    return port.generalErrors.empty() ? "" : port.generalErrors.front();
}

class RunControl : public EngineTest {
protected:
    // With 1000 rows per commit, the few rows of these sources all go in one batch.
    MigrationOptions everyThousand() {
        MigrationOptions options;
        options.commitEvery = 1000;
        return options;
    }
};

TEST_F(RunControl, CommittingEveryNRowsWritesTheSameRows) {
    migration(RegionalSettings::brazilian(), everyThousand());
    const auto target = newTarget();
    ASSERT_TRUE(run(clientsOnly(5), target)) << firstError(port);
    EXPECT_EQ(reader(target).count("CLIENTES"), 5);
}

TEST_F(RunControl, AnErrorWithRowsPendingCommitsThemBeforeItIsShown) {
    migration(RegionalSettings::brazilian(), everyThousand());
    const auto target = newTarget();
    // The shell fails at row 2, so the exact error text is the only general error.
    port.failAtRow = 2;
    EXPECT_FALSE(run(clientsOnly(5), target));
    EXPECT_EQ(port.generalErrors, std::vector<std::string>{"The shell failed"});
    // The five rows went in one batch, written before the shell failed.
    EXPECT_EQ(reader(target).count("CLIENTES"), 5);
}

TEST_F(RunControl, RowsBeforeABoxAreCommittedWhenItShows) {
    migration(RegionalSettings::brazilian(), everyThousand());
    const auto target = newTarget();
    // The target refuses any client named "Recusado", so one row fails and shows a box.
    reader(target).execute("alter table CLIENTES add constraint CK_RECUSADO check (CLI_NOME <> 'Recusado')");
    int visibleAtTheBox = -1;
    // Records the count the target shows while the box is open; it stays -1 if no box appears.
    port.onBox = [&](const RowBox&) { visibleAtTheBox = reader(target).count("CLIENTES"); };
    EXPECT_TRUE(run(clientsOnly(3, "Recusado"), target)) << firstError(port);
    // The block stopped at the second: the first is committed before its
    // box, and the third goes after it.
    EXPECT_EQ(visibleAtTheBox, 1);
    // Three rows were read and one was refused, so two are in the target.
    EXPECT_EQ(reader(target).count("CLIENTES"), 2);
}

TEST_F(RunControl, AStopEndsTheRunQuietlyWithItsRowsCommitted) {
    migration(RegionalSettings::brazilian(), everyThousand());
    const auto target = newTarget();
    // The stop asked for after 2 rows still lets the whole batch of 5 be written.
    port.stopAfterRows = 2;
    EXPECT_FALSE(run(clientsOnly(5), target));
    EXPECT_TRUE(port.generalErrors.empty());
    EXPECT_TRUE(port.boxes.empty());
    // The last status is still the wait notice, so no completion message followed the stop.
    EXPECT_EQ(port.status.back(), "Isso pode demorar vários minutos,aguarde e não cancele a transferência.");
    // The stop is heard after the batch in hand: the five rows of one batch.
    EXPECT_EQ(reader(target).count("CLIENTES"), 5);
}

TEST_F(RunControl, APressDuringARunIsIgnored) {
    const auto target = newTarget();
    const auto source = folder / "source.mdb";
    clientsOnly(3).write(source);
    int nested = 0;
    // Called while the run pumps messages: a start made during the run must return false, and each
    // refusal is counted.
    port.onPendingMessages = [&] {
        if (migration().running() && !migration().start(inputs(source, target))) ++nested;
    };
    ASSERT_TRUE(migration().start(inputs(source, target))) << firstError(port);
    EXPECT_GT(nested, 0);
    EXPECT_EQ(reader(target).count("CLIENTES"), 3);
    // A single connect status shows that no nested start reached the connection.
    EXPECT_EQ(std::count(port.status.begin(), port.status.end(), "Conectado Ms Access"), 1);
}

TEST_F(RunControl, ACloseDuringARunStopsAtTheNextRowAndDisconnects) {
    const auto target = newTarget();
    const auto source = folder / "source.mdb";
    clientsOnly(3).write(source);
    // Disconnects once the wait notice is the latest status, that is, mid-run.
    port.onPendingMessages = [&] {
        if (port.status.back() == "Isso pode demorar vários minutos,aguarde e não cancele a transferência.") {
            migration().disconnect();
        }
    };
    EXPECT_FALSE(migration().start(inputs(source, target)));
    EXPECT_TRUE(port.generalErrors.empty());
    EXPECT_FALSE(migration().running());
    // No row is committed, so the close came before the first commit.
    EXPECT_EQ(reader(target).count("CLIENTES"), 0);

    // A later start connects again and runs the whole chain.
    port.clear();
    // Drops the hook so that the second start is not closed again.
    port.onPendingMessages = nullptr;
    EXPECT_TRUE(migration().start(inputs(source, target))) << firstError(port);
    EXPECT_EQ(reader(target).count("CLIENTES"), 3);
}

TEST_F(RunControl, AChangedTargetOrSourceIsConnectedAnew) {
    const auto first = newTarget();
    const auto second = newTarget();
    const auto sourceA = folder / "a.mdb";
    const auto sourceB = folder / "b.mdb";
    clientsOnly(2).write(sourceA);
    clientsOnly(4).write(sourceB);

    ASSERT_TRUE(migration().start(inputs(sourceA, first))) << firstError(port);
    ASSERT_TRUE(migration().start(inputs(sourceA, second))) << firstError(port);
    EXPECT_EQ(reader(first).count("CLIENTES"), 2);
    EXPECT_EQ(reader(second).count("CLIENTES"), 2);

    // A new source into the same target adds its 4 rows to the 2 already there (6), and the first
    // target keeps its 2.
    ASSERT_TRUE(migration().start(inputs(sourceB, second))) << firstError(port);
    EXPECT_EQ(reader(first).count("CLIENTES"), 2);
    EXPECT_EQ(reader(second).count("CLIENTES"), 6);
}

TEST_F(RunControl, ThroughTheLocalServer) {
    ASSERT_TRUE(localServerAnswers());
    const auto target = newTarget({.forServer = true});
    const auto source = folder / "source.mdb";
    clientsOnly(3).write(source);
    RunInputs in = inputs(source, target);
    in.host = "localhost";
    ASSERT_TRUE(migration().start(in)) << firstError(port);
    EXPECT_EQ(port.status.back(), "Transferência dos registros de peças aplicadas concluída");
    // Read back through the server too.
    TargetParameters server = targetParameters(target);
    server.host = "localhost";
    EXPECT_EQ(TargetReader(server).count("CLIENTES"), 3);
}

TEST_F(RunControl, AWrongPasswordThroughTheServerIsNotShown) {
    ASSERT_TRUE(localServerAnswers());
    const auto target = newTarget({.forServer = true});
    const auto source = folder / "source.mdb";
    clientsOnly(1).write(source);
    RunInputs in = inputs(source, target);
    in.host = "localhost";
    in.password = "not-the-password";
    EXPECT_FALSE(migration().start(in));
    ASSERT_EQ(port.generalErrors.size(), 1u);
    EXPECT_EQ(port.generalErrors[0].find("not-the-password"), std::string::npos) << port.generalErrors[0];
    // Only the connecting status appears: the run ended at the attach.
    EXPECT_EQ(port.status, std::vector<std::string>{"Conectando ao banco de dados Firebird 2.5"});

    // The operator corrects it: the target attaches anew with it.
    port.clear();
    // With the wrong password cleared, the next start attaches again and succeeds.
    in.password = "";
    EXPECT_TRUE(migration().start(in)) << firstError(port);
}

}  // namespace
}  // namespace carrelo::test
