// What ends a run, what a failed row does, and what a later run finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "db/target_statement.h"
#include "tests/transfer/engine_fixture.h"
#include "transfer/table_transfer.h"

namespace carrelo::test {
namespace {

constexpr const char* kWait = "Isso pode demorar vários minutos,aguarde e não cancele a transferência.";

// Three of everything that a run needs, every row sound.
SourceFixture basic(const std::string& secondClientName = "Bruno", const std::string& secondModel = "M2") {
    SourceFixture s;
    s.row("cliente", {{"codcliente", number(1)}, {"nomecliente", text("Ana")}})
        .row("cliente", {{"codcliente", number(2)}, {"nomecliente", text(secondClientName)}})
        .row("cliente", {{"codcliente", number(3)}, {"nomecliente", text("Carla")}});
    s.row("produto", {{"codpeca", text("A")}, {"descricao", text("Fusível")}})
        .row("produto", {{"codpeca", text("B")}, {"descricao", text("Cabo")}});
    s.row("porcentecnico", {{"codtipo", number(1)}, {"tipo", text("TV")}});
    s.row("marcaproduto", {{"codmarca", number(1)}, {"marcaaparelho", text("Philco")}});
    s.row("ordemservico", {{"codcliente", number(1)}, {"codos", number(1)}, {"modelo", text("M1")}})
        .row("ordemservico", {{"codcliente", number(2)}, {"codos", number(2)}, {"modelo", text(secondModel)}})
        .row("ordemservico", {{"codcliente", number(3)}, {"codos", number(3)}, {"modelo", text("M3")}});
    s.row("pecasaplicadas", {{"codos", number(1)}, {"codpeca", text("A")}, {"descricao", text("Fusível")}})
        .row("pecasaplicadas", {{"codos", number(2)}, {"codpeca", text("0000")}, {"descricao", text("Solda")}})
        .row("pecasaplicadas", {{"codos", number(3)}, {"codpeca", text("B")}, {"descricao", text("Cabo")}});
    return s;
}

std::string firstError(const RecorderPort& port) {
    return port.generalErrors.empty() ? "" : port.generalErrors.front();
}

class FailurePaths : public EngineTest {};

// What the chain reads is looked for right after the source opens: a table
// or a column missing is refused before anything is written, in one message
// naming each.
TEST_F(FailurePaths, ASourceThatLacksATableOrAColumnIsRefusedBeforeAnythingIsWritten) {
    const auto target = newTarget();
    SourceFixture source;
    source.withoutColumn("cliente", "telfax").withoutColumn("ordemservico", "defeitoreal").without("marcaproduto");
    source.row("cliente", {{"codcliente", number(1)}, {"nomecliente", text("Ana")}});
    source.row("produto", {{"codpeca", text("A")}, {"descricao", text("Fusível")}});
    EXPECT_FALSE(run(source, target));

    ASSERT_EQ(port.generalErrors.size(), 1u);
    EXPECT_EQ(port.generalErrors[0],
              "The source database " + (folder / "source.mdb").string() +
                  " lacks the column telfax of cliente, the table marcaproduto and the column defeitoreal of "
                  "ordemservico, which the transfer reads; nothing was written");
    ASSERT_FALSE(port.status.empty());
    EXPECT_EQ(port.status.back(), "Conectando ao banco de dados MS Acces");
    TargetReader db = reader(target);
    for (const std::string& table : chainTargetTables()) EXPECT_EQ(db.count(table), 0) << table;

    // A second run, once the source is whole, goes into the same target.
    port.clear();
    EXPECT_TRUE(run(basic(), target, "whole.mdb")) << firstError(port);
    EXPECT_EQ(db.count("CLIENTES"), 3);
}

// A target without the tables the run writes is refused right after it is
// attached, naming them, not with the client library's words about the
// transaction's parameters.
TEST_F(FailurePaths, ATargetThatLacksTablesIsRefusedNamingThemBeforeAnythingIsWritten) {
    const auto target = newTarget();
    {
        TargetConnection connection;
        connection.parameters = targetParameters(target);
        connection.connect();
        const RegionalSettings settings = RegionalSettings::brazilian();
        for (const char* table : {"PECASESTOQUE", "MARCAS"}) {
            TargetCommand drop(connection, settings);
            drop.addLine(std::string("drop table ") + table);
            drop.execute();
            connection.commit();
        }
        connection.disconnect();
    }
    EXPECT_FALSE(run(basic(), target));

    ASSERT_EQ(port.generalErrors.size(), 1u);
    EXPECT_EQ(port.generalErrors[0], "The target database " + target.string() +
                                         " lacks the tables MARCAS and PECASESTOQUE, which the transfer writes; "
                                         "nothing was written");
    ASSERT_FALSE(port.status.empty());
    EXPECT_EQ(port.status.back(), "Conectando ao banco de dados Firebird 2.5");
    EXPECT_EQ(reader(target).count("CLIENTES"), 0);
}

TEST_F(FailurePaths, ARowTheTargetRefusesIsShownAndTheNextRowFollows) {
    const auto target = newTarget();
    reader(target).execute("alter table CLIENTES add constraint CK_RECUSADO check (CLI_NOME <> 'Recusado')");
    EXPECT_TRUE(run(basic("Recusado"), target)) << firstError(port);

    ASSERT_EQ(port.boxes.size(), 1u);
    const RowBox& box = port.boxes[0];
    EXPECT_EQ(box.caption, "Impossível INCLUIR cliente ");
    EXPECT_TRUE(box.text.starts_with("ERRO  : \"")) << box.text;
    EXPECT_TRUE(box.text.ends_with("CODCLI:2\" ;")) << box.text;
    EXPECT_NE(box.text.find("CK_RECUSADO"), std::string::npos) << box.text;
    // The box comes in the row loop; only written rows count as transferred.
    const auto at = std::find(port.events.begin(), port.events.end(), "box: " + box.caption + " | " + box.text);
    ASSERT_NE(at, port.events.end());
    EXPECT_EQ(*(at - 1), "pending");
    EXPECT_EQ(*(at + 1), "status: Foram transferidos 2 registros de clientes");

    TargetReader db = reader(target);
    EXPECT_EQ(db.rows("CLIENTES", {"cast(CLI_COD as integer)", "CLI_NOME"}, "CLI_ID"),
              (Rows{{"1", "Ana"}, {"3", "Carla"}}));
    // The client's order is then skipped as one whose client is not there.
    EXPECT_NE(std::find(port.status.begin(), port.status.end(),
                        "Não foram transferidos 1 por cliente não encontrado."),
              port.status.end());
}

TEST_F(FailurePaths, AFailedServiceOrderEndsTheChainAfterItsBox) {
    const auto target = newTarget();
    reader(target).execute("alter table ORDEMSERVICO add constraint CK_MODELO check (OS_MODELO <> 'Recusado')");
    EXPECT_FALSE(run(basic("Bruno", "Recusado"), target));

    EXPECT_TRUE(port.generalErrors.empty()) << firstError(port);
    ASSERT_EQ(port.boxes.size(), 1u);
    EXPECT_EQ(port.boxes[0].caption, "Impossível INCLUIR ordem servico");
    EXPECT_TRUE(port.boxes[0].text.ends_with("os:2\" ;")) << port.boxes[0].text;
    EXPECT_NE(port.boxes[0].text.find("CK_MODELO"), std::string::npos);
    EXPECT_EQ(port.events.back(), "box: " + port.boxes[0].caption + " | " + port.boxes[0].text);
    EXPECT_EQ(port.status.back(), kWait);
    EXPECT_EQ(port.position, 1);

    TargetReader db = reader(target);
    EXPECT_EQ(db.rows("ORDEMSERVICO", {"cast(OS_CODORDEM as integer)"}, "OS_ID"), (Rows{{"1"}}));
    EXPECT_EQ(db.count("PECASESTOQUE") + db.count("PECASMANUAL"), 0);
}

TEST_F(FailurePaths, AClientCodeThatIsNoNumberFailsItsOrderLikeARefusedOne) {
    SourceFixture source = basic();
    for (auto& t : source.tables) {
        if (t.name == "ordemservico") t.rows.clear();
    }
    source.retype("ordemservico", "codcliente", testkit::ColumnType::Text);
    source.row("ordemservico", {{"codcliente", text("1")}, {"codos", number(1)}})
        .row("ordemservico", {{"codcliente", text("12a")}, {"codos", number(2)}})
        .row("ordemservico", {{"codcliente", text("3")}, {"codos", number(3)}});
    const auto target = newTarget();
    EXPECT_FALSE(run(source, target));

    EXPECT_TRUE(port.generalErrors.empty()) << firstError(port);
    const std::vector<RowBox> expected = {
        {"ERRO  : \"\"12a\" is an invalid floatos:2\" ;", "Impossível INCLUIR ordem servico"}};
    EXPECT_EQ(port.boxes, expected);
    EXPECT_EQ(port.status.back(), kWait);
    EXPECT_EQ(reader(target).count("ORDEMSERVICO"), 1);
}

TEST_F(FailurePaths, AnOrderNumberThatIsNoNumberFailsOnlyItsPart) {
    SourceFixture source = basic();
    source.tables.back().rows.clear();
    source.retype("pecasaplicadas", "codos", testkit::ColumnType::Text);
    source.row("pecasaplicadas", {{"codos", text("1")}, {"codpeca", text("A")}, {"descricao", text("Fusível")}})
        .row("pecasaplicadas", {{"codos", text("2/3")}, {"codpeca", text("A")}, {"descricao", text("Fusível")}})
        .row("pecasaplicadas", {{"codos", text("3")}, {"codpeca", text("0000")}, {"descricao", text("Solda")}})
        // Nothing of an "S/COd" row is written: it needs no order, and no box.
        .row("pecasaplicadas", {{"codos", text("x")}, {"codpeca", text("S/COd")}, {"descricao", text("Nada")}});
    const auto target = newTarget();
    EXPECT_TRUE(run(source, target)) << firstError(port);

    const std::vector<RowBox> expected = {
        {"ERRO  : \"\"2/3\" is an invalid float\" ;", "Impossível INCLUIR pesças estoque"}};
    EXPECT_EQ(port.boxes, expected);
    EXPECT_EQ(std::vector<std::string>(port.status.end() - 4, port.status.end() - 1),
              (std::vector<std::string>{"Foram transferidos 2 de peças aplicadas.",
                                        "Destas, 0 gravadas sem ordem de serviço.",
                                        "Destas, 0 gravadas sem produto."}));
    const TableSummary& parts = migration().summary().back();
    EXPECT_EQ(parts.read, 4);
    EXPECT_EQ(parts.failed, 1);
    EXPECT_EQ(parts.skipped, 1);
    TargetReader db = reader(target);
    EXPECT_EQ(db.count("PECASESTOQUE"), 1);
    EXPECT_EQ(db.count("PECASMANUAL"), 1);
}

TEST_F(FailurePaths, ASecondRunAfterACompleteOneRunsTheChainAgainOverTheSameConnections) {
    const auto target = newTarget();
    ASSERT_TRUE(run(basic(), target)) << firstError(port);
    const std::vector<std::string> firstLog = port.status;
    const int lastMaximum = port.maximum;
    ASSERT_EQ(port.position, lastMaximum);
    port.clear();

    ASSERT_TRUE(run(basic(), target)) << firstError(port);
    EXPECT_EQ(port.status, firstLog);
    // The clients do not reset the bar: it starts where the last run left it,
    // held at the clients' maximum.
    ASSERT_FALSE(port.progress.empty());
    EXPECT_EQ(port.progress.front(), std::make_pair(3, std::min(3, lastMaximum)));
    TargetReader db = reader(target);
    EXPECT_EQ(db.count("CLIENTES"), 6);
    EXPECT_EQ(db.count("ORDEMSERVICO"), 6);
}

TEST_F(FailurePaths, ARunAfterOneThatAnErrorEndedStartsClean) {
    const auto target = newTarget();
    // The shell fails in the middle of the service orders, with the source
    // query and the lookup open.
    port.failAtRow = 3 + 2 + 1 + 1 + 2;
    EXPECT_FALSE(run(basic(), target));
    ASSERT_EQ(port.generalErrors, std::vector<std::string>{"The shell failed"});
    // In batches of three the whole batch in hand is written when the shell fails.
    const int written = batchedRuns() ? 3 : 2;
    EXPECT_EQ(reader(target).count("ORDEMSERVICO"), written);

    // The next run, asked, continues the first: the orders it did not
    // write are written, none twice.
    port.clear();
    port.failAtRow = 0;
    EXPECT_TRUE(run(basic(), target)) << firstError(port);
    EXPECT_EQ(port.status.back(), "Transferência dos registros de peças aplicadas concluída");
    ASSERT_EQ(port.questions.size(), 1u);
    EXPECT_EQ(port.questions[0].caption, "Transferência interrompida");
    EXPECT_EQ(reader(target).count("ORDEMSERVICO"), 3);
}

TEST_F(FailurePaths, ASourceThatDoesNotExistLeavesTheTargetConnected) {
    const auto target = newTarget();
    EXPECT_FALSE(migration().start(inputs(folder / "missing.mdb", target)));
    EXPECT_EQ(port.status, (std::vector<std::string>{"Conectando ao banco de dados Firebird 2.5",
                                                     "Conectado ao Firebird 2.5",
                                                     "Conectando ao banco de dados MS Acces"}));
    ASSERT_EQ(port.generalErrors.size(), 1u);
    EXPECT_EQ(port.generalErrors[0].find("KDX4630"), std::string::npos);

    // The operator fixes the path: the target is reused, the source tried again.
    port.clear();
    basic().write(folder / "source.mdb");
    EXPECT_TRUE(migration().start(inputs(folder / "source.mdb", target))) << firstError(port);
}

// A value the driver cannot hand over names its column, its table and its row,
// so that the operator can find it in Access.
TEST_F(FailurePaths, AnUnreadableSourceValueNamesItsTableAndRow) {
    SourceFixture source = basic();
    source.row("ordemservico", {{"codcliente", number(1)}, {"codos", number(577)}, {"datasaida", date(9999, 12, 31)}});
    source.write(folder / "source.mdb");
    // The last day Access knows becomes a day count no calendar date has.
    std::vector<char> bytes;
    {
        std::ifstream in(folder / "source.mdb", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const double lastDay = testkit::accessDateValue(testkit::DateTime{9999, 12, 31});
    const double beyond = 1e10;
    char from[sizeof lastDay], to[sizeof beyond];
    std::memcpy(from, &lastDay, sizeof from);
    std::memcpy(to, &beyond, sizeof to);
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(from), std::end(from));
    ASSERT_NE(at, bytes.end());
    std::copy(std::begin(to), std::end(to), at);
    std::ofstream(folder / "source.mdb", std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    const auto target = newTarget();
    EXPECT_FALSE(run(source, target));
    ASSERT_EQ(port.generalErrors.size(), 1u);
    const std::string& message = port.generalErrors[0];
    EXPECT_NE(message.find("Could not read the column datasaida of row 4 of ordemservico (codos 577)"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("Datetime field overflow"), std::string::npos) << message;
}

TEST_F(FailurePaths, ATargetThatCannotBeOpenedLeavesTheSourceUntouched) {
    EXPECT_FALSE(run(basic(), folder / "no-such-folder" / "target.fdb"));
    EXPECT_EQ(port.status, std::vector<std::string>{"Conectando ao banco de dados Firebird 2.5"});
    ASSERT_EQ(port.generalErrors.size(), 1u);
    EXPECT_EQ(port.generalErrors[0].find(targetPassword()), std::string::npos);
}

}  // namespace
}  // namespace carrelo::test
