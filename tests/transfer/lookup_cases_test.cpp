// The lookups of the service orders (client, device type, brand) and of the
// applied parts (service order, product), case by case, each run both ways
// against a real target: row by row, where ZQryBusca finds it, and in
// batches, where a block of lookups ahead of the INSERTs does. Both must
// write what the case expects, and the same as each other.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/transfer/both_ways.h"

namespace carrelo::test {
namespace {

// What an order took from its lookup: its number, its client's code, its
// device type's description and its brand's name (or <NULL>).
const std::vector<std::string> kOrderLookups = {
    "cast(OS_CODORDEM as integer)", "(select cast(CLI_COD as integer) from CLIENTES where CLI_ID = OS_IDCLI)",
    "(select TP_DESCRICAO from TIPOPRODUTO where TP_ID = OS_IDTIPO)",
    "(select MA_NOME from MARCAS where MA_ID = OS_IDMARCA)"};

// What a part took: its table, its order's number (or "sem OS" for the key
// 0), its product's description (or "sem produto") and its own description.
const std::vector<std::string> kManualLookups = {
    "'PECASMANUAL'",
    "iif(PEM_IDOS = 0, 'sem OS', (select 'OS ' || cast(OS_CODORDEM as integer) from ORDEMSERVICO where OS_ID = "
    "PEM_IDOS))",
    "'-'", "PEM_DESCRICAO"};
const std::vector<std::string> kStockLookups = {
    "'PECASESTOQUE'",
    "iif(PEE_IDOS = 0, 'sem OS', (select 'OS ' || cast(OS_CODORDEM as integer) from ORDEMSERVICO where OS_ID = "
    "PEE_IDOS))",
    "iif(PEE_IDPROD = 0, 'sem produto', (select PRO_DESCRICAO from PRODUTOS where PRO_ID = PEE_IDPROD))",
    "PEE_DESCRICAO"};

// Client 1, the device type "TV", the brand "Philco" and the product
// "Fusível", which the cases look up or miss.
SourceFixture workshop() {
    SourceFixture s;
    s.row("cliente", {{"codcliente", number(1)}, {"nomecliente", text("Ana")}});
    s.row("porcentecnico", {{"codtipo", number(1)}, {"tipo", text("TV")}});
    s.row("marcaproduto", {{"codmarca", number(1)}, {"marcaaparelho", text("Philco")}});
    s.row("produto", {{"codpeca", text("A")}, {"descricao", text("Fusível")}});
    return s;
}

SourceFixture& order(SourceFixture& s, Value client, std::int64_t number, const char* type, const char* brand) {
    return s.row("ordemservico", {{"codcliente", std::move(client)},
                                  {"codos", Value(number)},
                                  {"tipo", text(type)},
                                  {"marca", text(brand)}});
}

SourceFixture& part(SourceFixture& s, Value order, const char* code, const char* description) {
    return s.row("pecasaplicadas",
                 {{"codos", std::move(order)}, {"codpeca", text(code)}, {"descricao", text(description)}});
}

struct LookupCase {
    const char* name;
    std::function<SourceFixture()> source;
    Rows orders;  // kOrderLookups of every order, in the order written
    Rows parts;   // kManualLookups of the manual parts, then kStockLookups of the stock parts
    int ordersLeftOut = 0;  // orders whose client is not in the target
    int partsFailed = 0;    // parts whose order number is no number (each with its box)
    // Parts written without their order ("sem OS") or product ("sem produto"):
    // counted, in the closing lines and the summary, and listed in the report.
    int withoutOrder = 0, withoutProduct = 0;
};

const std::vector<LookupCase>& lookupCases() {
    static const std::vector<LookupCase> cases = {
        {"client missing",
         [] {
             SourceFixture s = workshop();
             order(s, number(9), 1, "TV", "Philco");
             return s;
         },
         {},
         {},
         1},
        {"device type missing",
         [] {
             SourceFixture s = workshop();
             order(s, number(1), 1, "Forno", "Philco");
             return s;
         },
         {{"1", "1", "<NULL>", "Philco"}},
         {}},
        {"brand missing",
         [] {
             SourceFixture s = workshop();
             order(s, number(1), 1, "TV", "Gradiente");
             return s;
         },
         {{"1", "1", "TV", "<NULL>"}},
         {}},
        // The product is looked up with the order: without the order, a part
        // finds no product either.
        {"order missing",
         [] {
             SourceFixture s = workshop();
             part(s, number(99), "0000", "Solda");
             part(s, number(99), "A", "Fusível");
             return s;
         },
         {},
         {{"PECASMANUAL", "sem OS", "-", "Solda"}, {"PECASESTOQUE", "sem OS", "sem produto", "Fusível"}},
         0,
         0,
         2,
         1},
        {"product missing",
         [] {
             SourceFixture s = workshop();
             order(s, number(1), 1, "TV", "Philco");
             part(s, number(1), "7788", "Magnetron 900W");
             return s;
         },
         {{"1", "1", "TV", "Philco"}},
         {{"PECASESTOQUE", "OS 1", "sem produto", "Magnetron 900W"}},
         0,
         0,
         0,
         1},
        // The key (the text without its punctuation) matches one row and the
        // text as stored another: the key's match wins.
        {"a match by key against a match by stored text",
         [] {
             SourceFixture s = workshop();
             s.row("porcentecnico", {{"codtipo", number(2)}, {"tipo", text("Som 3.1")}})
                 .row("porcentecnico", {{"codtipo", number(3)}, {"tipo", text("Som 31")}});
             s.row("marcaproduto", {{"codmarca", number(2)}, {"marcaaparelho", text("L.G.")}})
                 .row("marcaproduto", {{"codmarca", number(3)}, {"marcaaparelho", text("LG")}});
             s.row("produto", {{"codpeca", text("B")}, {"descricao", text("Bateria 3.7V")}})
                 .row("produto", {{"codpeca", text("C")}, {"descricao", text("Bateria 37V")}});
             order(s, number(1), 1, "Som 3.1", "L.G.");
             part(s, number(1), "B", "Bateria 3.7V");
             return s;
         },
         {{"1", "1", "Som 31", "LG"}},
         {{"PECASESTOQUE", "OS 1", "Bateria 37V", "Bateria 37V"}}},
        // Only the text as stored matches: it is found all the same.
        {"a match by stored text alone",
         [] {
             SourceFixture s = workshop();
             s.row("porcentecnico", {{"codtipo", number(2)}, {"tipo", text("Som 3.1")}});
             s.row("marcaproduto", {{"codmarca", number(2)}, {"marcaaparelho", text("L.G.")}});
             s.row("produto", {{"codpeca", text("B")}, {"descricao", text("Bateria 3.7V")}});
             order(s, number(1), 1, "Som 3.1", "L.G.");
             part(s, number(1), "B", "Bateria 3.7V");
             return s;
         },
         {{"1", "1", "Som 3.1", "L.G."}},
         {{"PECASESTOQUE", "OS 1", "Bateria 3.7V", "Bateria 3.7V"}}},
        // Two clients with one code, two brands and two products with one
        // name, two orders with one number: one row is taken, none doubled.
        {"duplicate matches",
         [] {
             SourceFixture s = workshop();
             s.row("cliente", {{"codcliente", number(1)}, {"nomecliente", text("Ana de novo")}});
             s.row("marcaproduto", {{"codmarca", number(2)}, {"marcaaparelho", text("Philco")}});
             s.row("produto", {{"codpeca", text("B")}, {"descricao", text("Fusível")}});
             order(s, number(1), 1, "TV", "Philco");
             order(s, number(1), 1, "TV", "Philco");
             part(s, number(1), "A", "Fusível");
             return s;
         },
         {{"1", "1", "TV", "Philco"}, {"1", "1", "TV", "Philco"}},
         {{"PECASESTOQUE", "OS 1", "Fusível", "Fusível"}}},
        // Blanks after a text do not count in the target's comparison; blanks
        // before it do.
        {"pad spaces",
         [] {
             SourceFixture s = workshop();
             order(s, number(1), 1, "TV  ", "Philco ");
             order(s, number(1), 2, " TV", " Philco");
             part(s, number(1), "A", "Fusível   ");
             part(s, number(2), "A", " Fusível");
             return s;
         },
         {{"1", "1", "TV", "Philco"}, {"2", "1", "<NULL>", "<NULL>"}},
         {{"PECASESTOQUE", "OS 1", "Fusível", "Fusível"}, {"PECASESTOQUE", "OS 2", "sem produto", " Fusível"}},
         0,
         0,
         0,
         1},
        // Client codes and order numbers typed into text columns are read as
        // the target reads them; one that is no number fails its part.
        {"codes held as text",
         [] {
             SourceFixture s = workshop();
             s.retype("ordemservico", "codcliente", testkit::ColumnType::Text, 10);
             s.retype("pecasaplicadas", "codos", testkit::ColumnType::Text, 10);
             order(s, text(" 1 "), 1, "TV", "Philco");
             order(s, text("1.0"), 2, "TV", "Philco");
             part(s, text("1"), "0000", "Solda");
             part(s, text(" 2"), "A", "Fusível");
             part(s, text("2a"), "A", "Fusível");
             return s;
         },
         {{"1", "1", "TV", "Philco"}, {"2", "1", "TV", "Philco"}},
         {{"PECASMANUAL", "OS 1", "-", "Solda"}, {"PECASESTOQUE", "OS 2", "Fusível", "Fusível"}},
         0,
         1},
    };
    return cases;
}

TableSummary summaryOf(const RunResult& run, const std::string& table) {
    for (const TableSummary& t : run.summary)
        if (t.table == table) return t;
    ADD_FAILURE() << "the run did not reach " << table;
    return {};
}

class LookupCases : public BothWays {
protected:
    Rows parts(TargetReader& db) {
        Rows all = db.rows("PECASMANUAL", kManualLookups, "PEM_ID");
        for (auto& row : db.rows("PECASESTOQUE", kStockLookups, "PEE_ID")) all.push_back(row);
        return all;
    }
};

TEST_F(LookupCases, RowByRowAndInBatchesEachCaseFindsWhatItShould) {
    for (const LookupCase& c : lookupCases()) {
        SCOPED_TRACE(c.name);
        const auto source = write(c.source(), std::string(c.name) + ".mdb");
        const RunResult rowByRow = runWith(source, 1);
        const RunResult batched = runWith(source, 4);
        expectSame(batched, rowByRow);
        EXPECT_TRUE(rowByRow.errors.empty()) << rowByRow.errors.front();
        for (const RunResult* run : {&rowByRow, &batched}) {
            SCOPED_TRACE(run == &rowByRow ? "row by row" : "in batches");
            TargetReader db = reader(run->target);
            EXPECT_EQ(db.rows("ORDEMSERVICO", kOrderLookups, "OS_ID"), c.orders);
            EXPECT_EQ(parts(db), c.parts);
            EXPECT_EQ(summaryOf(*run, "ordemservico").skipped, c.ordersLeftOut);
            EXPECT_EQ(summaryOf(*run, "pecasaplicadas").failed, c.partsFailed);
            EXPECT_EQ(static_cast<int>(run->boxes.size()), c.partsFailed);
            const TableSummary parts = summaryOf(*run, "pecasaplicadas");
            EXPECT_EQ(parts.withoutOrder, c.withoutOrder);
            EXPECT_EQ(parts.withoutProduct, c.withoutProduct);
            const std::vector<std::string> closing(run->status.end() - 3, run->status.end() - 1);
            EXPECT_EQ(closing, (std::vector<std::string>{
                                   "Destas, " + std::to_string(c.withoutOrder) + " gravadas sem ordem de serviço.",
                                   "Destas, " + std::to_string(c.withoutProduct) + " gravadas sem produto."}));
            // Each such part is listed, under what it went in without.
            auto listed = [&](const std::string& heading) {
                const auto at = run->reportPage.find("<h3>" + heading);
                if (at == std::string::npos) return 0;
                const auto end = run->reportPage.find(")</h3>", at);
                const auto open = run->reportPage.rfind('(', end);
                return std::stoi(run->reportPage.substr(open + 1, end - open - 1));
            };
            const int bothMissing = listed("Gravada sem ordem de serviço e sem produto");
            EXPECT_EQ(listed("Gravada sem ordem de serviço:") + bothMissing, c.withoutOrder);
            EXPECT_EQ(listed("Gravada sem produto") + bothMissing, c.withoutProduct);
        }
    }
}

}  // namespace
}  // namespace carrelo::test
