// Rows sent in batches (a run that commits every N rows, or one transaction)
// against the same data sent row by row: the same target rows, status lines,
// boxes and counts, with refused rows anywhere in a batch, a failed service
// order in the middle of one, a block the server does not prepare, and a stop
// between batches.
#include <gtest/gtest.h>

#include "testkit/workshop.h"
#include "tests/transfer/both_ways.h"

namespace carrelo::test {
namespace {

class BatchedRows : public BothWays {};

SourceFixture clients(int count, int refused) {
    SourceFixture s;
    for (int i = 1; i <= count; ++i)
        s.row("cliente", {{"codcliente", number(i)}, {"nomecliente", text(i == refused ? "Recusado" : "Cliente")}});
    return s;
}

void refuseClientsNamedRecusado(TargetReader db) {
    db.execute("alter table CLIENTES add constraint CK_RECUSADO check (CLI_NOME <> 'Recusado')");
}

TEST_F(BatchedRows, TheSmallWorkshopGoesInAsRowByRow) {
    const auto source = folder / "small.mdb";
    testkit::WorkshopOptions options;
    options.size = testkit::WorkshopSize::Small;
    testkit::writeWorkshop(source, options);
    const RunResult rowByRow = runWith(source, 1);
    ASSERT_TRUE(rowByRow.complete);
    ASSERT_FALSE(rowByRow.boxes.empty()) << "the set has refused rows";
    // Batches of a few rows (many boundaries), of as many as fit, and the
    // whole run as one transaction.
    for (int every : {7, 1000, 0}) {
        SCOPED_TRACE(every);
        const RunResult batched = runWith(source, every);
        expectSame(batched, rowByRow);
        EXPECT_TRUE(batched.oneByOne.empty()) << batched.oneByOne.front();
    }
}

TEST_F(BatchedRows, TheTinyWorkshopGoesInAsRowByRowIntoATargetWithoutCharacterSet) {
    const auto source = folder / "tiny.mdb";
    testkit::WorkshopOptions options;
    options.size = testkit::WorkshopSize::Tiny;
    testkit::writeWorkshop(source, options);
    const TemporaryTargetDatabase::Options none{.characterSet = "NONE"};
    expectSame(runWith(source, 5, {}, none), runWith(source, 1, {}, none));
}

TEST_F(BatchedRows, ARefusedRowAnywhereInItsBatchFailsAloneWithTheTargetsMessage) {
    // Batches of three rows: the refused row first, in the middle or last in
    // the first batch, or last of all.
    for (int refused : {1, 2, 3, 7}) {
        SCOPED_TRACE(refused);
        const auto source = write(clients(7, refused), "clients" + std::to_string(refused) + ".mdb");
        auto refuse = [&](const std::filesystem::path& t) { refuseClientsNamedRecusado(reader(t)); };
        const RunResult batched = runWith(source, 3, refuse);
        expectSame(batched, runWith(source, 1, refuse));
        ASSERT_EQ(batched.boxes.size(), 1u);
        EXPECT_NE(batched.boxes[0].text.find("CK_RECUSADO"), std::string::npos) << batched.boxes[0].text;
        EXPECT_TRUE(batched.boxes[0].text.ends_with("CODCLI:" + std::to_string(refused) + "\" ;"));
    }
}

TEST_F(BatchedRows, AFailedServiceOrderInTheMiddleOfABatchEndsTheChainThere) {
    SourceFixture source;
    source.row("cliente", {{"codcliente", number(1)}, {"nomecliente", text("Ana")}});
    for (int os = 1; os <= 6; ++os) {
        source.row("ordemservico", {{"codcliente", number(os == 2 ? 99 : 1)},  // the second: no such client
                                    {"codos", number(os)},
                                    {"modelo", text(os == 4 ? "Recusado" : "TV")}});
        source.row("pecasaplicadas", {{"codos", number(os)}, {"codpeca", text("0000")}, {"descricao", text("Solda")}});
    }
    const auto path = write(source, "orders.mdb");
    auto refuse = [&](const std::filesystem::path& t) {
        reader(t).execute("alter table ORDEMSERVICO add constraint CK_MODELO check (OS_MODELO <> 'Recusado')");
    };
    const RunResult batched = runWith(path, 5, refuse);
    expectSame(batched, runWith(path, 1, refuse));
    EXPECT_FALSE(batched.complete);
    ASSERT_EQ(batched.boxes.size(), 1u);
    EXPECT_TRUE(batched.boxes[0].text.ends_with("os:4\" ;")) << batched.boxes[0].text;
    // Orders 1 and 3 (the second has no client); nothing after the failed one.
    EXPECT_EQ(batched.tables.at("ORDEMSERVICO").size(), 2u);
    EXPECT_TRUE(batched.tables.at("PECASMANUAL").empty());
}

// A block that the server does not prepare: the operator hears it once for
// the table (and the report keeps it), and the rows go one by one to what a
// run row by row gives.
TEST_F(BatchedRows, ABlockTheServerDoesNotPrepareIsSaidOnceAndTheRowsGoOneByOne) {
    // The clients' INSERT does not prepare, alone or in a block: every
    // client fails, one by one; the products still go in blocks.
    auto change = [&](const std::filesystem::path& t) {
        TargetReader db = reader(t);
        db.execute("alter table CLIENTES drop CLI_SITE");
        db.execute("alter table CLIENTES add CLI_SITE computed by ('x')");
    };
    SourceFixture source = clients(7, 0);
    source.row("produto", {{"codpeca", text("A")}, {"descricao", text("Fusível")}});
    const auto path = write(source, "clients.mdb");
    const RunResult batched = runWith(path, 3, change);
    const RunResult rowByRow = runWith(path, 1, change);
    expectSame(batched, rowByRow);
    EXPECT_EQ(batched.boxes.size(), 7u);
    ASSERT_EQ(batched.oneByOne.size(), 1u);
    EXPECT_TRUE(batched.oneByOne[0].starts_with("cliente: ")) << batched.oneByOne[0];
    EXPECT_NE(batched.reportPage.find("Os registros da tabela cliente seguiram um a um"), std::string::npos);
    EXPECT_TRUE(rowByRow.oneByOne.empty());
    EXPECT_EQ(batched.summary.at(1).written, 1);
}

TEST_F(BatchedRows, BlocksArePreparedOncePerNumberOfRowsWhateverTheRows) {
    // Batches of three and a last one of one row, for 7 rows as for 70.
    std::vector<std::uint64_t> prepared;
    for (int count : {7, 70}) {
        const auto path = write(clients(count, 0), "clients" + std::to_string(count) + ".mdb");
        const auto target = newTarget();
        RecorderPort recorder;
        MigrationOptions options;
        options.commitEvery = 3;
        options.batchesWhenEmbedded = true;
        Migration m(recorder, Settings{}, RegionalSettings::brazilian(), options);
        ASSERT_TRUE(m.start(inputs(path, target)));
        prepared.push_back(m.statementsPrepared());
    }
    EXPECT_EQ(prepared[0], prepared[1]);
}

// Through the embedded engine, asked to, a run that commits every few rows
// sends them one by one, as a run that commits every row does: the same
// statements prepared and the same rows; otherwise blocks.
TEST_F(BatchedRows, ThroughTheEmbeddedEngineRowsGoOneByOneHoweverOftenTheRunCommits) {
    if (!targetHost().empty()) GTEST_SKIP() << "through a server the rows go in batches";
    const auto path = write(clients(7, 0), "clients.mdb");
    struct Way {
        int commitEvery;
        bool batches;
    };
    std::vector<std::uint64_t> prepared;
    std::vector<int> written;
    for (const Way way : {Way{1, false}, Way{3, false}, Way{3, true}}) {
        const auto target = newTarget();
        RecorderPort recorder;
        MigrationOptions options;
        options.commitEvery = way.commitEvery;
        options.batchesWhenEmbedded = way.batches;
        Migration m(recorder, Settings{}, RegionalSettings::brazilian(), options);
        ASSERT_TRUE(m.start(inputs(path, target)));
        prepared.push_back(m.statementsPrepared());
        written.push_back(reader(target).count("CLIENTES"));
    }
    EXPECT_EQ(written, (std::vector<int>{7, 7, 7}));
    EXPECT_EQ(prepared[1], prepared[0]);
    EXPECT_NE(prepared[2], prepared[0]) << "blocks, when asked for, prepare other statements";
}

TEST_F(BatchedRows, AStopIsHeardBetweenBatchesWithEverythingBeforeCommitted) {
    SourceFixture source = clients(10, 0);
    const auto path = write(source, "clients.mdb");
    const auto target = newTarget();
    port.stopAfterRows = 1;
    MigrationOptions options;
    options.commitEvery = 3;
    migration(RegionalSettings::brazilian(), options);
    EXPECT_FALSE(migration().start(inputs(path, target)));
    EXPECT_TRUE(port.generalErrors.empty());
    EXPECT_TRUE(port.boxes.empty());
    // The stop is heard once the first batch is back; by then the second was
    // read and set up while the first ran. Both whole, and nothing after them.
    EXPECT_EQ(reader(target).count("CLIENTES"), 6);
    EXPECT_EQ(migration().summary().front().written, 6);
}

}  // namespace
}  // namespace carrelo::test
