// A target that is not the empty database a run expects, and a run that is
// one transaction: rows already there, another run at the same time, a
// connection that goes, a database that refuses every write, a full disk.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <numeric>
#include <thread>

#include "testkit/workshop.h"
#include "tests/support/environment_skip.h"
#include "tests/transfer/engine_fixture.h"

namespace carrelo::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kWaitLine = "Isso pode demorar vários minutos,aguarde e não cancele a transferência.";

std::string firstError(const RecorderPort& port) {
    return port.generalErrors.empty() ? "" : port.generalErrors.front();
}

int total(const std::vector<TableSummary>& summary, int TableSummary::*column) {
    return std::accumulate(summary.begin(), summary.end(), 0,
                           [&](int sum, const TableSummary& t) { return sum + t.*column; });
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Ends every attachment to the database but the caller's, as a server that
// stops or a database shut down does. Firebird 2.5 lists no attachment of its
// own there (and has no MON$SYSTEM_FLAG).
void endOtherAttachments(TargetReader db) {
    db.execute(std::string("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection") +
               (againstFb25() ? "" : " and MON$SYSTEM_FLAG = 0"));
}

class TargetFaults : public EngineTest {
protected:
    Migration& withOptions(int commitEvery, bool singleTransaction = false) {
        MigrationOptions options;
        options.commitEvery = commitEvery;
        options.singleTransaction = singleTransaction;
        return migration(RegionalSettings::brazilian(), options);
    }
};

TEST_F(TargetFaults, RowsAlreadyThereAreNamedAndTheOperatorDecides) {
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        port.clear();
        const auto target = newTarget();
        ASSERT_TRUE(run(clientsOnly(3), target)) << firstError(port);
        EXPECT_TRUE(port.questions.empty()) << "an empty target asks nothing";

        port.clear();
        port.answerYes = yes;
        EXPECT_EQ(run(clientsOnly(3), target), yes);
        ASSERT_EQ(port.questions.size(), 1u);
        EXPECT_EQ(port.questions[0].caption, "Banco de dados já contém registros");
        const std::string& text = port.questions[0].text;
        EXPECT_TRUE(contains(text, "\nCLIENTES: 3\n")) << text;
        EXPECT_FALSE(contains(text, "PRODUTOS")) << "only the tables that hold rows: " << text;
        EXPECT_TRUE(contains(text, "duplicará")) << text;
        EXPECT_TRUE(text.ends_with("Deseja continuar mesmo assim?")) << text;
        // Asked once both connections are up, before any table starts.
        EXPECT_EQ(port.status.at(3), "Conectado Ms Access");
        EXPECT_TRUE(port.generalErrors.empty()) << firstError(port);
        if (yes) {
            EXPECT_EQ(reader(target).count("CLIENTES"), 6);
        } else {
            EXPECT_EQ(port.status.back(), "Transferência cancelada: o banco de dados já contém registros.");
            EXPECT_EQ(port.status.size(), 5u);
            EXPECT_EQ(reader(target).count("CLIENTES"), 3);
        }
    }
}

// Through the embedded engine (two attachments in one process) and through
// the server.
class SecondRun : public TargetFaults, public ::testing::WithParamInterface<bool> {};

