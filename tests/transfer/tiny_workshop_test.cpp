// A complete run of the generated `tiny` workshop (described row by row in
// testkit/workshop.cpp): the whole status log and every target row.
#include <gtest/gtest.h>

#include "testkit/workshop.h"
#include "tests/transfer/engine_fixture.h"
#include "tests/transfer/tiny_workshop_log.h"

namespace carrelo::test {
namespace {




class TinyWorkshop : public EngineTest {
protected:
    // Writes the generated tiny workshop into the fixture's folder; the two variants get different
    // file names so both can exist in one folder.
    std::filesystem::path writeTiny(bool moneyAsText = false) {
        const auto path = folder / (moneyAsText ? "tiny-text.mdb" : "tiny.mdb");
        testkit::WorkshopOptions options;
        options.size = testkit::WorkshopSize::Tiny;
        options.moneyAsText = moneyAsText;
        testkit::writeWorkshop(path, options);
        return path;
    }
};

// ASSERT stops the test if the run fails, since nothing could be read from the target; the first
// general error, if any, is printed with the failure.
TEST_F(TinyWorkshop, CompleteRunMatchesTheHandWrittenExpectation) {
    const auto target = newTarget();
    ASSERT_TRUE(migration().start(inputs(writeTiny(), target)))
        << (port.generalErrors.empty() ? "" : port.generalErrors[0]);
    // The whole log must match line for line, and a clean run raises no message boxes and no
    // general errors.
    EXPECT_EQ(port.status, tinyWorkshopLog());
    EXPECT_TRUE(port.boxes.empty());
    EXPECT_TRUE(port.generalErrors.empty());

    TargetReader db = reader(target);
    // CLI_COD is DOUBLE PRECISION in the target, hence the cast. Ids run 1 to 4 while the last
    // client keeps code 5.
    EXPECT_EQ(
        db.rows("CLIENTES",
                {"CLI_ID", "cast(CLI_COD as integer)", "CLI_NOME", "CLI_DTCAD", "CLI_END", "CLI_CEP", "CLI_NCASA",
                 "CLI_COMPLEMENTO", "CLI_BAIRRO", "CLI_CIDADE", "CLI_UF", "CLI_TEL1", "CLI_TEL2", "CLI_TEL3",
                 "CLI_EMAIL", "CLI_SITE"},
                "CLI_ID"),
        (Rows{
            {"1", "1", "José Conceição da Silva", "2009-03-15", "Rua das Acácias", "01415-000", "120", "Apto 32",
             "Jardim Paulista", "São Paulo", "SP", "(11) 3061-2345", "", "(11) 98765-4321",
             "jose.silva@email.com.br", ""},
            // Registered at 14:35:20: the date without its time.
            {"2", "2", "Maria Aparecida D'Ávila", "2010-07-01", "Avenida Sete de Setembro", "80060-070", "1.450",
             "", "Centro", "Curitiba", "PR", "(41) 3222-1100", "(41) 3222-1101", "(41) 99911-2233",
             "maria.davila@provedor.com.br", ""},
            {"3", "3", "Eletrônica Gonçalves & Filhos Ltda.", "1899-12-30", "Rua Marechal Deodoro", "13010-000",
             "S/N", "Sala 5", "Centro", "Campinas", "SP", "(19) 3233-4455", "", "",
             "contato@eletronicagoncalves.com.br", "www.eletronicagoncalves.com.br"},
            {"4", "5", "Ana Lúcia Ferreira", "2011-11-30", "Travessa São João", "30140-010", "7", "", "Vila Nova",
             "Belo Horizonte", "MG", "", "", "(31) 98888-7766", "", ""},
        }));

    // Renumbered in the text order of the old codes: "00123" < "0456" < "10" < "9".
    EXPECT_EQ(
        db.rows("PRODUTOS",
                kProductColumns,
                "PRO_ID"),
        (Rows{
            {"1", "1", "7891234567895", "85322200", "2015-06-15", "2015-06-15", "<NULL>",
             "Capacitor eletrolítico 10uF 50V", "CAP-10-50", "Gaveta A3", "Gaveta A3", "10.00", "40.00", "40.00",
             "5.00", "1", "0", "0", "0", "0", "UN", "0", "0", "0.3500", "1.2000", "0.9000", "0.0000", "0", "0",
             "<NULL>", "0"},
            {"2", "2", "<NULL>", "85361000", "2015-06-15", "2015-06-15", "<NULL>", "Fusível de vidro 5A", "",
             "Gaveta B1", "Gaveta B1", "<NULL>", "<NULL>", "<NULL>", "<NULL>", "1", "0", "0", "0", "0", "UN", "0",
             "0", "0.5000", "2.0000", "0.0000", "0.0000", "0", "0", "<NULL>", "0"},
            {"3", "3", "7896543210982", "<NULL>", "2015-06-15", "2015-06-15", "<NULL>",
             "Correia dentada lava-roupas", "", "Prateleira 2", "Prateleira 2", "1.00", "3.00", "3.00", "1.00",
             "1", "0", "0", "0", "0", "PC", "0", "0", "12.0000", "28.5000", "25.0000", "0.0000", "0", "0",
             "<NULL>", "1"},
            // An empty EAN is NULL (guarded); a minimum of 0 is a value.
            {"4", "4", "<NULL>", "85340000", "2015-06-15", "2015-06-15", "<NULL>",
             "Placa principal TV LED 32 polegadas", "EBT62387702", "", "", "1.00", "2.50", "2.50", "0.00", "1",
             "0", "0", "0", "0", "PC", "0", "0", "180.0000", "350.0000", "320.0000", "10.0000", "0", "0",
             "<NULL>", "0"},
        }));

    // Types and brands get ids in the alphabetical order of their names, and each code equals its
    // id; the 3 types and 4 brands match the log's counts.
    EXPECT_EQ(db.rows("TIPOPRODUTO", {"TP_ID", "TP_CODTIPO", "TP_DESCRICAO", "TP_USOOS"}, "TP_ID"),
              (Rows{{"1", "1", "Liquidificador", "1"}, {"2", "2", "Micro-ondas", "1"}, {"3", "3", "Televisor", "1"}}));
    EXPECT_EQ(db.rows("MARCAS", {"MA_ID", "MA_CODMARCA", "MA_NOME", "MA_USOOS"}, "MA_ID"),
              (Rows{{"1", "1", "Britânia", "1"},
                    {"2", "2", "DeLonghi", "1"},
                    {"3", "3", "LG", "1"},
                    {"4", "4", "Philco", "1"}}));

    // 1003 (no client code) and 1004 (client 99) are not copied.
    EXPECT_EQ(
        db.rows("ORDEMSERVICO", kOrderColumns, "OS_ID"),
        (Rows{
            // Entered at 09:15: the date without its time; Philco 4, Televisor 3.
            {"1", "1", "<NULL>", "1", "0", "0", "1001", "55123", "2012-02-01", "2012-02-10", "3", "4", "PH32M4",
             "<NULL>", "PH32A1B2C3", "Bom estado, sem riscos", "2012-02-08", "Controle remoto",
             "Liga mas não tem imagem", "Prateleira 1", "85,5", "120", "205,5",
             "Cliente pediu orçamento antes do conserto.", "Troca do capacitor da fonte",
             "Substituído capacitor C812 (1000uF 35V)", "Capacitor estufado na fonte", "1", "1", "1", "0", "<NULL>",
             "<NULL>", "1", "0", "0", "1", "0", "0"},
            // "Televisor." and "L.G." found through their keys; no parts amount: zero.
            {"2", "2", "<NULL>", "1", "1", "0", "1002", "<NULL>", "2012-03-05", "<NULL>", "3", "3", "32LB550B",
             "<NULL>", "LG32X998877", "Tela trincada", "1899-12-30", "Sem acessórios", "Sem imagem, com som",
             "Prateleira 3", "0,00", "60", "60", "Aguardando peça.\r\nCliente disse: \"pode trocar\"", "", "", "",
             "0", "0", "1", "1", "<NULL>", "<NULL>", "0", "0", "0", "0", "0", "0"},
            // No entry or contact date: each its own "no date", not the leaving date.
            {"3", "3", "<NULL>", "1", "0", "0", "1005", "<NULL>", "1899-12-30", "2012-04-02", "2", "2", "EMW20",
             "<NULL>", "", "", "1899-12-30", "", "Faísca ao ligar", "", "180", "80", "260", "",
             "Troca do magnetron", "", "", "0", "1", "0", "0", "<NULL>", "<NULL>", "1", "0", "0", "1", "0", "0"},
            // "liquidificador" in lower case matches no type.
            {"4", "4", "<NULL>", "1", "1", "0", "1006", "<NULL>", "2012-04-10", "<NULL>", "<NULL>", "1", "BLQ1200",
             "<NULL>", "", "Bom estado", "2012-04-12", "Jarra e tampa", "Não liga", "Prateleira 1", "28,5", "35",
             "63,5", "Não aprovou o orçamento; devolver montado.", "", "", "", "1", "0", "1", "0", "<NULL>",
             "<NULL>", "0", "1", "0", "0", "0", "0"},
        }));

    // One manual part plus four stock parts make the 5 parts the log reports as transferred.
    EXPECT_EQ(db.rows("PECASMANUAL",
                      {"PEM_IDOS", "PEM_DESCRICAO", "cast(PEM_QTD as numeric(9,2))", "PEM_VALCUSTO", "PEM_VALVENDA",
                       "PEM_VALDESC", "PEM_VALTOTAL"},
                      "PEM_ID"),
              (Rows{{"1", "Solda e fluxo", "1.00", "0.0000", "5.0000", "0.0000", "5.0000"}}));
    // The total is quantity times sale price: 2 × 1.2000 = 2.4000 and 1.50 × 28.5000 = 42.7500.
    // The third row, product 0, is the one part the log reports as saved without a product.
    EXPECT_EQ(db.rows("PECASESTOQUE",
                      {"PEE_IDOS", "PEE_IDPROD", "PEE_DESCRICAO", "cast(PEE_QTD as numeric(9,2))", "PEE_VALCUSTO",
                       "PEE_VALVENDA", "PEE_VALDESC", "PEE_VALTOTAL", "PEE_VALMINIMO", "PEE_CONTESTQ"},
                      "PEE_ID"),
              (Rows{
                  {"1", "1", "Capacitor eletrolítico 10uF 50V", "2.00", "0.3500", "1.2000", "0.0000", "2.4000",
                   "0.9000", "1"},
                  {"2", "2", "Fusível de vidro 5A", "1.00", "0.5000", "2.0000", "0.0000", "2.0000", "0.0000", "1"},
                  // No product: the part keeps its own description.
                  {"3", "0", "Magnetron 900W", "1.00", "95.0000", "180.0000", "0.0000", "180.0000", "160.0000", "1"},
                  {"4", "3", "Correia dentada lava-roupas", "1.50", "12.0000", "28.5000", "0.0000", "42.7500",
                   "25.0000", "0"},
              }));
}

// Money and quantities typed by the operator ("R$ 1.234,56", "1,5"): the
// amounts of the parts read as numbers; the orders keep the cleaned texts.
TEST_F(TinyWorkshop, MoneyTypedAsTextArrivesAsTheSameAmounts) {
    const auto target = newTarget();
    // A fresh target and its own source file, with money and quantities written as text.
    ASSERT_TRUE(migration().start(inputs(writeTiny(/*moneyAsText=*/true), target)))
        << (port.generalErrors.empty() ? "" : port.generalErrors[0]);
    // The log is the same as in the first test: text amounts change no counts.
    EXPECT_EQ(port.status, tinyWorkshopLog());
    EXPECT_TRUE(port.boxes.empty());

    TargetReader db = reader(target);
    // The order money columns are VARCHAR, so they keep the text as written: " 85,50" here against
    // "85,5" in the first test, while a zero parts amount is still "0,00" with no leading space.
    EXPECT_EQ(db.rows("ORDEMSERVICO", {"OS_VALESTOQUE", "OS_VALMAOOBRA", "OS_VALTOTAL"}, "OS_ID"),
              (Rows{{" 85,50", " 120,00", " 205,50"},
                    {"0,00", " 60,00", " 60,00"},
                    {" 180,00", " 80,00", " 260,00"},
                    {" 28,50", " 35,00", " 63,50"}}));
    // The same amounts as the first test's stock parts: the typed texts were read as numbers
    // before being written.
    EXPECT_EQ(db.rows("PECASESTOQUE",
                      {"cast(PEE_QTD as numeric(9,2))", "PEE_VALCUSTO", "PEE_VALVENDA", "PEE_VALTOTAL",
                       "PEE_VALMINIMO"},
                      "PEE_ID"),
              (Rows{{"2.00", "0.3500", "1.2000", "2.4000", "0.9000"},
                    {"1.00", "0.5000", "2.0000", "2.0000", "0.0000"},
                    {"1.00", "95.0000", "180.0000", "180.0000", "160.0000"},
                    {"1.50", "12.0000", "28.5000", "42.7500", "25.0000"}}));
}

}  // namespace
}  // namespace carrelo::test
