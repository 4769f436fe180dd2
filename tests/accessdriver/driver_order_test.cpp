// ORDER BY as Access orders: NULLs first, numbers by value, dates by time,
// No before Yes, texts without regard to case with accents after their base
// letter, ties in storage order; and every SELECT of the transfers.
#include <gtest/gtest.h>

#include "tests/accessdriver/fixtures.h"
#include "tests/accessdriver/odbc_session.h"

namespace carrelo::accessdriver::test {
namespace {

using testkit::ColumnType;
using testkit::DateTime;
using testkit::Value;

// One column of a result, NULL shown as "<NULL>".
std::vector<std::string> column(const Rows& rows, std::size_t index) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row.at(index).value_or("<NULL>"));
    return out;
}

class DriverOrder : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder();
        testkit::Table t{"ordem",
                         {{"id", ColumnType::LongInteger, 0},
                          {"nome", ColumnType::Text, 30},
                          {"valor", ColumnType::Currency, 0},
                          {"medida", ColumnType::Double, 0},
                          {"quando", ColumnType::DateTime, 0},
                          {"ativo", ColumnType::YesNo, 0},
                          {"nota", ColumnType::Memo, 0}},
                         {}};
        auto row = [&](std::int64_t id, Value nome, Value valor, Value medida, Value quando, bool ativo) {
            t.rows.push_back({id, nome, valor, medida, quando, ativo, nome});
        };
        Value null{};
        using C = testkit::Currency;
        row(1, std::string("banana"), C{25000}, 2.5, DateTime{2010, 1, 1, 12, 0, 0}, true);
        row(2, std::string("Banana"), C{-10000}, -1.0, DateTime{1899, 12, 29, 6, 0, 0}, false);
        row(3, null, null, null, null, true);
        row(4, std::string("abacaxi"), C{25000}, 1e-9, DateTime{1899, 12, 29, 0, 0, 0}, false);
        row(5, std::string("Ábaco"), C{1}, 100.0, DateTime{2010, 1, 1, 11, 59, 59}, true);
        row(6, std::string(""), C{0}, 0.0, DateTime{1899, 12, 30, 0, 0, 0}, false);
        row(7, std::string("maçã"), C{9999999999LL}, -1e9, DateTime{1600, 2, 29, 0, 0, 0}, true);
        row(8, std::string("maca"), C{-9999999999LL}, 2.5, DateTime{9999, 12, 31, 23, 59, 59}, false);
        row(9, std::string("BANANA"), C{25000}, null, DateTime{2010, 1, 1, 12, 0, 0}, true);
        file_ = new std::filesystem::path(writeDatabase(*folder_, "order.mdb", {t}));
    }
    static void TearDownTestSuite() {
        delete file_;
        delete folder_;
    }
    void SetUp() override { session_.connect(OdbcSession::connectionString(file_->string())); }
    std::vector<std::string> ids(const std::string& orderBy) {
        return column(session_.query("select id from ordem order by " + orderBy), 0);
    }

    static TempFolder* folder_;
    static std::filesystem::path* file_;
    OdbcSession session_;
};

TempFolder* DriverOrder::folder_ = nullptr;
std::filesystem::path* DriverOrder::file_ = nullptr;

TEST_F(DriverOrder, OrdersLikeAccess) {
    struct Case {
        const char* orderBy;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        // Case does not count (ties keep storage order), accents follow their base letter.
        {"nome", {"3", "6", "4", "5", "1", "2", "9", "8", "7"}},
        {"nome desc", {"7", "8", "1", "2", "9", "5", "4", "6", "3"}},
        {"nota", {"3", "6", "4", "5", "1", "2", "9", "8", "7"}},
        {"valor", {"3", "8", "2", "6", "5", "1", "4", "9", "7"}},
        {"medida", {"3", "9", "7", "2", "6", "4", "1", "8", "5"}},
        // 06:00 on 29 December 1899 is later than its midnight, though its day count is smaller.
        {"quando", {"3", "7", "4", "2", "6", "5", "1", "9", "8"}},
        {"ativo", {"2", "4", "6", "8", "1", "3", "5", "7", "9"}},
        {"ativo desc, nome", {"3", "5", "1", "9", "7", "6", "4", "2", "8"}},
        {"valor desc, id desc", {"7", "9", "4", "1", "5", "6", "2", "8", "3"}},
        {"[ID] DESC", {"9", "8", "7", "6", "5", "4", "3", "2", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orderBy);
        EXPECT_EQ(ids(c.orderBy), c.ids);
    }
    // Without ORDER BY, storage order.
    EXPECT_EQ(column(session_.query("select id from ordem"), 0),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
}

TEST_F(DriverOrder, OrdersByAColumnItDoesNotReturn) {
    Rows rows = session_.query("select nome from ordem order by id desc");
    EXPECT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[0].size(), 1u);
    EXPECT_EQ(rows[0][0], Cell("BANANA"));
}

// Every SELECT of the transfers, exactly as the program sends it, on tables
// with the program's columns.
class TransferSelects : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = writeDatabase(folder_, "tarove.mdb", transferTables());
        session_.connect(OdbcSession::connectionString(file_.string()));
    }
    TempFolder folder_;
    std::filesystem::path file_;
    OdbcSession session_;
};

