// Rows and tables at the edges: empty tables, refused device types and
// brands, a target whose default character set is NONE, missing and repeated
// codes, and codes held as texts that the target reads as numbers.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/transfer/engine_fixture.h"

namespace carrelo::test {
namespace {

// The line that follows each "Foram encontrados" line in the status.
constexpr const char* kWait = "Isso pode demorar vários minutos,aguarde e não cancele a transferência.";

// The first general error, or an empty text, used to explain a failed run.
std::string firstError(const RecorderPort& port) {
    return port.generalErrors.empty() ? "" : port.generalErrors.front();
}

// Whether the exact line appears anywhere in the status.
bool hasLine(const RecorderPort& port, const std::string& line) {
    return std::find(port.status.begin(), port.status.end(), line) != port.status.end();
}

class EdgeCases : public EngineTest {};

// With an empty source, every table stage still runs in order (clients, products, device types,
// brands, orders, applied parts), each reports finding and writing 0 rows, and no box is shown.
// Every progress report is (0,0).
TEST_F(EdgeCases, EmptySourceTablesAreFoundEmptyAndEveryTableTransferStillRuns) {
    const auto target = newTarget();
    ASSERT_TRUE(run(SourceFixture(), target)) << firstError(port);
    const std::vector<std::string> expected = {
        "Conectando ao banco de dados Firebird 2.5",
        "Conectado ao Firebird 2.5",
        "Conectando ao banco de dados MS Acces",
        "Conectado Ms Access",
        "Iniciando transferência de registros dos clientes",
        "Foram encontrados 0 registros de clientes",
        kWait,
        "Foram transferidos 0 registros de clientes",
        "Transferência dos registros de clientes concluída",
        "Iniciando transferência produto",
        "Foram encontrados 0 produto",
        kWait,
        "Foram transferidos 0 registros de produtos.",
        "Transferência dos registros de produtos concluída",
        "Iniciando transferência de tipo aparelho",
        "Foram encontrados 0 tipo produto",
        kWait,
        "Foram transferidos 0 registros tipo de produto",
        "Transferência dos registros tipo produto concluída",
        "Iniciando transferência marca aparelho",
        "Foram encontrados 0 marca produto",
        kWait,
        "Foram transferidos 0 registros marca de produto",
        "Transferência dos registros marca produto concluída",
        "Iniciando transferência de registros de ordem serviço",
        "Foram encontrados 0 registros de ordem serviço",
        kWait,
        "Foram transferidos 0 registros de ordem serviço.",
        "Não foram transferidos 0 por falta do código do cliente.",
        "Não foram transferidos 0 por cliente não encontrado.",
        "Transferência dos registros de ordem serviço concluída",
        "Iniciando transferência de peças aplicadas no conserto",
        "Foram encontrados 0 de peças aplicadas em conserto",
        kWait,
        "Foram transferidos 0 de peças aplicadas.",
        "Destas, 0 gravadas sem ordem de serviço.",
        "Destas, 0 gravadas sem produto.",
        "Transferência dos registros de peças aplicadas concluída",
    };
    EXPECT_EQ(port.status, expected);
    EXPECT_TRUE(port.boxes.empty());
    ASSERT_FALSE(port.progress.empty());
    for (const auto& [maximum, position] : port.progress) {
        EXPECT_EQ(maximum, 0);
        EXPECT_EQ(position, 0);
    }
    EXPECT_EQ(port.rowsDone, 0);
}

// A refused row still uses up its code: the rows after it keep the numbers
// they would have had, and the orders find the rows that were written.
TEST_F(EdgeCases, ARefusedDeviceTypeAndARefusedBrandShowTheirBoxAndLeaveAGapInTheCodes) {
    // The source codes are 7 to 9, but the target codes follow the order of the texts. The
    // constraints refuse "Som" and "Britânia", whose codes 2 are still used up, and the order that
    // names them gets NULL for both its type and its brand.
    SourceFixture s;
    s.row("cliente", {{"codcliente", number(1)}});
    s.row("porcentecnico", {{"codtipo", number(7)}, {"tipo", text("TV")}})
        .row("porcentecnico", {{"codtipo", number(8)}, {"tipo", text("Rádio")}})
        .row("porcentecnico", {{"codtipo", number(9)}, {"tipo", text("Som")}});
    s.row("marcaproduto", {{"codmarca", number(7)}, {"marcaaparelho", text("Cônsul")}})
        .row("marcaproduto", {{"codmarca", number(8)}, {"marcaaparelho", text("Britânia")}})
        .row("marcaproduto", {{"codmarca", number(9)}, {"marcaaparelho", text("Arno")}});
    s.row("ordemservico", {{"codcliente", number(1)}, {"codos", number(1)}, {"tipo", text("Som")},
                           {"marca", text("Britânia")}})
        .row("ordemservico", {{"codcliente", number(1)}, {"codos", number(2)}, {"tipo", text("TV")},
                              {"marca", text("Cônsul")}});
    const auto target = newTarget();
    // The check constraints are added before the run, so only the inserts of those two rows fail.
    reader(target).execute("alter table TIPOPRODUTO add constraint CK_TIPO check (TP_DESCRICAO <> 'Som')");
    reader(target).execute("alter table MARCAS add constraint CK_MARCA check (MA_NOME <> 'Britânia')");
    ASSERT_TRUE(run(s, target)) << firstError(port);

    // One box per refused row, with a caption for its table and the constraint's name in the text;
    // each table still reports 2 rows written.
    ASSERT_EQ(port.boxes.size(), 2u);
    EXPECT_EQ(port.boxes[0].caption, "Impossível INCLUIR tipo produto");
    EXPECT_NE(port.boxes[0].text.find("CK_TIPO"), std::string::npos) << port.boxes[0].text;
    EXPECT_EQ(port.boxes[1].caption, "Impossível INCLUIR marca");
    EXPECT_NE(port.boxes[1].text.find("CK_MARCA"), std::string::npos) << port.boxes[1].text;
    EXPECT_TRUE(hasLine(port, "Foram transferidos 2 registros tipo de produto"));
    EXPECT_TRUE(hasLine(port, "Foram transferidos 2 registros marca de produto"));

    TargetReader db = reader(target);
    // In the order of the texts: Rádio 1, Som 2 (refused), TV 3; Arno 1, Britânia 2 (refused), Cônsul 3.
    EXPECT_EQ(db.rows("TIPOPRODUTO", {"TP_CODTIPO", "TP_DESCRICAO"}, "TP_ID"), (Rows{{"1", "Rádio"}, {"3", "TV"}}));
    EXPECT_EQ(db.rows("MARCAS", {"MA_CODMARCA", "MA_NOME"}, "MA_ID"), (Rows{{"1", "Arno"}, {"3", "Cônsul"}}));
    EXPECT_EQ(db.rows("ORDEMSERVICO",
                      {"cast(OS_CODORDEM as integer)", "(select TP_DESCRICAO from TIPOPRODUTO where TP_ID = OS_IDTIPO)",
                       "(select MA_NOME from MARCAS where MA_ID = OS_IDMARCA)"},
                      "OS_ID"),
              (Rows{{"1", "<NULL>", "<NULL>"}, {"2", "TV", "Cônsul"}}));
}

// The whole chain into a database whose default character set is NONE: texts
// go as they are, and the lookups compare them as the target holds them.
TEST_F(EdgeCases, AWholeRunIntoATargetWhoseCharacterSetIsNone) {
    // Accented texts pass through a target with character set NONE and come back as written, and
    // the type, brand and part lookups find them.
    SourceFixture s;
    s.row("cliente", {{"codcliente", number(1)}, {"nomecliente", text("José Conceição")}});
    s.row("produto", {{"codpeca", text("A")}, {"descricao", text("Fusível ação")}});
    s.row("porcentecnico", {{"codtipo", number(1)}, {"tipo", text("Televisão")}});
    s.row("marcaproduto", {{"codmarca", number(1)}, {"marcaaparelho", text("Britânia")}});
    s.row("ordemservico", {{"codcliente", number(1)}, {"codos", number(7)}, {"tipo", text("Televisão")},
                           {"marca", text("Britânia")}, {"modelo", text("Série ç")}});
    s.row("pecasaplicadas", {{"codos", number(7)}, {"codpeca", text("A")}, {"descricao", text("Fusível ação")}})
        .row("pecasaplicadas", {{"codos", number(7)}, {"codpeca", text("0000")}, {"descricao", text("Solda é")}});
    const auto target = newTarget({.characterSet = "NONE"});
    ASSERT_TRUE(run(s, target)) << firstError(port);
    EXPECT_TRUE(port.boxes.empty()) << port.boxes[0].text;

    TargetReader db = reader(target);
    EXPECT_EQ(db.value("select trim(RDB$CHARACTER_SET_NAME) as V from RDB$DATABASE"), "NONE");
    EXPECT_EQ(db.rows("CLIENTES", {"CLI_NOME"}, "CLI_ID"), (Rows{{"José Conceição"}}));
    EXPECT_EQ(db.rows("ORDEMSERVICO",
                      {"OS_MODELO", "(select TP_DESCRICAO from TIPOPRODUTO where TP_ID = OS_IDTIPO)",
                       "(select MA_NOME from MARCAS where MA_ID = OS_IDMARCA)"},
                      "OS_ID"),
              (Rows{{"Série ç", "Televisão", "Britânia"}}));
    // The part whose code matches a product goes to PECASESTOQUE with that product's id; the
    // other, coded 0000, goes to PECASMANUAL.
    EXPECT_EQ(db.rows("PECASESTOQUE", {"PEE_IDOS", "PEE_IDPROD", "PEE_DESCRICAO"}, "PEE_ID"),
              (Rows{{"1", "1", "Fusível ação"}}));
    EXPECT_EQ(db.rows("PECASMANUAL", {"PEM_IDOS", "PEM_DESCRICAO"}, "PEM_ID"), (Rows{{"1", "Solda é"}}));
}

// What the source holds arrives as it is: a text with a NUL character inside
// (a street, a free text of an order, a part's description), and amounts to
// the last ten-thousandth however many digits they have.
TEST_F(EdgeCases, ATextWithANulAndTheWidestAmountsArriveUnchanged) {
    // The length is given so the string keeps the NUL and what follows it: 5 bytes of "Rua A", the
    // NUL, and the 13 bytes of "Depois do NUL" make 19.
    const std::string street("Rua A\0Depois do NUL", 19);
    const std::string symptom("n\xC3\xA3o liga\0depois de cair", 28);
    SourceFixture s;
    s.row("cliente", {{"codcliente", number(1)}, {"endereco", text(street)}});
    s.row("produto", {{"codpeca", text("A")}, {"descricao", text("Fus\xC3\xADvel")},
                      {"precocusto", money(9223372036854775807LL)}, {"precovenda", money(123456789012345678LL)}});
    s.row("ordemservico", {{"codcliente", number(1)}, {"codos", number(7)}, {"sintoma", text(symptom)}});
    // The smallest 64-bit value is written as -9223372036854775807LL - 1 because
    // 9223372036854775808 does not fit in a long long.
    s.row("pecasaplicadas", {{"codos", number(7)}, {"codpeca", text("0000")}, {"descricao", text(street)},
                             {"valorcusto", money(9223372036854775807LL)},
                             {"valorvenda", money(123456789012345678LL)},
                             {"valortotal", money(-9223372036854775807LL - 1)},
                             {"valordesconto", money(1)}})
        .row("pecasaplicadas", {{"codos", number(7)}, {"codpeca", text("A")}, {"descricao", text("Fus\xC3\xADvel")},
                                {"valorcusto", money(9223372036854775807LL)},
                                {"valorminimo", money(123456789012345678LL)}});
    const auto target = newTarget();
    ASSERT_TRUE(run(s, target)) << firstError(port);
    EXPECT_TRUE(port.boxes.empty()) << port.boxes[0].text;

    // The NUL sits at position 6, counting from 1, and the 13 bytes from position 7 follow it; the
    // character and octet lengths are both 19 because every byte is ASCII.
    TargetReader db = reader(target);
    // The whole text, its length and its bytes.
    EXPECT_EQ(db.rows("CLIENTES", {"char_length(CLI_END)", "octet_length(CLI_END)", "position(ascii_char(0) in CLI_END)",
                                   "substring(CLI_END from 7)"},
                      "CLI_ID"),
              (Rows{{"19", "19", "6", "Depois do NUL"}}));
    // Read back in full, the text must match byte for byte, NUL included.
    EXPECT_EQ(db.everyRow("CLIENTES", "CLI_ID")[0][4], street);
    EXPECT_EQ(db.everyRow("ORDEMSERVICO", "OS_ID")[0][18], symptom);  // OS_DEFEITO, a text blob
    EXPECT_EQ(db.rows("PECASMANUAL", {"octet_length(PEM_DESCRICAO)", "PEM_VALCUSTO", "PEM_VALVENDA", "PEM_VALTOTAL",
                                      "PEM_VALDESC"},
                      "PEM_ID"),
              (Rows{{"19", "922337203685477.5807", "12345678901234.5678", "-922337203685477.5808", "0.0001"}}));
    EXPECT_EQ(db.rows("PECASESTOQUE", {"PEE_VALCUSTO", "PEE_VALMINIMO"}, "PEE_ID"),
              (Rows{{"922337203685477.5807", "12345678901234.5678"}}));
    EXPECT_EQ(db.rows("PRODUTOS", {"PRO_VALCUSTO", "PRO_VALVENDA"}, "PRO_ID"),
              (Rows{{"922337203685477.5807", "12345678901234.5678"}}));
}

// A NULL client code is written as 0; an order without a number is written
// without one, and no part can find it.
TEST_F(EdgeCases, AClientWithoutACodeAndAnOrderWithoutANumber) {
    // A client without a code is written with code 0; an order without a number gets a NULL
    // number; a part without an order number fails alone, and the other part finds order 9.
    SourceFixture s;
    s.row("cliente", {{"nomecliente", text("Sem código")}}).row("cliente", {{"codcliente", number(4)}});
    s.row("ordemservico", {{"codcliente", number(4)}, {"modelo", text("sem número")}})
        .row("ordemservico", {{"codcliente", number(4)}, {"codos", number(9)}, {"modelo", text("nove")}});
    s.row("pecasaplicadas", {{"codpeca", text("0000")}, {"descricao", text("Sem ordem")}})
        .row("pecasaplicadas", {{"codos", number(9)}, {"codpeca", text("0000")}, {"descricao", text("Fio")}});
    const auto target = newTarget();
    ASSERT_TRUE(run(s, target)) << firstError(port);

    TargetReader db = reader(target);
    EXPECT_EQ(db.rows("CLIENTES", {"cast(CLI_COD as integer)", "CLI_NOME"}, "CLI_COD"),
              (Rows{{"0", "Sem código"}, {"4", ""}}));
    EXPECT_EQ(db.rows("ORDEMSERVICO", {"cast(OS_CODORDEM as integer)", "OS_MODELO"}, "OS_ID"),
              (Rows{{"<NULL>", "sem número"}, {"9", "nove"}}));
    // The part without an order number fails alone; the other finds order 9.
    const std::vector<RowBox> expected = {{"ERRO  : \"\"\" is an invalid float\" ;", "Impossível INCLUIR peças manual"}};
    // The box text is the row error for the empty order number, quoted as an invalid float, with
    // no row part after it.
    EXPECT_EQ(port.boxes, expected);
    EXPECT_EQ(db.rows("PECASMANUAL", {"(select OS_MODELO from ORDEMSERVICO where OS_ID = PEM_IDOS)", "PEM_DESCRICAO"},
                      "PEM_ID"),
              (Rows{{"nove", "Fio"}}));
}

// Two clients with one code, two orders with one number: the first row the
// target returns, the one written first, is the one found.
TEST_F(EdgeCases, RepeatedCodesFindTheRowTheTargetReturnsFirst) {
    // Both orders name client 5 and both find "Primeiro"; the one part naming order 3 finds
    // "primeira", the order written first.
    SourceFixture s;
    s.row("cliente", {{"codcliente", number(5)}, {"nomecliente", text("Primeiro")}})
        .row("cliente", {{"codcliente", number(5)}, {"nomecliente", text("Segundo")}});
    s.row("ordemservico", {{"codcliente", number(5)}, {"codos", number(3)}, {"modelo", text("primeira")}})
        .row("ordemservico", {{"codcliente", number(5)}, {"codos", number(3)}, {"modelo", text("segunda")}});
    s.row("pecasaplicadas", {{"codos", number(3)}, {"codpeca", text("0000")}, {"descricao", text("Fio")}});
    const auto target = newTarget();
    ASSERT_TRUE(run(s, target)) << firstError(port);

    TargetReader db = reader(target);
    EXPECT_EQ(db.rows("ORDEMSERVICO", {"OS_MODELO", "(select CLI_NOME from CLIENTES where CLI_ID = OS_IDCLI)"},
                      "OS_ID"),
              (Rows{{"primeira", "Primeiro"}, {"segunda", "Primeiro"}}));
    EXPECT_EQ(db.rows("PECASMANUAL", {"(select OS_MODELO from ORDEMSERVICO where OS_ID = PEM_IDOS)"}, "PEM_ID"),
              (Rows{{"primeira"}}));
}

// Client codes and order numbers held as texts are read as the target reads
// them: blanks around the digits find the row; a text the target would refuse
// fails an order (ending the chain) or a part (alone).
TEST_F(EdgeCases, CodesHeldAsTextsFindTheirRowsWhereverTheTargetWould) {
    // The client code of the orders and the order number of the parts are held as texts. "12 " and
    // " +12.0" both find client 12, and "1 ", " 2" and "1e0" find their orders. "2,0" fails alone
    // with one box; the rows read back are sorted by description.
    SourceFixture s;
    s.retype("ordemservico", "codcliente", testkit::ColumnType::Text);
    s.retype("pecasaplicadas", "codos", testkit::ColumnType::Text);
    s.row("cliente", {{"codcliente", number(12)}});
    s.row("ordemservico", {{"codcliente", text("12 ")}, {"codos", number(1)}})
        .row("ordemservico", {{"codcliente", text(" +12.0")}, {"codos", number(2)}});
    s.row("pecasaplicadas", {{"codos", text("1 ")}, {"codpeca", text("0000")}, {"descricao", text("um")}})
        .row("pecasaplicadas", {{"codos", text(" 2")}, {"codpeca", text("0000")}, {"descricao", text("dois")}})
        .row("pecasaplicadas", {{"codos", text("2,0")}, {"codpeca", text("0000")}, {"descricao", text("vírgula")}})
        .row("pecasaplicadas", {{"codos", text("1e0")}, {"codpeca", text("0000")}, {"descricao", text("expoente")}});
    const auto target = newTarget();
    ASSERT_TRUE(run(s, target)) << firstError(port);
    const std::vector<RowBox> expected = {{"ERRO  : \"\"2,0\" is an invalid float\" ;", "Impossível INCLUIR peças manual"}};
    EXPECT_EQ(port.boxes, expected);

    TargetReader db = reader(target);
    EXPECT_EQ(db.count("ORDEMSERVICO"), 2);
    EXPECT_EQ(db.rows("PECASMANUAL",
                      {"(select cast(OS_CODORDEM as integer) from ORDEMSERVICO where OS_ID = PEM_IDOS)", "PEM_DESCRICAO"},
                      "PEM_DESCRICAO"),
              (Rows{{"2", "dois"}, {"1", "expoente"}, {"1", "um"}}));

    // An order whose client code the target would refuse ends the chain after its box.
    port.clear();
    // The same chain, where the only order's client code ends in a tab, which the target refuses.
    SourceFixture refused;
    refused.retype("ordemservico", "codcliente", testkit::ColumnType::Text);
    refused.row("cliente", {{"codcliente", number(12)}});
    refused.row("ordemservico", {{"codcliente", text("12\t")}, {"codos", number(1)}});
    const auto second = newTarget();
    // The run fails after the order's box, and no order is written.
    EXPECT_FALSE(run(refused, second, "refused.mdb"));
    // Here the row part "os:1" follows the message directly inside the quotes.
    const std::vector<RowBox> orderBox = {{"ERRO  : \"\"12\t\" is an invalid floatos:1\" ;", "Impossível INCLUIR ordem servico"}};
    EXPECT_EQ(port.boxes, orderBox);
    EXPECT_EQ(reader(second).count("ORDEMSERVICO"), 0);
}

}  // namespace
}  // namespace carrelo::test
