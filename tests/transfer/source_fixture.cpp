/*
 * Builds an in-memory description of a small source database for the transfer tests, then writes
 * it out as an .mdb file. The constructor fills the tables from a fixed schema. Chainable methods
 * then edit that schema: they drop tables or columns, change column types, override the stored row
 * count and turn money columns into text. Each row is a vector indexed by column position, so rows
 * added before a column edit keep their old shape; edits should come first. The write method
 * passes the whole table list and a password option to the testkit writer.
 */
#include "tests/transfer/source_fixture.h"

#include <algorithm>
#include <stdexcept>

namespace carrelo::test {

namespace {

using testkit::Column;
using testkit::ColumnType;

// Only Text columns carry a length, 100 by default; every other helper stores 0.
Column txt(const char* name, int length = 100) { return Column{name, ColumnType::Text, length}; }
Column memo(const char* name) { return Column{name, ColumnType::Memo, 0}; }
Column lng(const char* name) { return Column{name, ColumnType::LongInteger, 0}; }
Column dbl(const char* name) { return Column{name, ColumnType::Double, 0}; }
Column cur(const char* name) { return Column{name, ColumnType::Currency, 0}; }
Column dat(const char* name) { return Column{name, ColumnType::DateTime, 0}; }
Column yes(const char* name) { return Column{name, ColumnType::YesNo, 0}; }

// The column order here fixes the index each value takes in a row. For example, in porcentecnico,
// codtipo is index 0 and tipo is index 1.
std::vector<testkit::Table> schema() {
    return {
        {"cliente",
         {lng("codcliente"), txt("nomecliente"), txt("endereco"), txt("numero", 10), txt("complemento"),
          txt("bairro"), txt("cep", 10), txt("cidade"), txt("estado", 2), txt("telefone", 20), txt("telfax", 20),
          txt("celular", 20), txt("cnpjcpf", 20), txt("rgie", 20), txt("email"), txt("siteblog"),
          dat("datacadastro"), lng("codcliaut")},
         {}},
        {"produto",
         {txt("codpeca", 20), txt("codean13", 13), txt("codncm", 12), txt("descricao"), txt("equivalente"),
          txt("armazenado"), dbl("quantidademinima"), dbl("quantidadeestoque"), dbl("quantidadeembalagem"),
          txt("unidade", 5), cur("precocusto"), cur("precovenda"), cur("precominimo"), cur("valordesconto"),
          yes("excluidos")},
         {}},
        {"porcentecnico", {lng("codtipo"), txt("tipo", 50)}, {}},
        {"marcaproduto", {lng("codmarca"), txt("marcaaparelho", 50)}, {}},
        {"ordemservico",
         {lng("codcliente"),    txt("nomecliente"),  lng("codos"),        lng("codfabrica"),
          txt("tipo", 50),      txt("marca", 50),    txt("modelo"),       txt("numeroserie"),
          txt("certificado"),   txt("notafiscal"),   dat("datanota"),     txt("revendedor"),
          txt("estadoaparelho"), txt("acessorio"),   memo("sintoma"),     txt("armazenado"),
          dat("dataentrada"),   dat("datasaida"),    txt("fabrica"),      memo("servicoexecutado"),
          yes("consertado"),    yes("orcamento"),    yes("aguardapeca"),  yes("devolver"),
          yes("aprovado"),      yes("recusado"),     yes("saida"),        cur("valorpagar"),
          cur("maoobra"),       cur("valorpecas"),   yes("garantia"),     yes("contato"),
          dat("datacontato"),   memo("observacao"),  txt("corproduto"),   yes("excluidos"),
          memo("servicoreal"),  lng("codosaut"),     yes("ordembloqueada"), memo("defeitoreal")},
         {}},
        {"pecasaplicadas",
         {lng("codos"), txt("codpeca", 20), dbl("quantidade"), txt("descricao"), cur("valorcusto"),
          cur("valorvenda"), cur("valortotal"), cur("valordesconto"), cur("valorminimo"), yes("baixaestoque")},
         {}},
    };
}

// This is a linear, exact-match search that returns the first table with the name. An unknown name
// throws invalid_argument, including a table already removed by without.
testkit::Table& find(std::vector<testkit::Table>& tables, const std::string& name) {
    for (auto& t : tables) {
        if (t.name == name) return t;
    }
    throw std::invalid_argument("no table " + name);
}

}  // namespace

SourceFixture::SourceFixture() : tables(schema()) {}

SourceFixture& SourceFixture::row(const std::string& table,
                                  std::initializer_list<std::pair<std::string, Value>> values) {
    testkit::Table& t = find(tables, table);
    // The row is sized to the table's current column count, so any column the caller does not name
    // keeps Row's default value. If a column is named twice, the later value overwrites the
    // earlier one.
    testkit::Row r(t.columns.size());
    for (const auto& [column, value] : values) {
        const std::string& name = column;  // clang 14 cannot capture a structured binding
        auto it = std::find_if(t.columns.begin(), t.columns.end(), [&](const Column& c) { return c.name == name; });
        if (it == t.columns.end()) throw std::invalid_argument("no column " + table + "." + name);
        // The iterator distance gives the column's position. For example, cep in cliente is the
        // seventh column, so its value goes to index 6.
        r[static_cast<std::size_t>(it - t.columns.begin())] = value;
    }
    t.rows.push_back(std::move(r));
    return *this;
}

SourceFixture& SourceFixture::without(const std::string& table) {
    // Removing a table that is not there is silently ignored, unlike withoutColumn, which throws.
    std::erase_if(tables, [&](const testkit::Table& t) { return t.name == table; });
    return *this;
}

SourceFixture& SourceFixture::withoutColumn(const std::string& table, const std::string& column) {
    std::vector<Column>& columns = find(tables, table).columns;
    // erase_if returns how many columns it removed; zero means the name matched nothing, so this
    // throws.
    if (std::erase_if(columns, [&](const Column& c) { return c.name == column; }) == 0) {
        throw std::invalid_argument("no column " + table + "." + column);
    }
    return *this;
}

SourceFixture& SourceFixture::retype(const std::string& table, const std::string& column, ColumnType type,
                                     int length) {
    for (Column& c : find(tables, table).columns) {
        if (c.name == column) {
            c.type = type;
            // A length is kept only for Text; any other type stores 0, as the schema helpers do.
            c.length = type == ColumnType::Text ? length : 0;
            return *this;
        }
    }
    throw std::invalid_argument("no column " + table + "." + column);
}

// The count is stored as given, with no check against the number of rows the table holds.
SourceFixture& SourceFixture::storedRowCount(const std::string& table, std::uint32_t count) {
    find(tables, table).storedRowCount = count;
    return *this;
}

SourceFixture& SourceFixture::moneyAsText() {
    // In both tables, every Currency column becomes Text of length 30. So does any column named
    // quantidade, which only pecasaplicadas has, where it is a Double.
    for (const char* table : {"ordemservico", "pecasaplicadas"}) {
        for (Column& c : find(tables, table).columns) {
            if (c.type == ColumnType::Currency || c.name == "quantidade") {
                c.type = ColumnType::Text;
                c.length = 30;
            }
        }
    }
    return *this;
}

void SourceFixture::write(const std::filesystem::path& path) const {
    testkit::MdbOptions options;
    options.password = "KDX4630";
    testkit::writeMdb(path, tables, options);
}

SourceFixture unicodeTexts() {
    SourceFixture s;
    s.row("cliente", {{"codcliente", number(1)}, {"nomecliente", text(kUnicodeName)}, {"endereco", text(kUnicodeStreet)},
                      {"complemento", text(kUnicodeExtra)}, {"bairro", text(kUnicodeDistrict)}});
    s.row("cliente", {{"codcliente", number(2)}, {"nomecliente", text("Jos\xC3\xA9")}});
    s.row("marcaproduto", {{"codmarca", number(1)}, {"marcaaparelho", text(kUnicodeBrand)}});
    // The service order refers to client 1 only through codcliente; its nomecliente stays at the
    // default.
    s.row("ordemservico", {{"codcliente", number(1)}, {"codos", number(1)}, {"marca", text(kUnicodeBrand)}});
    return s;
}

SourceFixture clientsOnly(int count, const std::string& secondName) {
    SourceFixture s;
    for (int i = 1; i <= count; ++i) {
        // With count 4 and secondName "Recusado", client 2 is named Recusado and clients 1, 3 and
        // 4 are named Cliente. An empty secondName, or a count below 2, leaves every client named
        // Cliente.
        s.row("cliente", {{"codcliente", number(i)},
                          {"nomecliente", text(i == 2 && !secondName.empty() ? secondName : "Cliente")}});
    }
    return s;
}

}  // namespace carrelo::test