TEST_P(SecondRun, IsRefusedAtItsStartWhileTheFirstGoesOn) {
    const bool server = GetParam();
    if (server) {
        ASSERT_TRUE(localServerAnswers());
    } else if (againstFb25()) {
        GTEST_SKIP() << "the embedded engine (Firebird 3) does not open a database of the 2.5 server";
    }
    const auto target = newTarget({.forServer = server});
    const auto source = folder / "source.mdb";
    clientsOnly(4).write(source);
    RunInputs in = inputs(source, target);
    if (server) in.host = serverHost();

    // While the server has the file open, only the server may read it.
    TargetParameters readBack = targetParameters(target);
    if (server) readBack.host = serverHost();
    auto clients = [&] { return TargetReader(readBack).count("CLIENTES"); };

    RecorderPort secondPort;
    Migration second(secondPort, Settings{}, RegionalSettings::brazilian());
    bool secondStarted = false, secondComplete = true;
    int committedWhenRefused = -1;
    port.onRowDone = [&](int rows) {
        if (rows != 2 || secondStarted) return;
        secondStarted = true;
        secondComplete = second.start(in);
        committedWhenRefused = clients();
    };
    ASSERT_TRUE(migration().start(in)) << firstError(port);

    ASSERT_TRUE(secondStarted);
    EXPECT_FALSE(secondComplete);
    ASSERT_EQ(secondPort.generalErrors.size(), 1u);
    EXPECT_TRUE(contains(secondPort.generalErrors[0], "is being written by another run"))
        << secondPort.generalErrors[0];
    EXPECT_EQ(secondPort.status.back(), "Conectando ao banco de dados Firebird 2.5");
    EXPECT_GE(committedWhenRefused, 0) << "the database stays readable while reserved";
    EXPECT_EQ(clients(), 4);
    EXPECT_TRUE(port.boxes.empty());

    // Once the first has ended, the tables are free again.
    secondPort.clear();
    EXPECT_TRUE(second.start(in)) << firstError(secondPort);
    EXPECT_EQ(secondPort.questions.size(), 1u);
    EXPECT_EQ(clients(), 8);
}

INSTANTIATE_TEST_SUITE_P(EmbeddedAndServer, SecondRun, ::testing::Values(false, true),
                         [](const auto& instance) { return instance.param ? "ThroughTheServer" : "Embedded"; });

TEST_F(TargetFaults, ASingleTransactionKeepsItsRowsOnlyWhenTheRunEnds) {
    withOptions(1, /*singleTransaction=*/true);
    const auto target = newTarget();
    reader(target).execute("alter table CLIENTES add constraint CK_RECUSADO check (CLI_NOME <> 'Recusado')");
    int visibleAtTheBox = -1;
    port.onBox = [&](const RowBox&) { visibleAtTheBox = reader(target).count("CLIENTES"); };
    ASSERT_TRUE(run(clientsOnly(4, "Recusado"), target)) << firstError(port);

    // The refused row failed alone; nothing was committed before the end.
    EXPECT_EQ(port.boxes.size(), 1u);
    EXPECT_EQ(visibleAtTheBox, 0);
    EXPECT_EQ(reader(target).rows("CLIENTES", {"cast(CLI_COD as integer)"}, "CLI_ID"), (Rows{{"1"}, {"3"}, {"4"}}));
    EXPECT_EQ(migration().summary().at(0).written, 3);
    EXPECT_FALSE(migration().rolledBack());
}

TEST_F(TargetFaults, ASingleTransactionThatEndsEarlyLeavesTheTargetAsItWas) {
    struct Case {
        const char* what;
        int stopAfterRows, failAtRow;
    };
    for (const Case c : {Case{"a stop", 3, 0}, Case{"an error", 0, 3}}) {
        SCOPED_TRACE(c.what);
        migration_.reset();
        port.clear();
        port.stopAfterRows = c.stopAfterRows;
        port.failAtRow = c.failAtRow;
        withOptions(1, /*singleTransaction=*/true);
        const auto target = newTarget();
        EXPECT_FALSE(run(clientsOnly(4), target));

        EXPECT_TRUE(migration().rolledBack());
        EXPECT_EQ(reader(target).count("CLIENTES"), 0);
        EXPECT_EQ(total(migration().summary(), &TableSummary::written), 0);
        // The rows go in batches: the stop and the error come after the
        // batch in hand, which holds all four.
        EXPECT_EQ(total(migration().summary(), &TableSummary::notCommitted), 4);
        if (c.failAtRow) {
            ASSERT_EQ(port.generalErrors.size(), 1u);
            EXPECT_TRUE(contains(port.generalErrors[0], "Nothing of this run was kept")) << port.generalErrors[0];
        } else {
            EXPECT_TRUE(port.generalErrors.empty()) << firstError(port);
        }
        // The tables are free again, and a rerun asks nothing: the target is empty.
        port.clear();
        port.stopAfterRows = port.failAtRow = 0;
        ASSERT_TRUE(run(clientsOnly(4), target)) << firstError(port);
        EXPECT_TRUE(port.questions.empty());
        EXPECT_EQ(reader(target).count("CLIENTES"), 4);
    }
}

