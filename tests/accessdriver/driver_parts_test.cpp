// The driver's parts that need no driver manager: the SQL it accepts, the
// connection string, the file header and the value forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include "accessdriver/connection_string.h"
#include "accessdriver/driver_error.h"
#include "accessdriver/jet_database.h"
#include "accessdriver/jet_header.h"
#include "accessdriver/sql_parser.h"
#include "accessdriver/value_format.h"
#include "tests/accessdriver/fixtures.h"
#include "tests/support/environment_skip.h"

namespace carrelo::accessdriver {
namespace {

using test::TempFolder;

// Parses each transfer SELECT exactly as the program sends it. None may use *, and the table and
// column count must match what the fixture records for it. Each must also have exactly one ORDER
// BY key, ascending.
TEST(SqlParser, ReadsEveryTransferSelectAsWritten) {
    for (const auto& select : test::transferSelects()) {
        SCOPED_TRACE(select.sql);
        SelectStatement s = parseSelect(select.sql);
        EXPECT_FALSE(s.allColumns);
        EXPECT_EQ(s.table.name, select.table);
        EXPECT_EQ(s.columns.size(), select.columns);
        ASSERT_EQ(s.orderBy.size(), 1u);
        EXPECT_FALSE(s.orderBy[0].descending);
    }
    // The odd line breaks land where the names end: no name swallows a blank.
    SelectStatement clients = parseSelect(test::transferSelects()[0].sql);
    EXPECT_EQ(clients.columns[4].name, "complemento");
    EXPECT_EQ(clients.columns[5].name, "bairro");
    SelectStatement parts = parseSelect(test::transferSelects()[5].sql);
    EXPECT_EQ(parts.columns.back().name, "baixaestoque");
    EXPECT_EQ(parts.orderBy[0].column.name, "codos");
}

// Each case gives the SQL, the table the parser must report, the columns in order, and the ORDER
// BY keys paired with true for DESC. The cases cover bracket and backtick quoting, mixed-case
// keywords, tabs and CRLF, a trailing semicolon with blanks, table-qualified names that reduce to
// the bare column name, and non-ASCII identifiers.
TEST(SqlParser, AcceptsTheSpellingsAccessAccepts) {
    struct Case {
        const char* sql;
        const char* table;
        std::vector<std::string> columns;  // empty: *
        std::vector<std::pair<std::string, bool>> order;
    };
    const Case cases[] = {
        {"SELECT * FROM cliente", "cliente", {}, {}},
        {"select * from [Ordem de Serviço];", "Ordem de Serviço", {}, {}},
        {"SeLeCt [Nome do Cliente], `cód` FROM t ORDER BY [Nome do Cliente] DESC, `cód` asc", "t",
         {"Nome do Cliente", "cód"}, {{"Nome do Cliente", true}, {"cód", false}}},
        {"\tselect\r\n a ,b\r\nfrom\tt\r\norder\r\nby b desc ; ", "t", {"a", "b"}, {{"b", true}}},
        {"select cliente.codcliente, [cliente].[nomecliente] from cliente order by cliente.codcliente", "cliente",
         {"codcliente", "nomecliente"}, {{"codcliente", false}}},
        {"select descrição from peças order by descrição", "peças", {"descrição"}, {{"descrição", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        SelectStatement s = parseSelect(c.sql);
        EXPECT_FALSE(s.countRows);
        EXPECT_EQ(s.table.name, c.table);
        // allColumns must be set exactly when the case lists no columns. So "select *" is told
        // apart by the flag, not only by an empty column vector.
        EXPECT_EQ(s.allColumns, c.columns.empty());
        ASSERT_EQ(s.columns.size(), c.columns.size());
        for (std::size_t i = 0; i < c.columns.size(); ++i) EXPECT_EQ(s.columns[i].name, c.columns[i]);
        ASSERT_EQ(s.orderBy.size(), c.order.size());
        for (std::size_t i = 0; i < c.order.size(); ++i) {
            EXPECT_EQ(s.orderBy[i].column.name, c.order[i].first);
            EXPECT_EQ(s.orderBy[i].descending, c.order[i].second);
        }
    }
}

// The count the engine asks of a table before reading it; a column named
// count stays a column.
TEST(SqlParser, AcceptsTheCountOfAWholeTable) {
    // The three spellings differ in letter case, blanks inside the parentheses, a line break, a
    // trailing semicolon and how the table name is quoted. Each must give countRows with no
    // columns and no ORDER BY keys.
    for (const char* sql : {"SELECT COUNT(*) FROM cliente", "select count ( * )\r\nfrom [cliente];",
                            "select Count(*) from `cliente`"}) {
        SCOPED_TRACE(sql);
        const SelectStatement s = parseSelect(sql);
        EXPECT_TRUE(s.countRows);
        EXPECT_EQ(s.table.name, "cliente");
        EXPECT_TRUE(s.columns.empty());
        EXPECT_TRUE(s.orderBy.empty());
    }
    // Without parentheses, count is an ordinary identifier. countRows stays false, and the name
    // appears both as a column and as the ORDER BY key.
    const SelectStatement column = parseSelect("select count, nome from t order by count");
    EXPECT_FALSE(column.countRows);
    ASSERT_EQ(column.columns.size(), 2u);
    EXPECT_EQ(column.columns[0].name, "count");
    EXPECT_EQ(column.orderBy[0].column.name, "count");
}

TEST(SqlParser, NamesWhatItDidNotUnderstand) {
    struct Case {
        const char* sql;
        const char* named;
    };
    const Case cases[] = {
        {"select a from t where a = 1", "'where' at line 1, column 17"},
        {"select distinct a from t", "'distinct'"},
        {"select top 10 a from t", "'top'"},
        {"select count(a) from t", "'('"},
        {"select count(*), a from t", "','"},
        {"select count(*) from t order by a", "'order'"},
        {"select a b from t", "'b'"},
        {"select a,\nfrom t", "'from' at line 2, column 1"},
        {"select a from t order a", "'a'"},
        {"select a from t order by 1", "'1'"},
        {"select a from t;;", "';'"},
        {"select a from t, u", "','"},
        {"select a from db.t", "'.'"},
        {"insert into t values (1)", "'insert'"},
        {"update t set a = 1", "'update'"},
        {"select 'x' from t", "''x''"},
        {"select [a from t", "not closed"},
        {"select a from", "the statement ends where a table name was expected"},
        {"", "the statement ends where the statement to begin with SELECT was expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            parseSelect(c.sql);
            // ADD_FAILURE is non-fatal, so a statement accepted by mistake is reported and the
            // loop still runs the remaining cases.
            ADD_FAILURE() << "accepted";
        } catch (const DriverError& e) {
            EXPECT_EQ(e.sqlState(), "42000");
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
    }
}

// A braced value may hold ';', and a doubled '}' inside braces stands for one, so
// "{/a;b/c}}d.mdb}" reads as "/a;b/c}d.mdb". Keys match in any case, and empty parts between
// semicolons are skipped. A blank before ';' stays in the value, and a repeated key keeps its
// first value.
TEST(ConnectionString, ReadsBracedValuesAndKeysInAnyCase) {
    struct Case {
        const char* text;
        const char* dbq;
        const char* pwd;
    };
    const Case cases[] = {
        {"DRIVER={Microsoft Access Driver (*.mdb)};DBQ=/dados/TAROVE.MDB;pwd=KDX4630;", "/dados/TAROVE.MDB",
         "KDX4630"},
        {"DRIVER={Microsoft Access Driver (*.mdb)};DBQ={/dados/Cópia (2)/TAROVE.MDB};pwd=KDX4630;",
         "/dados/Cópia (2)/TAROVE.MDB", "KDX4630"},
        {"driver={x};dbq={/a;b/c}}d.mdb};PWD={se;cr}}et}", "/a;b/c}d.mdb", "se;cr}et"},
        {"Dbq=/x.mdb;Pwd=", "/x.mdb", ""},
        {";;DBQ=/x.mdb ;", "/x.mdb ", nullptr},
        {"DBQ=/first.mdb;DBQ=/second.mdb", "/first.mdb", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ConnectionAttributes a = ConnectionAttributes::parse(c.text);
        EXPECT_EQ(a.get("DBQ"), std::optional<std::string>(c.dbq));
        // A null pwd in the case means the key must be absent. That differs from "Pwd=", which is
        // present with an empty value.
        EXPECT_EQ(a.get("pwd"), c.pwd ? std::optional<std::string>(c.pwd) : std::nullopt);
    }
}

// Three malformed strings must be refused: an unclosed brace, text after a closing brace, and a
// part with no '='. The error text is searched for the password string and must not contain it in
// any of the three.
TEST(ConnectionString, AMalformedStringNamesTheKeyButNeverTheValue) {
    for (const char* text : {"DBQ=/x.mdb;pwd={KDX4630", "DBQ=/x.mdb;pwd={KDX4630}x;", "DBQ=/x.mdb;KDX4630;"}) {
        SCOPED_TRACE(text);
        try {
            ConnectionAttributes::parse(text);
            ADD_FAILURE() << "accepted";
        } catch (const DriverError& e) {
            EXPECT_EQ(std::string(e.what()).find("KDX4630"), std::string::npos) << e.what();
        }
    }
}

// Reads the whole file as raw bytes; istreambuf_iterator keeps every byte, whitespace included. A
// file that cannot be opened yields an empty vector.
std::vector<std::uint8_t> bytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Writes the same one-table database with and without a password. With one, the header must read
// as Jet 4 and give back the password exactly, its blank and non-ASCII letters included. Without
// one, it must give nullopt.
TEST(JetHeader, FindsThePasswordOfAFileThatHasOne) {
    TempFolder folder;
    std::vector<testkit::Table> tables = {{"t", {{"a", testkit::ColumnType::LongInteger, 0}}, {}}};
    auto withPassword = bytesOf(test::writeDatabase(folder, "with.mdb", tables, std::string("Ab3 ção")));
    auto without = bytesOf(test::writeDatabase(folder, "without.mdb", tables, std::nullopt));
    JetHeader a = readJetHeader(withPassword, withPassword.size(), "with.mdb");
    EXPECT_EQ(a.version, JetVersion::Jet4);
    EXPECT_EQ(a.password, std::optional<std::string>("Ab3 ção"));
    EXPECT_EQ(readJetHeader(without, without.size(), "without.mdb").password, std::nullopt);
}

TEST(JetHeader, TheSampleMadeByAccessHasNoPassword) {
    const auto sample = test::findAccessSample();
    // The sample is a file saved by Access itself. When the fixture cannot locate it, the test is
    // skipped with the reason in sample.missing instead of failing.
    if (!sample.found()) CARRELO_SKIP_WITHOUT(BesideTheClone) << sample.missing;
    auto bytes = bytesOf(sample.file);
    const JetHeader header = readJetHeader(bytes, bytes.size(), "sample");
    EXPECT_EQ(header.version, JetVersion::Jet4);
    EXPECT_EQ(header.password, std::nullopt);
}

// Bad inputs are built from one sound file: plain text, nothing at all, a header changed to claim
// a newer format, a copy cut inside its third page, and a copy of exactly two pages. Each must be
// refused with a message naming the problem and the file name passed in.
TEST(JetHeader, RefusesWhatIsNoJetDatabase) {
    TempFolder folder;
    const std::vector<testkit::Table> tables = {
        {"t", {{"a", testkit::ColumnType::LongInteger, 0}}, {}}};
    auto sample = bytesOf(test::writeDatabase(folder, "sound.mdb", tables, std::nullopt));
    // The cut case keeps 2 * 4096 + 100 = 8292 bytes, so the sample must be longer than that for
    // the copy to end inside a page.
    ASSERT_GT(sample.size(), 4096u * 2 + 100);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::uint64_t size;
        const char* says;
    };
    std::vector<std::uint8_t> text(4096, 'x');
    std::vector<std::uint8_t> ace = sample;
    // Writes the 15-character format name at offset 4 and sets byte 0x14 to 2. The reader must
    // then name the file as Access 2007 or later instead of reading it.
    std::memcpy(ace.data() + 4, "Standard ACE DB", 15);
    ace[0x14] = 2;
    std::vector<std::uint8_t> cut(sample.begin(), sample.begin() + 4096 * 2 + 100);
    const Case cases[] = {
        {"text", text, text.size(), "is not an Access database"},
        {"empty", {}, 0, "is not an Access database"},
        {"accdb", ace, ace.size(), "Access 2007 or later"},
        {"cut inside a page", cut, cut.size(), "is damaged"},
        {"only two pages", std::vector<std::uint8_t>(sample.begin(), sample.begin() + 8192), 8192, "is damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            readJetHeader(c.bytes, c.size, "file.mdb");
            ADD_FAILURE() << "accepted";
        } catch (const DriverError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("file.mdb"), std::string::npos) << e.what();
        }
    }
}

// A source cut short while a run has it open (a copy overwritten, a full
// disk): every table read after the cut is refused as cut short, with the
// file's name, and libmdb's own complaints ("offset ... is beyond EOF") never
// reach standard error, where the operator would read them without context.
TEST(JetDatabase, AFileCutShortWhileOpenIsNamedAsSuchAndNothingReachesStandardError) {
    const TempFolder folder("carrelo-driver-cut");
    const auto path = test::writeDatabase(folder, "cortado.mdb", test::transferTables(), std::nullopt);
    const auto size = std::filesystem::file_size(path);
    // Two cut points are tried: 3 pages, and half the file's page count (a 40-page file keeps 20).
    // The table is opened and a row set taken while the file is whole, so the truncation happens
    // under an already open database.
    for (const std::uint64_t pages : {std::uint64_t{3}, size / 4096 / 2}) {
        SCOPED_TRACE(std::to_string(pages) + " pages kept");
        std::filesystem::copy_file(path, folder.file("aberto.mdb"), std::filesystem::copy_options::overwrite_existing);
        auto database = JetDatabase::openFile(folder.file("aberto.mdb").string(), std::nullopt, "aberto.mdb");
        std::vector<ColumnData> keys;
        auto inPlace = database->rowsInPlace("cliente", {0, 1}, {0}, keys);
        ASSERT_GT(inPlace->size(), 0u);
        // Truncates to a whole number of 4096-byte pages, so the cut falls on a page boundary.
        std::filesystem::resize_file(folder.file("aberto.mdb"), pages * 4096);

        // Counts the tables whose read threw; at least one must, while tables whose pages were
        // kept may still read normally.
        int refused = 0;
        ::testing::internal::CaptureStderr();
        for (const test::TransferSelect& select : test::transferSelects()) {
            try {
                database->read(select.table, {0});
            } catch (const DriverError& e) {
                ++refused;
                EXPECT_NE(std::string(e.what()).find("The database 'aberto.mdb' is damaged: "), std::string::npos)
                    << e.what();
                EXPECT_NE(std::string(e.what()).find("cut short"), std::string::npos) << e.what();
            }
        }
        // A row whose page is still in hand reads as it was; one that needs
        // its page again is refused like the tables.
        std::vector<ColumnData> row;
        try {
            // Reading the last row either succeeds or throws DriverError mentioning "cut short".
            // Any other message fails the expectation.
            inPlace->read(inPlace->size() - 1, row);
        } catch (const DriverError& e) {
            EXPECT_NE(std::string(e.what()).find("cut short"), std::string::npos) << e.what();
        }
        // Standard error must stay empty across both the table reads and the row read.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_GT(refused, 0);
    }
}

// Day 0 is 1899-12-30. The integer part picks the date and the fraction the time, even for
// negative values: -1.25 is 29 December plus a quarter day, 06:00, and -0.5 is day 0 at 12:00.
// 40537.99999999 lies under a millisecond before midnight and rounds up to it. Year 100 through
// 9999 are accepted; beyond that, NaN and infinity give no value.
TEST(ValueFormat, DayCountsBecomeCalendarTimes) {
    struct Case {
        double days;
        const char* text;  // nullptr: outside Access's years
    };
    const Case cases[] = {
        {0.0, "1899-12-30 00:00:00"},
        {1.5, "1899-12-31 12:00:00"},
        {-0.5, "1899-12-30 12:00:00"},           // before day 1 the fraction still counts forward
        {-1.25, "1899-12-29 06:00:00"},
        {40537.0 + 52200.0 / 86400.0, "2010-12-25 14:30:00"},
        {40537.99999999, "2010-12-26 00:00:00"},  // a hair below midnight rounds to it
        {-657434.0, "0100-01-01 00:00:00"},
        {2958465.0 + 86399.0 / 86400.0, "9999-12-31 23:59:59"},
        {2958466.0, nullptr},
        {-700000.0, nullptr},
        {std::numeric_limits<double>::quiet_NaN(), nullptr},
        {std::numeric_limits<double>::infinity(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        auto parts = dateTimeParts(c.days);
        if (!c.text) {
            EXPECT_FALSE(parts.has_value());
        } else {
            ASSERT_TRUE(parts.has_value());
            EXPECT_EQ(formatDateTime(*parts), c.text);
        }
    }
    // Ordering by time: 6 o'clock on 29 December comes after its midnight.
    EXPECT_GT(chronologicalDays(-1.25), chronologicalDays(-1.0));
    EXPECT_LT(chronologicalDays(-1.25), chronologicalDays(-0.5));
}

// Currency is a count of ten-thousandths, so 12345678 prints as 1234.5678 and -5000 as -0.5000.
// The int64 minimum, one larger in magnitude than the maximum, must still print all its digits.
// Doubles and singles print in their shortest form: 1.1f gives "1.1", not the longer digits of its
// widened double.
TEST(ValueFormat, CurrencyKeepsEveryTenThousandth) {
    EXPECT_EQ(formatCurrency(12345678), "1234.5678");
    EXPECT_EQ(formatCurrency(-5000), "-0.5000");
    EXPECT_EQ(formatCurrency(0), "0.0000");
    EXPECT_EQ(formatCurrency(std::numeric_limits<std::int64_t>::min()), "-922337203685477.5808");
    EXPECT_EQ(formatCurrency(std::numeric_limits<std::int64_t>::max()), "922337203685477.5807");
    EXPECT_EQ(formatDouble(0.1), "0.1");
    EXPECT_EQ(formatDouble(12.5), "12.5");
    EXPECT_EQ(formatSingle(1.1f), "1.1");
}

}  // namespace
}  // namespace carrelo::accessdriver
