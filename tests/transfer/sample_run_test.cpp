// A whole run over a hand-made source with every kind of row the transfers
// treat apart: what the operator sees, line for line, and every target row.
#include <gtest/gtest.h>

#include "tests/transfer/engine_fixture.h"

namespace carrelo::test {
namespace {

constexpr const char* kWait = "Isso pode demorar vários minutos,aguarde e não cancele a transferência.";

SourceFixture sample() {
    SourceFixture s;
    s.row("cliente", {{"codcliente", number(1)}, {"nomecliente", text("Ana Souza")},
                      {"endereco", text("Rua das Flores")}, {"numero", text("12")}, {"bairro", text("Centro")},
                      {"cep", text("01001-000")}, {"cidade", text("São Paulo")}, {"estado", text("SP")},
                      {"telefone", text("(11) 3333-4444")}, {"celular", text("(11) 99999-0000")},
                      {"cnpjcpf", text("123")}, {"rgie", text("456")}, {"email", text("ana@example.com")},
                      {"datacadastro", date(2010, 12, 25)}, {"codcliaut", number(1)}})
        // Everything NULL but the code.
        .row("cliente", {{"codcliente", number(2)}})
        // A registration date with a time of day keeps its date.
        .row("cliente", {{"codcliente", number(3)}, {"nomecliente", text("Carlos")},
                         {"datacadastro", date(2011, 1, 5, 14, 30, 0)}});

    s.row("produto", {{"codpeca", text("P1")}, {"codean13", text("7891234567890")}, {"codncm", text("0851")},
                      {"descricao", text("Tela LCD")}, {"equivalente", text("TL-1")}, {"armazenado", text("A1")},
                      {"quantidademinima", 2.0}, {"quantidadeestoque", 12.0}, {"quantidadeembalagem", 1.0},
                      {"unidade", text("UN")}, {"precocusto", money(1234500)}, {"precovenda", money(2000000)},
                      {"precominimo", money(1500000)}, {"valordesconto", money(100000)}, {"excluidos", true}})
        .row("produto", {{"codpeca", text("P2")}, {"descricao", text("Bateria 3.7V")}, {"unidade", text("PC")},
                         {"precocusto", money(50000)}, {"excluidos", false}})
        // An NCM code written with points is no number under the decimal comma.
        .row("produto", {{"codpeca", text("P3")}, {"codncm", text("08.51")}, {"descricao", text("Cabo")}})
        .row("produto", {{"codpeca", text("P4")}, {"descricao", text("Fonte")}});

    s.row("porcentecnico", {{"codtipo", number(1)}, {"tipo", text("TV")}})
        .row("porcentecnico", {{"codtipo", number(2)}, {"tipo", text("Micro-ondas")}})
        .row("porcentecnico", {{"codtipo", number(3)}, {"tipo", text("Som 3.1")}});
    s.row("marcaproduto", {{"codmarca", number(1)}, {"marcaaparelho", text("Philips")}})
        .row("marcaproduto", {{"codmarca", number(2)}, {"marcaaparelho", text("L.G.")}})
        .row("marcaproduto", {{"codmarca", number(3)}, {"marcaaparelho", text("Gradiente")}});

    s.row("ordemservico",
          {{"codcliente", number(1)}, {"nomecliente", text("Ana")}, {"codos", number(100)},
           {"codfabrica", number(555)}, {"tipo", text("TV")}, {"marca", text("L.G.")}, {"modelo", text("42LB")},
           {"numeroserie", text("SN1")}, {"estadoaparelho", text("Bom")}, {"acessorio", text("Controle")},
           {"sintoma", text("Não liga")}, {"armazenado", text("Prateleira 2")},
           {"dataentrada", date(2015, 1, 10)}, {"datasaida", date(2015, 1, 20)},
           {"servicoexecutado", text("Troca da fonte")}, {"consertado", true}, {"orcamento", false},
           {"aguardapeca", false}, {"devolver", false}, {"aprovado", true}, {"recusado", false},
           {"saida", true}, {"valorpagar", money(3500000)}, {"maoobra", money(1500000)},
           {"valorpecas", money(2000000)}, {"garantia", true}, {"contato", false},
           {"datacontato", date(2015, 1, 15)}, {"observacao", text("Cliente pediu urgência")},
           {"excluidos", false}, {"servicoreal", text("Fonte trocada")}, {"ordembloqueada", false},
           {"defeitoreal", text("Fonte queimada")}})
        // No client code: counted, not copied.
        .row("ordemservico", {{"codos", number(101)}, {"tipo", text("TV")}})
        // A client code that no client has: counted, not copied.
        .row("ordemservico", {{"codcliente", number(99)}, {"codos", number(102)}})
        // No dates and no amounts; brand and type written with a period.
        .row("ordemservico", {{"codcliente", number(2)}, {"codos", number(103)}, {"tipo", text("Som 3.1")},
                              {"marca", text("Philips.")}})
        // Unknown type and brand; an entry date with a time of day; no contact date.
        .row("ordemservico", {{"codcliente", number(3)}, {"codos", number(104)}, {"tipo", text("Geladeira")},
                              {"marca", text("Brastemp")}, {"dataentrada", date(2015, 2, 1, 10, 30, 0)},
                              {"datasaida", date(2015, 2, 3)}, {"valorpecas", money(125000)}});

    s.row("pecasaplicadas", {{"codos", number(100)}, {"codpeca", text("0000")}, {"quantidade", 1.0},
                             {"descricao", text("Mão de obra extra")}, {"valorcusto", money(100000)},
                             {"valorvenda", money(250000)}, {"valortotal", money(250000)}})
        .row("pecasaplicadas", {{"codos", number(100)}, {"codpeca", text("S/COd")}, {"descricao", text("Nada")}})
        .row("pecasaplicadas", {{"codos", number(100)}, {"codpeca", text("P1")}, {"quantidade", 2.0},
                                {"descricao", text("Tela LCD")}, {"valorcusto", money(1234500)},
                                {"valorvenda", money(2000000)}, {"valortotal", money(4000000)},
                                {"valordesconto", money(0)}, {"valorminimo", money(1500000)},
                                {"baixaestoque", true}})
        // Found by the text the products transfer stored, period included.
        .row("pecasaplicadas", {{"codos", number(103)}, {"codpeca", text("P2")}, {"quantidade", 1.0},
                                {"descricao", text("Bateria 3.7V")}})
        // No product has this description: the part keeps its own.
        .row("pecasaplicadas", {{"codos", number(103)}, {"codpeca", text("")}, {"quantidade", 3.0},
                                {"descricao", text("Peça sem cadastro")}, {"valorvenda", money(99900)}})
        .row("pecasaplicadas",
             {{"codos", number(104)}, {"codpeca", text("s/cod")}, {"quantidade", 1.0}, {"descricao", text("Fonte")}})
        // No order number: this part alone fails.
        .row("pecasaplicadas", {{"codpeca", text("0000")}, {"quantidade", 1.0}, {"descricao", text("Sem ordem")}})
        // An order that does not exist.
        .row("pecasaplicadas",
             {{"codos", number(999)}, {"codpeca", text("P1")}, {"quantidade", 1.0}, {"descricao", text("Tela LCD")}});
    return s;
}

class SampleRun : public EngineTest {};

TEST_F(SampleRun, WritesEveryRowAsExpectedAndSaysSo) {
    const auto target = newTarget();
    ASSERT_TRUE(run(sample(), target)) << (port.generalErrors.empty() ? "" : port.generalErrors[0]);

    const std::vector<std::string> expectedEvents = {
        "status: Conectando ao banco de dados Firebird 2.5",
        "status: Conectado ao Firebird 2.5",
        "status: Conectando ao banco de dados MS Acces",
        "pending",
        "status: Conectado Ms Access",
        "pending",
        "status: Iniciando transferência de registros dos clientes",
        "status: Foram encontrados 3 registros de clientes",
        std::string("status: ") + kWait,
        "pending",
        "status: Foram transferidos 3 registros de clientes",
        "status: Transferência dos registros de clientes concluída",
        "status: Iniciando transferência produto",
        "status: Foram encontrados 4 produto",
        std::string("status: ") + kWait,
        "pending",
        "box: Impossível incluir ou salvar registro produto | ERRO  : \"\"08.51\" is an invalid float\" ;",
        "status: Foram transferidos 3 registros de produtos.",
        "status: Transferência dos registros de produtos concluída",
        "status: Iniciando transferência de tipo aparelho",
        "status: Foram encontrados 3 tipo produto",
        std::string("status: ") + kWait,
        "pending",
        "status: Foram transferidos 3 registros tipo de produto",
        "status: Transferência dos registros tipo produto concluída",
        "status: Iniciando transferência marca aparelho",
        "status: Foram encontrados 3 marca produto",
        std::string("status: ") + kWait,
        "pending",
        "status: Foram transferidos 3 registros marca de produto",
        "status: Transferência dos registros marca produto concluída",
        "status: Iniciando transferência de registros de ordem serviço",
        "pending",
        "status: Foram encontrados 5 registros de ordem serviço",
        std::string("status: ") + kWait,
        "pending",
        "status: Foram transferidos 3 registros de ordem serviço.",
        "status: Não foram transferidos 1 por falta do código do cliente.",
        "status: Não foram transferidos 1 por cliente não encontrado.",
        "status: Transferência dos registros de ordem serviço concluída",
        "status: Iniciando transferência de peças aplicadas no conserto",
        "pending",
        "status: Foram encontrados 8 de peças aplicadas em conserto",
        std::string("status: ") + kWait,
        "pending",
        "box: Impossível INCLUIR peças manual | ERRO  : \"\"\" is an invalid float\" ;",
        "status: Foram transferidos 6 de peças aplicadas.",
        // The part of order 999 went in without its order (and so without its
        // product); the one whose description no product has, without its product.
        "status: Destas, 1 gravadas sem ordem de serviço.",
        "status: Destas, 2 gravadas sem produto.",
        "status: Transferência dos registros de peças aplicadas concluída",
    };
    EXPECT_EQ(port.events, expectedEvents);
    EXPECT_EQ(port.maximum, 8);
    EXPECT_EQ(port.position, 8);
    // Seven INSERTs and two lookups, each prepared once for all its rows, and
    // the count of the rows the target held before the run (in batches,
    // blocks are prepared instead: BatchedRows checks them); and the progress
    // record's: its two tables looked for, made, read once to see that they
    // are usable and emptied, and its row put in, before the first row (9);
    // its two rewrites (the point alone, and the point with the tables done
    // when a table ends) and the insert of a listed row (3), each prepared
    // once too.
    if (!batchedRuns()) {
        EXPECT_EQ(migration().statementsPrepared(), 10u + 12u);
    }

    const std::vector<TableSummary> expectedSummary = {
        {"cliente", 3, 3, 0, 0},       {"produto", 4, 3, 1, 0},      {"porcentecnico", 3, 3, 0, 0},
        {"marcaproduto", 3, 3, 0, 0},  {"ordemservico", 5, 3, 0, 2}, {"pecasaplicadas", 8, 6, 1, 1},
    };
    const auto& summary = migration().summary();
    ASSERT_EQ(summary.size(), expectedSummary.size());
    for (std::size_t i = 0; i < summary.size(); ++i) {
        EXPECT_EQ(summary[i].table, expectedSummary[i].table);
        EXPECT_EQ(summary[i].read, expectedSummary[i].read) << summary[i].table;
        EXPECT_EQ(summary[i].written, expectedSummary[i].written) << summary[i].table;
        EXPECT_EQ(summary[i].failed, expectedSummary[i].failed) << summary[i].table;
        EXPECT_EQ(summary[i].skipped, expectedSummary[i].skipped) << summary[i].table;
    }

    TargetReader db = reader(target);
    EXPECT_EQ(db.rows("CLIENTES",
                      {"CLI_ID", "cast(CLI_COD as integer)", "CLI_NOME", "CLI_DTCAD", "CLI_END", "CLI_CEP",
                       "CLI_NCASA", "CLI_COMPLEMENTO", "CLI_BAIRRO", "CLI_CIDADE", "CLI_UF", "CLI_TEL1", "CLI_TEL2",
                       "CLI_TEL3", "CLI_EMAIL", "CLI_SITE"},
                      "CLI_ID"),
              (Rows{
                  {"1", "1", "Ana Souza", "2010-12-25", "Rua das Flores", "01001-000", "12", "", "Centro",
                   "São Paulo", "SP", "(11) 3333-4444", "", "(11) 99999-0000", "ana@example.com", ""},
                  {"2", "2", "", "1899-12-30", "", "", "", "", "", "", "", "", "", "", "", ""},
                  {"3", "3", "Carlos", "2011-01-05", "", "", "", "", "", "", "", "", "", "", "", ""},
              }));

    // The third product failed: its code 3 is used by no product.
    EXPECT_EQ(
        db.rows("PRODUTOS",
                kProductColumns,
                "PRO_ID"),
        (Rows{
            {"1", "1", "7891234567890", "851", "2015-06-15", "2015-06-15", "<NULL>", "Tela LCD", "TL-1", "A1",
             "A1", "1.00", "12.00", "12.00", "2.00", "1", "0", "0", "0", "0", "UN", "0", "0", "123.4500",
             "200.0000", "150.0000", "10.0000", "0", "0", "<NULL>", "1"},
            {"2", "2", "<NULL>", "<NULL>", "2015-06-15", "2015-06-15", "<NULL>", "Bateria 3.7V", "", "", "",
             "<NULL>", "<NULL>", "<NULL>", "<NULL>", "1", "0", "0", "0", "0", "PC", "0", "0", "5.0000", "0.0000",
             "0.0000", "0.0000", "0", "0", "<NULL>", "0"},
            {"3", "4", "<NULL>", "<NULL>", "2015-06-15", "2015-06-15", "<NULL>", "Fonte", "", "", "", "<NULL>",
             "<NULL>", "<NULL>", "<NULL>", "1", "0", "0", "0", "0", "", "0", "0", "0.0000", "0.0000", "0.0000",
             "0.0000", "0", "0", "<NULL>", "0"},
        }));

    EXPECT_EQ(db.rows("TIPOPRODUTO", {"TP_ID", "TP_CODTIPO", "TP_DESCRICAO", "TP_USOOS"}, "TP_ID"),
              (Rows{{"1", "1", "Micro-ondas", "1"}, {"2", "2", "Som 3.1", "1"}, {"3", "3", "TV", "1"}}));
    EXPECT_EQ(db.rows("MARCAS", {"MA_ID", "MA_CODMARCA", "MA_NOME", "MA_USOOS"}, "MA_ID"),
              (Rows{{"1", "1", "Gradiente", "1"}, {"2", "2", "L.G.", "1"}, {"3", "3", "Philips", "1"}}));

    EXPECT_EQ(
        db.rows("ORDEMSERVICO",
                kOrderColumns,
                "OS_ID"),
        (Rows{
            // Type TV (3), brand "L.G." found by its stored text.
            {"1", "1", "<NULL>", "1", "1", "0", "100", "555", "2015-01-10", "2015-01-20", "3", "2", "42LB",
             "<NULL>", "SN1", "Bom", "2015-01-15", "Controle", "Não liga", "Prateleira 2", "200", "150", "350",
             "Cliente pediu urgência", "Troca da fonte", "Fonte trocada", "Fonte queimada", "0", "1", "0", "0",
             "<NULL>", "<NULL>", "1", "0", "0", "1", "0", "0"},
            // No dates: each date its own "no date", none left by the order before.
            {"2", "2", "<NULL>", "1", "0", "0", "103", "<NULL>", "1899-12-30", "<NULL>", "2", "3", "",
             "<NULL>", "", "", "1899-12-30", "", "", "", "0,00", "0,00", "0,00", "", "", "", "", "0", "0", "0",
             "0", "<NULL>", "<NULL>", "0", "0", "0", "0", "0", "0"},
            // No type or brand found; the entry date without its time; no contact date.
            {"3", "3", "<NULL>", "1", "0", "0", "104", "<NULL>", "2015-02-01", "2015-02-03", "<NULL>", "<NULL>",
             "", "<NULL>", "", "", "1899-12-30", "", "", "", "12,5", "0,00", "0,00", "", "", "", "", "0", "0",
             "0", "0", "<NULL>", "<NULL>", "0", "0", "0", "0", "0", "0"},
        }));

    EXPECT_EQ(db.rows("PECASMANUAL",
                      {"PEM_IDOS", "PEM_DESCRICAO", "cast(PEM_QTD as numeric(9,2))", "PEM_VALCUSTO", "PEM_VALVENDA",
                       "PEM_VALDESC", "PEM_VALTOTAL"},
                      "PEM_ID"),
              (Rows{{"1", "Mão de obra extra", "1.00", "10.0000", "25.0000", "0.0000", "25.0000"}}));
    EXPECT_EQ(db.rows("PECASESTOQUE",
                      {"PEE_IDOS", "PEE_IDPROD", "PEE_DESCRICAO", "cast(PEE_QTD as numeric(9,2))", "PEE_VALCUSTO",
                       "PEE_VALVENDA", "PEE_VALDESC", "PEE_VALTOTAL", "PEE_VALMINIMO", "PEE_CONTESTQ"},
                      "PEE_ID"),
              (Rows{
                  {"1", "1", "Tela LCD", "2.00", "123.4500", "200.0000", "0.0000", "400.0000", "150.0000", "1"},
                  {"2", "2", "Bateria 3.7V", "1.00", "0.0000", "0.0000", "0.0000", "0.0000", "0.0000", "0"},
                  {"2", "0", "Peça sem cadastro", "3.00", "0.0000", "9.9900", "0.0000", "0.0000", "0.0000", "0"},
                  {"3", "3", "Fonte", "1.00", "0.0000", "0.0000", "0.0000", "0.0000", "0.0000", "0"},
                  {"0", "0", "Tela LCD", "1.00", "0.0000", "0.0000", "0.0000", "0.0000", "0.0000", "0"},
              }));
}

}  // namespace
}  // namespace carrelo::test