TEST_F(TargetFaults, ALostConnectionEndsTheRunWithOneErrorAndTellsWhatIsKept) {
    withOptions(2);
    const auto target = newTarget();
    // After the third client, the database ends the run's attachment, as
    // when the server stops or the database is shut down.
    port.onRowDone = [&](int rows) {
        if (rows == 3) endOtherAttachments(reader(target));
    };
    EXPECT_FALSE(run(clientsOnly(6), target));

    EXPECT_TRUE(port.boxes.empty()) << port.boxes.front().text;
    ASSERT_EQ(port.generalErrors.size(), 1u);
    const std::string& error = port.generalErrors[0];
    EXPECT_TRUE(contains(error, "The connection to the target database was lost")) << error;
    EXPECT_TRUE(contains(error, "rows written before the last commit are kept")) << error;
    // The table did not end: no closing lines.
    EXPECT_EQ(port.status.back(), kWaitLine);
    // Row by row, or in batches: what the summary calls written is what the
    // database holds, and the rest is told apart.
    const TableSummary clients = migration().summary().at(0);
    EXPECT_TRUE(contains(error, "not committed: " + std::to_string(clients.notCommitted) + ".")) << error;
    EXPECT_LT(clients.written, 6);
    EXPECT_EQ(reader(target).count("CLIENTES"), clients.written);
    // Every row read is accounted for: the row at which the run ended is
    // among the failed ones (the report lists it so).
    EXPECT_EQ(clients.read, clients.written + clients.notCommitted + clients.failed + clients.skipped);

    // The next start attaches anew, and continues the run (the operator's
    // Yes): the rows it did not commit are written, none twice.
    port.clear();
    port.onRowDone = nullptr;
    ASSERT_TRUE(run(clientsOnly(6), target)) << firstError(port);
    ASSERT_EQ(port.questions.size(), 1u);
    EXPECT_EQ(port.questions[0].caption, "Transferência interrompida");
    EXPECT_EQ(reader(target).count("CLIENTES"), 6);
}

// Row by row, the row whose INSERT meets the lost connection ended the run:
// the report lists it as failed, and the summary counts it so.
TEST_F(TargetFaults, TheRowAtWhichAnErrorEndedTheRunCountsAsFailed) {
    MigrationOptions options;
    options.reportPath = (folder / "run.html").string();
    Migration own(port, Settings{}, RegionalSettings::brazilian(), options);
    const auto target = newTarget();
    port.onRowDone = [&](int rows) {
        if (rows == 3) {
            reader(target).execute(
                "delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection and MON$SYSTEM_FLAG = 0");
        }
    };
    clientsOnly(6).write(folder / "source.mdb");
    EXPECT_FALSE(own.start(inputs(folder / "source.mdb", target)));
    ASSERT_EQ(port.generalErrors.size(), 1u);
    const TableSummary clients = own.summary().at(0);
    EXPECT_EQ(clients.read, 4);
    EXPECT_EQ(clients.written, 3);
    EXPECT_EQ(clients.failed, 1);
    EXPECT_EQ(clients.notCommitted + clients.skipped, 0);
    EXPECT_EQ(reader(target).count("CLIENTES"), 3);
    std::ifstream csv(folder / "run.csv", std::ios::binary);
    const std::string listed(std::istreambuf_iterator<char>(csv), {});
    EXPECT_NE(listed.find("\r\ncliente;4;Cliente 4;falha;"), std::string::npos) << listed;
}