TEST_F(TransferSelects, EachRunsAndReturnsItsRowsInAccessOrder) {
    struct Expected {
        std::size_t keyColumn;  // a column that shows the order
        std::vector<std::string> keys;
    };
    const std::map<std::string, Expected> expected = {
        {"cliente", {1, {"Sem código", "Negativo", "Ana", "Ana Dois", "Carla", "Último"}}},
        {"produto", {0, {"<NULL>", "", "0000", "10", "9", "ABC", "abc", "Ábc", "abd", "S/COd"}}},
        {"porcentecnico",
         {1, {"<NULL>", "áudio", "epoca", "ÉPOCA", "radio", "Rádio", "Televisao", "televisão", "Televisor", "TV",
              "Zumbido"}}},
        {"marcaproduto",
         {1, {"<NULL>", "Brastemp", "CCE", "Elgin", "Élgin", "Gradiente", "LG", "lg", "Lg", "Philco", "Semp Toshiba",
              "Sony", "SONY"}}},
        {"ordemservico", {6, {"sem número", "menos um", "três a", "três b", "sete", "doze"}}},
        {"pecasaplicadas", {3, {"sem ordem", "estoque um", "estoque dois", "manual cinco", "cinco sem código"}}},
    };
    for (const TransferSelect& select : transferSelects()) {
        SCOPED_TRACE(select.table);
        Rows rows = session_.query(select.sql);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0].size(), select.columns);
        const Expected& e = expected.at(select.table);
        EXPECT_EQ(column(rows, e.keyColumn), e.keys);
    }
}

// The engine counts each table before it reads it ("select count(*) from"
// the table of its SELECT): the count comes back as a long integer in one row.
TEST_F(TransferSelects, EachTableIsCountedByTheCountOfItsSelect) {
    for (const TransferSelect& select : transferSelects()) {
        SCOPED_TRACE(select.table);
        const Rows count = session_.query("select count(*) from " + select.table);
        ASSERT_EQ(count.size(), 1u);
        EXPECT_EQ(count[0], (std::vector<Cell>{std::to_string(session_.query(select.sql).size())}));
    }
    const std::vector<ColumnInfo> columns = session_.describe("select count(*) from cliente");
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_EQ(columns[0].name, "Expr1000");
    EXPECT_EQ(columns[0].sqlType, 4);  // SQL_INTEGER
}

// As Jet, the count of a whole table is the one its definition keeps, without
// reading the rows: in a file that was closed without bringing it up to date
// it differs from the rows a SELECT returns.
TEST(DriverCount, TheCountOfAWholeTableIsTheOneItsDefinitionKeeps) {
    TempFolder folder;
    testkit::Table stale{"marcaproduto", {{"codmarca", ColumnType::LongInteger}}, {}};
    for (std::int64_t i = 1; i <= 5; ++i) stale.rows.push_back({i});
    stale.storedRowCount = 3;
    const auto file = writeDatabase(folder, "stale.mdb", {stale});
    OdbcSession session;
    session.connect(OdbcSession::connectionString(file.string()));
    EXPECT_EQ(session.query("select count(*) from marcaproduto"), (Rows{{Cell("3")}}));
    EXPECT_EQ(session.query("select codmarca from marcaproduto").size(), 5u);
}

TEST_F(TransferSelects, ColumnsAreNamedAsTheSelectWritesThem) {
    std::vector<ColumnInfo> columns = session_.describe(transferSelects()[5].sql);
    ASSERT_EQ(columns.size(), 10u);
    EXPECT_EQ(columns[0].name, "codos");
    EXPECT_EQ(columns[6].name, "valortotal");
    EXPECT_EQ(columns[9].name, "baixaestoque");
}

}  // namespace
}  // namespace carrelo::accessdriver::test
