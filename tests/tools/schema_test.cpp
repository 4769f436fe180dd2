// The tables the creation tool makes take exactly what the transfers send:
// every column with the kind of parameter its transfer sets, or NULL, and a
// key assigned on insert.
#include <gtest/gtest.h>

#include "db/target_connection.h"
#include "db/target_statement.h"
#include "tests/support/target_database.h"

namespace carrelo {
namespace {

// Whole: a float parameter that always holds a whole number (running codes,
// ids read back by the lookups, constants 0). Number: a float parameter that
// carries a source number, which may have a fraction.
enum class Kind { Text, Whole, Number, SmallInt, Date, Currency, Null };

// One column of a table, with the kind of parameter the test binds to it.
struct Column {
    const char* name;
    Kind kind;
};

// Describes a table, the key column it fills itself on insert, and the columns the insert sends.
// The key is never in the insert list; it is only read back.
struct TableCase {
    const char* table;
    const char* key;
    std::vector<Column> columns;
};

// Built once on the first call and kept for the whole run. Columns not listed are never named by
// the test's insert.
const std::vector<TableCase>& tableCases() {
    using K = Kind;
    static const std::vector<TableCase> cases = {
        {"CLIENTES",
         "CLI_ID",
         {{"CLI_COD", K::Number},
          {"CLI_NOME", K::Text},
          {"CLI_DTCAD", K::Date},
          {"CLI_END", K::Text},
          {"CLI_CEP", K::Text},
          {"CLI_NCASA", K::Text},
          {"CLI_COMPLEMENTO", K::Text},
          {"CLI_BAIRRO", K::Text},
          {"CLI_CIDADE", K::Text},
          {"CLI_UF", K::Text},
          {"CLI_TEL1", K::Text},
          {"CLI_TEL2", K::Text},
          {"CLI_TEL3", K::Text},
          {"CLI_EMAIL", K::Text},
          {"CLI_SITE", K::Text}}},
        {"PRODUTOS", "PRO_ID", {{"PRO_CODPROD", K::Whole},      {"PRO_CODEAN13", K::Text},
                                {"PRO_CODNCM", K::Number},      {"PRO_DTENTRADA", K::Date},
                                {"PRO_DTALTERADA", K::Date},    {"PRO_DTVENDA", K::Null},
                                {"PRO_DESCRICAO", K::Text},     {"PRO_EQUIVALENTE", K::Text},
                                {"PRO_LOCALEST", K::Text},      {"PRO_LOCALVEND", K::Text},
                                {"PRO_QTDLOTE", K::Number},     {"PRO_QTDMAX", K::Number},
                                {"PRO_QTDEST", K::Number},      {"PRO_QTDMIN", K::Number},
                                {"PRO_ESTOQUE", K::SmallInt},   {"PRO_IDFABRICANTE", K::Whole},
                                {"PRO_IDFORNECEDOR", K::Whole}, {"PRO_IDMARCA", K::Whole},
                                {"PRO_IDCOR", K::Whole},        {"PRO_UN", K::Text},
                                {"PRO_IDGRUPO", K::Whole},      {"PRO_IDSUBGRUPO", K::Whole},
                                {"PRO_VALCUSTO", K::Currency},  {"PRO_VALVENDA", K::Currency},
                                {"PRO_VALMINIMO", K::Currency}, {"PRO_VALDESCONTO", K::Currency},
                                {"PRO_IDFISCAL", K::Whole},     {"PRO_IDTRIBUTO", K::Whole},
                                {"PRO_FOTO", K::Null},          {"PRO_PROEXCLUIDO", K::SmallInt}}},
        {"TIPOPRODUTO",
         "TP_ID",
         {{"TP_CODTIPO", K::Whole}, {"TP_DESCRICAO", K::Text}, {"TP_USOOS", K::SmallInt}}},
        {"MARCAS",
         "MA_ID",
         {{"MA_CODMARCA", K::Whole}, {"MA_NOME", K::Text}, {"MA_USOOS", K::SmallInt}}},
        {"ORDEMSERVICO", "OS_ID", {{"OS_IDCLI", K::Whole},
                                   {"OS_IDTEC", K::Null},
                                   {"OS_CONSERTO", K::SmallInt},
                                   {"OS_GARANTIA", K::SmallInt},
                                   {"OS_FABRICA", K::SmallInt},
                                   {"OS_CODORDEM", K::Number},
                                   {"OS_CODFABRICA", K::Number},
                                   {"OS_DTENTRADA", K::Date},
                                   {"OS_DTSAIDA", K::Date},
                                   {"OS_IDTIPO", K::Whole},
                                   {"OS_IDMARCA", K::Whole},
                                   {"OS_MODELO", K::Text},
                                   {"OS_IDCOR", K::Null},
                                   {"OS_NSERIE", K::Text},
                                   {"OS_APARENCIA", K::Text},
                                   {"OS_DTCONTATO", K::Date},
                                   {"OS_ACESSORIO", K::Text},
                                   {"OS_DEFEITO", K::Text},
                                   {"OS_LOCAL", K::Text},
                                   {"OS_VALESTOQUE", K::Text},
                                   {"OS_VALMAOOBRA", K::Text},
                                   {"OS_VALTOTAL", K::Text},
                                   {"OS_OBS", K::Text},
                                   {"OS_SERVICOEXECUTADO", K::Text},
                                   {"OS_SERVICOREAL", K::Text},
                                   {"OS_DEFCONSTATADO", K::Text},
                                   {"OS_INDECISO", K::SmallInt},
                                   {"OS_CONSERTADO", K::SmallInt},
                                   {"OS_ORCAMENTO", K::SmallInt},
                                   {"OS_AGUARDAPECA", K::SmallInt},
                                   {"OS_SEMPECA", K::Null},
                                   {"OS_SEMDEFEITO", K::Null},
                                   {"OS_APROVADO", K::SmallInt},
                                   {"OS_RECUSADO", K::SmallInt},
                                   {"OS_DEVOLVER", K::SmallInt},
                                   {"OS_SAIDAOFICINA", K::SmallInt},
                                   {"OS_OSEXCLUIDA", K::SmallInt},
                                   {"OS_BLOQUEADA", K::SmallInt}}},
        {"PECASMANUAL",
         "PEM_ID",
         {{"PEM_IDOS", K::Whole},
          {"PEM_DESCRICAO", K::Text},
          {"PEM_QTD", K::Number},
          {"PEM_VALCUSTO", K::Currency},
          {"PEM_VALVENDA", K::Currency},
          {"PEM_VALDESC", K::Currency},
          {"PEM_VALTOTAL", K::Currency}}},
        {"PECASESTOQUE",
         "PEE_ID",
         {{"PEE_IDOS", K::Whole},
          {"PEE_IDPROD", K::Whole},
          {"PEE_DESCRICAO", K::Text},
          {"PEE_QTD", K::Number},
          {"PEE_VALCUSTO", K::Currency},
          {"PEE_VALVENDA", K::Currency},
          {"PEE_VALDESC", K::Currency},
          {"PEE_VALTOTAL", K::Currency},
          {"PEE_VALMINIMO", K::Currency},
          {"PEE_CONTESTQ", K::SmallInt}}},
    };
    // Returned by reference to the static, so callers never copy the list.
    return cases;
}

// The longest text an Access text column holds, in characters of two bytes.
std::string longestText() {
    std::string text;
    // Appends 255 copies of a two-byte sequence, for 510 bytes in all. A column limited to 255
    // bytes rather than 255 characters would reject or cut it.
    for (int i = 0; i < 255; ++i) text += "\xC3\xA7";
    return text;
}

// This is the largest signed 32-bit integer, so a Whole column must hold the full 32-bit range
// exactly.
constexpr double kWhole = 2147483647;
// The fraction .125 is one eighth and exact in binary floating point. The read-back can therefore
// use EXPECT_EQ with no tolerance, and a column that drops fractions fails.
constexpr double kNumber = 85171231.125;
constexpr std::int16_t kSmall = 1;
// A day count passed as an integer; it is read back and compared as a number.
constexpr std::int32_t kDay = 40537;
// An eighteen-digit value that fits in a 64-bit integer. A currency column must store it without
// overflow or loss.
constexpr std::int64_t kMoney = 999999999999999999LL;

TEST(TargetSchema, EveryTableTakesWhatItsTransferSendsAndAssignsItsKey) {
    // Owns a database that lives only for this test; target() supplies its connection parameters.
    test::TemporaryTargetDatabase db;
    TargetConnection connection;
    connection.parameters = db.target();
    connection.connect();
    auto settings = RegionalSettings::brazilian();
    // One command and one query serve every table, cleared before each new statement.
    TargetCommand insert(connection, settings);
    TargetQuery query(connection, settings);
    const std::string text = longestText();

    for (const auto& t : tableCases()) {
        std::string names, values;
        for (const auto& c : t.columns) {
            // Builds the column list and the matching named parameters. For TIPOPRODUTO, names
            // becomes TP_CODTIPO, TP_DESCRICAO, TP_USOOS and values becomes :TP_CODTIPO,
            // :TP_DESCRICAO, :TP_USOOS.
            names += std::string(names.empty() ? "" : ", ") + c.name;
            values += std::string(values.empty() ? ":" : ", :") + c.name;
        }
        // A row with every parameter set, then one with every parameter left unset.
        for (int row = 0; row < 2; ++row) {
            // The statement is rebuilt for every row. Because the second row is expected back all
            // NULL, clearing must drop the values bound for the first row.
            insert.clearSql();
            insert.addLine(std::string("Insert into ") + t.table + " (" + names + ")");
            insert.addLine("Values (" + values + ")");
            for (const auto& c : t.columns) {
                // Row 1 binds nothing, so every column of every kind must accept NULL.
                if (row == 1) continue;
                switch (c.kind) {
                    case Kind::Text:
                        insert.setText(c.name, text);
                        break;
                    case Kind::Whole:
                        insert.setFloat(c.name, kWhole);
                        break;
                    case Kind::Number:
                        insert.setFloat(c.name, kNumber);
                        break;
                    case Kind::SmallInt:
                        insert.setSmallInt(c.name, kSmall);
                        break;
                    case Kind::Date:
                        insert.setDate(c.name, kDay);
                        break;
                    case Kind::Currency:
                        insert.setCurrency(c.name, kMoney);
                        break;
                    case Kind::Null:
                        // Null columns stay unbound even in row 0, matching transfers that never
                        // send a value for them.
                        break;
                }
            }
            // The table name and row number identify a failed insert. ASSERT stops the test before
            // any reads run against rows that were never stored.
            ASSERT_NO_THROW(insert.execute()) << t.table << " row " << row;
            // Each row is committed on its own, so a failure in a later row leaves the earlier
            // rows stored.
            connection.commit();
        }

        query.clearSql();
        // For CLIENTES this reads select CLI_ID, CLI_COD, CLI_NOME, and so on, from CLIENTES where
        // CLI_ID = :KEY.
        query.addLine(std::string("select ") + t.key + ", " + names + " from " + t.table +
                      " where " + t.key + " = :KEY");
        // The first insert into each table must receive key 1 and the second key 2; any other
        // numbering fails the lookup below.
        for (int key = 1; key <= 2; ++key) {
            // The key is bound as a float, the same way whole numbers are bound on insert.
            query.setFloat("KEY", key);
            query.open();
            ASSERT_FALSE(query.empty()) << t.table << " has no row with key " << key;
            for (const auto& c : t.columns) {
                auto f = query.field(c.name);
                // Every failure below is labelled with the table, column and row.
                SCOPED_TRACE(std::string(t.table) + "." + c.name + " row " + std::to_string(key));
                // Row 2 was inserted with nothing bound, and Null columns are never bound, so both
                // must read back as NULL.
                if (key == 2 || c.kind == Kind::Null) {
                    EXPECT_TRUE(f.null);
                    continue;
                }
                // ASSERT rather than EXPECT, so no value of a NULL field is ever compared below.
                ASSERT_FALSE(f.null);
                switch (c.kind) {
                    case Kind::Text:
                        // Comparing the whole string catches truncation below 510 bytes and any
                        // change to the bytes made by character set conversion.
                        EXPECT_EQ(f.text, text);
                        break;
                    case Kind::Whole:
                        // Reading through asNumber lets a Whole column use any numeric type that
                        // holds 2147483647 exactly.
                        EXPECT_EQ(f.asNumber(), kWhole);
                        break;
                    case Kind::Number:
                        EXPECT_EQ(f.asNumber(), kNumber);
                        break;
                    case Kind::SmallInt:
                        // Small integers come back in the integer field.
                        EXPECT_EQ(f.integer, kSmall);
                        break;
                    case Kind::Date:
                        // The date must come back through asNumber as the same day count that was
                        // sent.
                        EXPECT_EQ(f.asNumber(), kDay);
                        break;
                    case Kind::Currency:
                        // The currency value must round-trip as exactly the 64-bit integer that
                        // was sent.
                        EXPECT_EQ(f.asCurrency(), kMoney);
                        break;
                    case Kind::Null:
                        break;
                }
            }
        }
    }
}

}  // namespace
}  // namespace carrelo