// Batches: the connection goes while the server runs a block (held at one
// row by a trigger). The block fails whole; the summary's written rows are
// those committed before it, and the rows of blocks written since the last
// commit are told apart.
TEST_F(TargetFaults, ALostConnectionWhileABlockRunsKeepsWhatWasCommitted) {
    struct Case {
        int commitEvery;
        // Blocks of 61 clients (what a block's text allows, each row ending
        // the block when it is not written): the first two
        // are back before the third, which holds row 150, runs.
        int written, notCommitted;
    };
    for (const Case c : {Case{100, 122, 0}, Case{1000, 0, 122}}) {
        SCOPED_TRACE("commit every " + std::to_string(c.commitEvery));
        migration_.reset();
        port.clear();
        withOptions(c.commitEvery);
        const auto target = newTarget();
        reader(target).execute(
            "create trigger HOLD_150 for CLIENTES before insert as declare i integer = 0; begin "
            "if (new.CLI_COD = 150) then while (i < 50000000) do i = i + 1; end");
        std::thread killer;
        port.onRowDone = [&](int rows) {
            if (rows != 1) return;
            // The first block is back; the second one, which holds row 150, runs.
            killer = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                endOtherAttachments(reader(target));
            });
        };
        EXPECT_FALSE(run(clientsOnly(300), target));
        if (killer.joinable()) killer.join();

        ASSERT_EQ(port.generalErrors.size(), 1u);
        EXPECT_TRUE(contains(port.generalErrors[0], "The connection to the target database was lost"))
            << port.generalErrors[0];
        EXPECT_TRUE(port.boxes.empty());
        const TableSummary clients = migration().summary().at(0);
        EXPECT_EQ(clients.written, c.written);
        EXPECT_EQ(clients.notCommitted, c.notCommitted);
        EXPECT_EQ(reader(target).count("CLIENTES"), c.written);
    }
}

