// Runs under other regional settings, and the lookups when both the key and
// the unchanged text have a match.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/environment_skip.h"
#include "tests/transfer/engine_fixture.h"
#include "tests/transfer/report_reader.h"

namespace carrelo::test {
namespace {

std::string firstError(const RecorderPort& port) {
    return port.generalErrors.empty() ? "" : port.generalErrors.front();
}

class RegionalSettingsRun : public EngineTest {};

// Under a decimal point, amounts keep their decimal point, lose the thousands
// comma, and an empty minimum price is zero rather than a failed product.
TEST_F(RegionalSettingsRun, UnderADecimalPointAmountsAreNotMultiplied) {
    migration(RegionalSettings::decimalPoint());
    SourceFixture s;
    s.moneyAsText();
    s.row("cliente", {{"codcliente", number(1)}, {"datacadastro", date(2010, 12, 25)}});
    s.row("produto", {{"codpeca", text("A")}, {"descricao", text("Fusível")}, {"precocusto", money(125000)}});
    s.row("ordemservico", {{"codcliente", number(1)}, {"codos", number(7)}, {"valorpecas", text("R$ 1,234.56")},
                           {"maoobra", text("12.5")}, {"dataentrada", date(2015, 1, 10)}});
    s.row("pecasaplicadas", {{"codos", number(7)}, {"codpeca", text("A")}, {"descricao", text("Fusível")},
                             {"quantidade", text("1.5")}, {"valorvenda", text("R$ 1,234.56")},
                             {"valorcusto", text("12.5")}});
    const auto target = newTarget();
    ASSERT_TRUE(run(s, target)) << firstError(port);
    EXPECT_TRUE(port.boxes.empty()) << port.boxes[0].text;

    TargetReader db = reader(target);
    EXPECT_EQ(db.rows("CLIENTES", {"CLI_DTCAD"}, "CLI_ID"), (Rows{{"2010-12-25"}}));
    EXPECT_EQ(db.rows("PRODUTOS", {"PRO_VALCUSTO", "PRO_VALMINIMO", "PRO_VALDESCONTO"}, "PRO_ID"),
              (Rows{{"12.5000", "0.0000", "0.0000"}}));
    EXPECT_EQ(db.rows("ORDEMSERVICO", {"OS_DTENTRADA", "OS_VALESTOQUE", "OS_VALMAOOBRA", "OS_VALTOTAL"}, "OS_ID"),
              (Rows{{"2015-01-10", " 1234.56", "12.5", "0.00"}}));
    EXPECT_EQ(db.rows("PECASESTOQUE",
                      {"cast(PEE_QTD as numeric(9,2))", "PEE_VALCUSTO", "PEE_VALVENDA", "PEE_VALTOTAL"}, "PEE_ID"),
              (Rows{{"1.50", "12.5000", "1234.5600", "0.0000"}}));
}

// Under a decimal point a Brazilian amount is no amount: its row fails with its
// box, where it used to be written a hundred times larger ("R$ 78,71" as
// 7871). An order that fails so ends the chain, as every failed order does.
TEST_F(RegionalSettingsRun, UnderADecimalPointABrazilianAmountFailsItsRowInsteadOfGrowing) {
    migration(RegionalSettings::decimalPoint());
    SourceFixture s;
    s.moneyAsText();
    s.row("cliente", {{"codcliente", number(1)}});
    s.row("ordemservico", {{"codcliente", number(1)}, {"codos", number(7)}, {"maoobra", text("R$ 1,150.00")}});
    s.row("pecasaplicadas", {{"codos", number(7)}, {"codpeca", text("0000")}, {"descricao", text("Solda")},
                             {"quantidade", text("1")}, {"valorvenda", text("R$ 78,71")}})
        .row("pecasaplicadas", {{"codos", number(7)}, {"codpeca", text("0000")}, {"descricao", text("Fio")},
                                {"quantidade", text("1")}, {"valorvenda", text("R$ 78.71")}});
    const auto target = newTarget();
    ASSERT_TRUE(run(s, target)) << firstError(port);
    const std::vector<RowBox> partBox = {
        {"ERRO  : \"\"R$ 78,71\" is an invalid float\" ;", "Impossível INCLUIR peças manual"}};
    EXPECT_EQ(port.boxes, partBox);
    TargetReader db = reader(target);
    EXPECT_EQ(db.rows("ORDEMSERVICO", {"OS_VALMAOOBRA"}, "OS_ID"), (Rows{{" 1150.00"}}));
    EXPECT_EQ(db.rows("PECASMANUAL", {"PEM_DESCRICAO", "PEM_VALVENDA"}, "PEM_ID"), (Rows{{"Fio", "78.7100"}}));

    port.clear();
    SourceFixture order;
    order.moneyAsText();
    order.row("cliente", {{"codcliente", number(1)}});
    order.row("ordemservico", {{"codcliente", number(1)}, {"codos", number(8)}, {"maoobra", text("R$ 115,00")}});
    const auto second = newTarget();
    EXPECT_FALSE(run(order, second, "order.mdb"));
    const std::vector<RowBox> orderBox = {
        {"ERRO  : \"\"R$ 115,00\" is an invalid floatos:8\" ;", "Impossível INCLUIR ordem servico"}};
    EXPECT_EQ(port.boxes, orderBox);
    EXPECT_EQ(reader(second).count("ORDEMSERVICO"), 0);
}

// An amount that is no number is not written as some other amount.
TEST_F(RegionalSettingsRun, AnAmountThatIsNoNumberFailsItsPart) {
    SourceFixture s;
    s.moneyAsText();
    s.row("cliente", {{"codcliente", number(1)}});
    s.row("ordemservico", {{"codcliente", number(1)}, {"codos", number(7)}});
    s.row("pecasaplicadas", {{"codos", number(7)}, {"codpeca", text("0000")}, {"descricao", text("Solda")},
                             {"quantidade", text("1")}, {"valorvenda", text("doze reais")}})
        .row("pecasaplicadas", {{"codos", number(7)}, {"codpeca", text("0000")}, {"descricao", text("Fio")},
                                {"quantidade", text("1")}, {"valorvenda", text("R$ 12,00")}});
    const auto target = newTarget();
    ASSERT_TRUE(run(s, target)) << firstError(port);
    const std::vector<RowBox> expected = {
        {"ERRO  : \"\"doze reais\" is an invalid float\" ;", "Impossível INCLUIR peças manual"}};
    EXPECT_EQ(port.boxes, expected);
    EXPECT_EQ(reader(target).rows("PECASMANUAL", {"PEM_DESCRICAO", "PEM_VALVENDA"}, "PEM_ID"),
              (Rows{{"Fio", "12.0000"}}));
}

// Under a Latin-1 locale, the code page of the user's narrow texts: the
// accented texts are stored whole in UTF-8, the keys and texts of the lookups
// follow them, and the boxes and the report show them in UTF-8.
TEST_F(RegionalSettingsRun, UnderALatin1LocaleAccentedTextsAreStoredWholeAndFound) {
    if (std::system("locale -a 2>/dev/null | grep -qix pt_BR") != 0)
        CARRELO_SKIP_WITHOUT(OnTheMachine) << "no pt_BR locale";
    RegionalSettings latin1 = RegionalSettings::brazilian();
    latin1.codePage = "ISO-8859-1";
    migration(latin1);
    SourceFixture s;
    s.row("cliente", {{"codcliente", number(1)}, {"nomecliente", text("José Conceição")}})
        .row("cliente", {{"codcliente", number(2)}, {"nomecliente", text("Ana")}, {"cep", text("Çé 1234")}});
    s.row("produto", {{"codpeca", text("A")}, {"descricao", text("Fusível ação")}});
    s.row("marcaproduto", {{"codmarca", number(1)}, {"marcaaparelho", text("Britânia")}});
    s.row("porcentecnico", {{"codtipo", number(1)}, {"tipo", text("Televisão")}});
    s.row("ordemservico", {{"codcliente", number(1)}, {"codos", number(7)}, {"marca", text("Britânia")},
                           {"tipo", text("Televisão")}, {"sintoma", text("Não liga")}});
    s.row("pecasaplicadas", {{"codos", number(7)}, {"codpeca", text("A")}, {"descricao", text("Fusível ação")}})
        .row("pecasaplicadas", {{"codos", number(8)}, {"codpeca", text("0000")}, {"descricao", text("Solda é")}});
    const auto target = newTarget();
    // The target refuses the second client: its box and its report line.
    reader(target).execute("alter table CLIENTES add constraint NOT_TWO check (CLI_COD <> 2)");
    {
        // The driver takes the locale of the environment when it connects.
        const std::string before = std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "";
        setenv("LC_ALL", "pt_BR", 1);
        const bool complete = run(s, target);
        setenv("LC_ALL", before.c_str(), 1);
        ASSERT_TRUE(complete) << firstError(port);
    }

    TargetReader db = reader(target);
    EXPECT_EQ(db.rows("CLIENTES", {"CLI_NOME"}, "CLI_ID"), (Rows{{"José Conceição"}}));
    EXPECT_EQ(db.rows("ORDEMSERVICO",
                      {"(select MA_NOME from MARCAS where MA_ID = OS_IDMARCA)",
                       "(select TP_DESCRICAO from TIPOPRODUTO where TP_ID = OS_IDTIPO)", "OS_DEFEITO"},
                      "OS_ID"),
              (Rows{{"Britânia", "Televisão", "Não liga"}}));
    EXPECT_EQ(db.rows("PECASESTOQUE", {"(select PRO_DESCRICAO from PRODUTOS where PRO_ID = PEE_IDPROD)"}, "PEE_ID"),
              (Rows{{"Fusível ação"}}));
    // The part of an order that is not there goes in, with its own description.
    EXPECT_EQ(db.rows("PECASMANUAL", {"PEM_IDOS", "PEM_DESCRICAO"}, "PEM_ID"), (Rows{{"0", "Solda é"}}));
    ASSERT_EQ(port.boxes.size(), 1u) << port.boxes.back().text;
    EXPECT_EQ(port.boxes[0].text.rfind("ERRO  : \"", 0), 0u) << port.boxes[0].text;
    EXPECT_NE(port.boxes[0].text.find("CODCLI:2\" ;"), std::string::npos) << port.boxes[0].text;
    const auto report = readReport(folder / "report.html");
    if (!report) CARRELO_SKIP_WITHOUT(OnTheMachine) << "no python3 to read the report";
    // The refused client, and the part written without its order.
    ASSERT_EQ(report->rows.size(), 2u);
    EXPECT_NE(report->rows[0][kValues].find("nomecliente=Ana | endereco= | "), std::string::npos)
        << report->rows[0][kValues];
    EXPECT_NE(report->rows[0][kValues].find("cep=Çé 1234"), std::string::npos) << report->rows[0][kValues];
    EXPECT_EQ(report->rows[1][kResult], "gravado com aviso");
    EXPECT_NE(report->rows[1][kValues].find("descricao=Solda é"), std::string::npos) << report->rows[1][kValues];
}

class Lookups : public EngineTest {};

// When a stored text equals the key and another equals the unchanged text,
// the key's match (what matched before) decides.
TEST_F(Lookups, TheKeysMatchComesFirst) {
    SourceFixture s;
    s.row("cliente", {{"codcliente", number(1)}});
    s.row("produto", {{"codpeca", text("A")}, {"descricao", text("Bateria 3.7V")}})
        .row("produto", {{"codpeca", text("B")}, {"descricao", text("Bateria 37V")}});
    s.row("porcentecnico", {{"codtipo", number(1)}, {"tipo", text("Som 3.1")}})
        .row("porcentecnico", {{"codtipo", number(2)}, {"tipo", text("Som 31")}});
    s.row("marcaproduto", {{"codmarca", number(1)}, {"marcaaparelho", text("L.G.")}})
        .row("marcaproduto", {{"codmarca", number(2)}, {"marcaaparelho", text("LG")}});
    s.row("ordemservico",
          {{"codcliente", number(1)}, {"codos", number(7)}, {"marca", text("L.G.")}, {"tipo", text("Som 3.1")}});
    s.row("pecasaplicadas", {{"codos", number(7)}, {"codpeca", text("A")}, {"descricao", text("Bateria 3.7V")}});
    const auto target = newTarget();
    ASSERT_TRUE(run(s, target)) << firstError(port);

    TargetReader db = reader(target);
    EXPECT_EQ(db.rows("ORDEMSERVICO",
                      {"(select MA_NOME from MARCAS where MA_ID = OS_IDMARCA)",
                       "(select TP_DESCRICAO from TIPOPRODUTO where TP_ID = OS_IDTIPO)"},
                      "OS_ID"),
              (Rows{{"LG", "Som 31"}}));
    EXPECT_EQ(db.rows("PECASESTOQUE", {"(select PRO_DESCRICAO from PRODUTOS where PRO_ID = PEE_IDPROD)",
                                       "PEE_DESCRICAO"},
                      "PEE_ID"),
              (Rows{{"Bateria 37V", "Bateria 37V"}}));
}

}  // namespace
}  // namespace carrelo::test