// The connection goes while the fifth client is written on its own: row by
// row at its first INSERT; in batches when it is tried again alone, after its
// block refused it and stopped there, having written the rows before it.
// Those rows are inserted and not committed: they were read too; the rows
// after it were not run, and are not read. In every commit mode, every row read is
// written, failed, skipped or not committed, and the database holds what the
// summary calls written.
TEST_F(TargetFaults, AfterALostConnectionEveryRowReadIsWrittenFailedSkippedOrNotCommitted) {
    struct Case {
        const char* what;
        int commitEvery;
        bool singleTransaction;
    };
    for (const Case c : {Case{"a commit per row", 1, false}, Case{"a commit every 3 rows", 3, false},
                         Case{"a commit every 1000 rows", 1000, false}, Case{"one transaction", 1, true}}) {
        SCOPED_TRACE(c.what);
        migration_.reset();
        port.clear();
        withOptions(c.commitEvery, c.singleTransaction);
        const bool batched = c.singleTransaction || c.commitEvery > 1 || batchedRuns();
        const auto target = newTarget();
        // Sequences count across the savepoint that undoes a refused row in
        // the block: the first sight of client 5 there is refused, the next
        // one (alone) is held until its attachment is ended.
        [&] {
            TargetReader db = reader(target);
            db.execute("create exception REFUSED_IN_BLOCK 'refused in its block'");
            db.execute("create generator SIGHTS_OF_5");
            db.execute("create generator HOLDING_5");
            db.execute(std::string("create trigger HOLD_5 for CLIENTES before insert as declare i integer = 0; begin "
                                   "if (new.CLI_COD = 5) then begin "
                                   "if (gen_id(SIGHTS_OF_5, 1) < ") +
                       (batched ? "2" : "1") +
                       ") then exception REFUSED_IN_BLOCK; "
                       "i = gen_id(HOLDING_5, 1); while (i < 100000000) do i = i + 1; end end");
        }();
        std::atomic<bool> done{false};
        std::thread killer([&] {
            TargetReader watcher = reader(target);
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!done && std::chrono::steady_clock::now() < giveUp) {
                if (watcher.value("select gen_id(HOLDING_5, 0) as V from RDB$DATABASE") != "0") {
                    endOtherAttachments(reader(target));
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        const bool ended = run(clientsOnly(12), target);
        done = true;
        killer.join();
        EXPECT_FALSE(ended);

        ASSERT_EQ(port.generalErrors.size(), 1u);
        EXPECT_TRUE(contains(port.generalErrors[0], "The connection to the target database was lost"))
            << port.generalErrors[0];
        const TableSummary clients = migration().summary().at(0);
        EXPECT_EQ(clients.read, clients.written + clients.failed + clients.skipped + clients.notCommitted)
            << "read " << clients.read << ", written " << clients.written << ", failed " << clients.failed
            << ", skipped " << clients.skipped << ", not committed " << clients.notCommitted;
        // Client 5 is the row at which the run ended.
        EXPECT_EQ(clients.failed, 1);
        EXPECT_EQ(reader(target).count("CLIENTES"), clients.written);
        EXPECT_EQ(clients.read, 5);
        // The report tells it in Portuguese, the client library's message quoted.
        std::ifstream page(folder / "report.html", std::ios::binary);
        const std::string html(std::istreambuf_iterator<char>(page), {});
        const auto verdict = html.find("<div class=\"end");
        ASSERT_NE(verdict, std::string::npos);
        const std::string end = html.substr(verdict, html.find("</div>", verdict) - verdict);
        EXPECT_TRUE(contains(end, ". A conexão com o banco de dados de destino foi perdida.")) << end;
        EXPECT_FALSE(contains(end, "The connection to the target database was lost")) << end;
    }
}

// Before its first row, when the run puts down its progress record.
TEST_F(TargetFaults, AReadOnlyDatabaseEndsTheRunBeforeItsFirstRow) {
#ifdef _WIN32
    GTEST_SKIP() << "made read-only with gfix, which the Linux tests have";
#endif
    const auto target = newTarget();
    ASSERT_EQ(gfix(target.string(), "-mode read_only"), 0) << "gfix -mode read_only " << target;
    EXPECT_FALSE(run(clientsOnly(5), target));

    EXPECT_TRUE(port.boxes.empty()) << port.boxes.size() << " boxes, the first: " << port.boxes.front().text;
    ASSERT_EQ(port.generalErrors.size(), 1u);
    EXPECT_TRUE(contains(port.generalErrors[0], "read-only")) << port.generalErrors[0];
    EXPECT_EQ(port.status.back(), "Conectado Ms Access");
    EXPECT_TRUE(migration().summary().empty());
}

#ifdef __linux__
// A small tmpfs of its own, unmounted (lazily: the engine may still hold the
// file) whatever the test's outcome.
class SmallDisk {
public:
    SmallDisk(const fs::path& where, std::uintmax_t bytes) : where_(where) {
        fs::create_directories(where);
        const std::string command = "mount -t tmpfs -o size=" + std::to_string(bytes) + " carrelo-full '" +
                                    where.string() + "' 2>/dev/null";
        mounted_ = std::system(command.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) std::system(("umount -l '" + where_.string() + "' 2>/dev/null").c_str());
    }
    bool mounted() const { return mounted_; }

private:
    fs::path where_;
    bool mounted_ = false;
};

TEST_F(TargetFaults, AFullDiskEndsTheRunWithOneErrorAndTheSummaryMatchesTheDatabase) {
    const auto empty = newTarget();
    SmallDisk disk(folder / "disk", fs::file_size(empty) + 256 * 1024);
    if (!disk.mounted())
        CARRELO_SKIP_WITHOUT(OnTheMachine)
            << "no right to mount a tmpfs here (root can; CI runs as root)";
    const fs::path target = folder / "disk" / "target.fdb";
    fs::copy_file(empty, target);

    const auto source = folder / "small.mdb";
    testkit::WorkshopOptions options;
    options.size = testkit::WorkshopSize::Small;
    options.scale = 10;
    testkit::writeWorkshop(source, options);
    withOptions(100);
    EXPECT_FALSE(migration().start(inputs(source, target)));

    ASSERT_EQ(port.generalErrors.size(), 1u) << "the first: " << firstError(port);
    EXPECT_TRUE(contains(port.generalErrors[0], "No space left on device") ||
                contains(port.generalErrors[0], "I/O error"))
        << port.generalErrors[0];
    // Never a row's failure: the rows of the workshop that fail by design fail alone.
    for (const RowBox& box : port.boxes) {
        EXPECT_FALSE(contains(box.text, "No space left") || contains(box.text, "I/O error")) << box.text;
    }
    std::map<std::string, int> written;
    for (const TableSummary& t : migration().summary()) written[t.table] = t.written;
    TargetReader db = reader(target);
    EXPECT_EQ(db.count("CLIENTES"), written["cliente"]);
    EXPECT_EQ(db.count("PRODUTOS"), written["produto"]);
    migration_.reset();
}
#endif

}  // namespace
}  // namespace carrelo::test
