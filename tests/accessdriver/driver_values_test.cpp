// Values through the real driver manager: how each Access type is described,
// what SQLGetData makes of it, long values in pieces, and the code page.
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <clocale>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

#include "tests/accessdriver/fixtures.h"
#include "tests/accessdriver/odbc_session.h"

namespace carrelo::accessdriver::test {
namespace {

using testkit::ColumnType;

// Repeats numbered lines with accented words until the memo reaches at least 20000 bytes. That is
// longer than the 100-byte pieces read below and holds multi-byte UTF-8 characters.
std::string longMemo() {
    std::string memo;
    for (int i = 0; memo.size() < 20000; ++i) memo += "linha " + std::to_string(i) + ": ação, pão e café;\n";
    return memo;
}

// The edges of the integer C types, as texts: row i + 1 of "limites".
constexpr const char* kLimits[] = {"127",        "128",         "-128",        "-129",        "255",
                                   "256",        "-1",          "32767",       "32768",       "-32768",
                                   "-32769",     "65535",       "65536",       "2147483647",  "2147483648",
                                   "-2147483648", "-2147483649", "4294967295", "4294967296",  "-1.5",
                                   "2.75",       "-9223372036854775808",       "9223372036854774784",
                                   "9223372036854775808"};

// Returns the 1-based row of "limites" holding the text, or 0 when the text is not in kLimits. The
// numbers match because everyType appends kLimits to that table in order.
int limitRow(std::string_view text) {
    for (int i = 0; i < static_cast<int>(std::size(kLimits)); ++i) {
        if (text == kLimits[i]) return i + 1;
    }
    return 0;
}

// Builds three tables. "tipos" has one column per Access type: a first row of ordinary values, a
// second of NULLs and a third of extremes. "preços" has accented table and column names. "limites"
// holds each text of kLimits.
std::vector<testkit::Table> everyType() {
    testkit::Table t{"tipos", testkit::everyColumnType(), {}};
    t.rows.push_back({true, std::int64_t{200}, std::int64_t{-1234}, std::int64_t{2147483647}, 1.1, 0.1,
                      testkit::Currency{12345678}, testkit::DateTime{2010, 12, 25, 14, 30, 0},
                      std::string("Ação é ótima"), longMemo()});
    // Ten NULL values, one per column; the Yes/No column still reads back as "0".
    t.rows.push_back(testkit::Row(10, testkit::Value{}));
    // The currency is the int64 minimum, written as -9223372036854775807 - 1 because
    // 9223372036854775808 does not fit in a long long literal. The 1850 date lies before day 0, so
    // it has a negative day count. The text holds a date string, which the conversion tests read
    // as a timestamp.
    t.rows.push_back({false, std::int64_t{0}, std::int64_t{7}, std::int64_t{-7}, -2.5, 1e300,
                      testkit::Currency{-9223372036854775807LL - 1}, testkit::DateTime{1850, 6, 1, 6, 0, 0},
                      std::string("2010-12-25 14:30:00"), std::string("")});
    testkit::Table accented{"preços", {{"descrição", ColumnType::Text, 30}}, {{std::string("Pão de queijo")}}};
    testkit::Table limits{"limites", {{"valor", ColumnType::Text, 30}}, {}};
    for (const char* v : kLimits) limits.rows.push_back({std::string(v)});
    return {t, accented, limits};
}

class DriverValues : public ::testing::Test {
protected:
    // Each test writes a fresh file in its own folder and connects to it.
    void SetUp() override {
        file_ = writeDatabase(folder_, "values.mdb", everyType());
        session_.connect(OdbcSession::connectionString(file_.string()));
    }
    // A statement positioned on row `row` (1-based) of "select * from tipos".
    SQLHSTMT onRow(int row) {
        // Every statement is kept in statements_, so TearDown frees it even when a check fails.
        SQLHSTMT stmt = session_.newStatement();
        const char* sql = "select * from tipos";
        EXPECT_EQ(SQLExecDirect(stmt, odbcText(sql), SQL_NTS), SQL_SUCCESS);
        // Fetching `row` times leaves the cursor on that row. EXPECT is used because ASSERT cannot
        // be used in a function that returns a value.
        for (int i = 0; i < row; ++i) EXPECT_EQ(SQLFetch(stmt), SQL_SUCCESS);
        statements_.push_back(stmt);
        return stmt;
    }
    void TearDown() override {
        // TearDown runs before the members are destroyed, so each statement is freed while
        // session_ still holds its connection.
        for (SQLHSTMT s : statements_) SQLFreeHandle(SQL_HANDLE_STMT, s);
    }
    TempFolder folder_;
    std::filesystem::path file_;
    OdbcSession session_;
    std::vector<SQLHSTMT> statements_;
};

// Sizes follow ODBC column sizes. TINYINT, SMALLINT and INTEGER give 3, 5 and 10 digits. REAL and
// DOUBLE give 24 and 53 binary digits of mantissa. Currency is NUMERIC with 19 digits, 4 of them
// after the point. A timestamp "yyyy-mm-dd hh:mm:ss" is 19 characters, and the memo size
// 1073741823 is 2^30 - 1. Yes/No is the only column that is not nullable.
TEST_F(DriverValues, EachTypeIsDescribedAsAccessDescribesIt) {
    struct Expected {
        const char* name;
        short type;
        unsigned long size;
        short digits;
        short nullable;
    };
    const Expected expected[] = {
        {"sim", SQL_BIT, 1, 0, SQL_NO_NULLS},       {"byte", SQL_TINYINT, 3, 0, SQL_NULLABLE},
        {"inteiro", SQL_SMALLINT, 5, 0, SQL_NULLABLE}, {"longo", SQL_INTEGER, 10, 0, SQL_NULLABLE},
        {"simples", SQL_REAL, 24, 0, SQL_NULLABLE}, {"duplo", SQL_DOUBLE, 53, 0, SQL_NULLABLE},
        {"dinheiro", SQL_NUMERIC, 19, 4, SQL_NULLABLE}, {"data", SQL_TYPE_TIMESTAMP, 19, 0, SQL_NULLABLE},
        {"texto", SQL_VARCHAR, 40, 0, SQL_NULLABLE}, {"memo", SQL_LONGVARCHAR, 1073741823, 0, SQL_NULLABLE},
    };
    std::vector<ColumnInfo> columns = session_.describe("select * from tipos");
    ASSERT_EQ(columns.size(), std::size(expected));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(columns[i].name, expected[i].name);
        EXPECT_EQ(columns[i].sqlType, expected[i].type);
        EXPECT_EQ(columns[i].size, expected[i].size);
        EXPECT_EQ(columns[i].digits, expected[i].digits);
        EXPECT_EQ(columns[i].nullable, expected[i].nullable);
    }
    // Names come back as the statement wrote them.
    EXPECT_EQ(session_.describe("select DINHEIRO, [Texto] from TIPOS")[1].name, "Texto");
}

TEST_F(DriverValues, EveryValueReadsAsTextWithoutLosingPrecision) {
    // Row 1 shows shortest number forms ("1.1", "0.1") and four currency decimals. Row 3 shows
    // "1e+300" and the full currency minimum.
    Rows rows = session_.query("select sim, byte, inteiro, longo, simples, duplo, dinheiro, data, texto from tipos");
    ASSERT_EQ(rows.size(), 3u);
    std::vector<Cell> first = {"1",   "200", "-1234", "2147483647", "1.1", "0.1", "1234.5678", "2010-12-25 14:30:00",
                               "Ação é ótima"};
    EXPECT_EQ(rows[0], first);
    std::vector<Cell> nulls = {"0", {}, {}, {}, {}, {}, {}, {}, {}};  // a Yes/No column holds No, never NULL
    EXPECT_EQ(rows[1], nulls);
    std::vector<Cell> third = {"0",      "0",    "7", "-7", "-2.5", "1e+300", "-922337203685477.5808",
                               "1850-06-01 06:00:00", "2010-12-25 14:30:00"};
    EXPECT_EQ(rows[2], third);
}

// Column numbers are 1-based: 1 Yes/No, 3 inteiro, 4 longo, 6 duplo, 7 dinheiro, 8 data.
// Fixed-size C types take a buffer length of 0 because the type sets the size. SQL_C_DEFAULT on a
// double column yields a C double.
TEST_F(DriverValues, SQLGetDataConvertsToTheRequestedCType) {
    SQLHSTMT stmt = onRow(1);
    SQLINTEGER longValue = 0;
    SQLSMALLINT shortValue = 0;
    double doubleValue = 0;
    // bit starts at 9, so a call that wrote nothing would not pass as 1.
    unsigned char bit = 9;
    SQL_TIMESTAMP_STRUCT ts{};
    SQLLEN indicator = 0;
    ASSERT_EQ(SQLGetData(stmt, 1, SQL_C_BIT, &bit, 0, &indicator), SQL_SUCCESS);
    EXPECT_EQ(bit, 1);
    ASSERT_EQ(SQLGetData(stmt, 3, SQL_C_SSHORT, &shortValue, 0, &indicator), SQL_SUCCESS);
    EXPECT_EQ(shortValue, -1234);
    ASSERT_EQ(SQLGetData(stmt, 4, SQL_C_SLONG, &longValue, 0, &indicator), SQL_SUCCESS);
    EXPECT_EQ(longValue, 2147483647);
    ASSERT_EQ(SQLGetData(stmt, 7, SQL_C_DOUBLE, &doubleValue, 0, &indicator), SQL_SUCCESS);
    EXPECT_DOUBLE_EQ(doubleValue, 1234.5678);
    ASSERT_EQ(SQLGetData(stmt, 8, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &indicator), SQL_SUCCESS);
    EXPECT_EQ(ts.year, 2010);
    EXPECT_EQ(ts.month, 12);
    EXPECT_EQ(ts.day, 25);
    EXPECT_EQ(ts.hour, 14);
    EXPECT_EQ(ts.minute, 30);
    EXPECT_EQ(ts.second, 0);
    EXPECT_EQ(ts.fraction, 0u);
    ASSERT_EQ(SQLGetData(stmt, 6, SQL_C_DEFAULT, &doubleValue, 0, &indicator), SQL_SUCCESS);
    EXPECT_EQ(doubleValue, 0.1);
    // Currency into an integer drops the fraction and says so.
    ASSERT_EQ(SQLGetData(stmt, 7, SQL_C_SLONG, &longValue, 0, &indicator), SQL_SUCCESS_WITH_INFO);
    // 1234.5678 truncated toward zero is 1234. The dropped fraction is reported as 01S07.
    EXPECT_EQ(longValue, 1234);
    EXPECT_NE(diagnostics(SQL_HANDLE_STMT, stmt).find("01S07"), std::string::npos);
}

TEST_F(DriverValues, ImpossibleConversionsFailWithTheirState) {
    struct Case {
        int row;
        SQLUSMALLINT column;
        SQLSMALLINT cType;
        bool withIndicator;
        const char* state;
    };
    // 22003 is numeric value out of range and 22018 an invalid character value for the cast. 07006
    // is a conversion ODBC does not allow, and 22002 a NULL with no indicator pointer to report
    // SQL_NULL_DATA in.
    const Case cases[] = {
        {1, 4, SQL_C_SSHORT, true, "22003"},          // 2147483647 does not fit
        {1, 9, SQL_C_DOUBLE, true, "22018"},          // "Ação é ótima" is no number
        {1, 9, SQL_C_TYPE_TIMESTAMP, true, "22018"},  // nor a date
        {1, 8, SQL_C_DOUBLE, true, "07006"},          // a date is no number
        {2, 4, SQL_C_SLONG, false, "22002"},          // NULL needs an indicator
        {3, 6, SQL_C_FLOAT, true, "22003"},           // 1e300 is no float
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "/" + std::to_string(c.column));
        SQLHSTMT stmt = onRow(c.row);
        char buffer[64];
        SQLLEN indicator = 0;
        EXPECT_EQ(SQLGetData(stmt, c.column, c.cType, buffer, sizeof buffer, c.withIndicator ? &indicator : nullptr),
                  SQL_ERROR);
        EXPECT_NE(diagnostics(SQL_HANDLE_STMT, stmt).find(c.state), std::string::npos)
            << diagnostics(SQL_HANDLE_STMT, stmt);
    }
    // A text that is a date reads as one.
    SQLHSTMT stmt = onRow(3);
    SQL_TIMESTAMP_STRUCT ts{};
    SQLLEN indicator = 0;
    ASSERT_EQ(SQLGetData(stmt, 9, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &indicator), SQL_SUCCESS);
    EXPECT_EQ(ts.hour, 14);
}

// Each integer C type takes exactly its range, writes exactly its size, and
// says when a fraction is dropped.
TEST_F(DriverValues, EachIntegerCTypeTakesItsRangeInItsSize) {
    struct Case {
        SQLSMALLINT cType;
        const char* text;
        SQLRETURN rc;          // SQL_ERROR means 22003
        std::size_t size;
        bool isSigned;
        std::int64_t value;    // as the C type holds it, when not an error
    };
    // Short names for the three outcomes; range means SQL_ERROR with SQLSTATE 22003. Every value
    // is read from the text column of "limites", so each case converts from text. SQL_C_TINYINT,
    // SQL_C_SHORT and SQL_C_LONG are held to the signed ranges. Fractions are truncated toward
    // zero: "2.75" gives 2, "-1.5" gives -1. 9223372036854774784 is 2^63 - 1024, the largest
    // double below 2^63.
    constexpr SQLRETURN ok = SQL_SUCCESS, info = SQL_SUCCESS_WITH_INFO, range = SQL_ERROR;
    const Case cases[] = {
        {SQL_C_STINYINT, "127", ok, 1, true, 127},
        {SQL_C_STINYINT, "128", range, 1, true, 0},
        {SQL_C_STINYINT, "-128", ok, 1, true, -128},
        {SQL_C_STINYINT, "-129", range, 1, true, 0},
        {SQL_C_TINYINT, "-128", ok, 1, true, -128},
        {SQL_C_TINYINT, "128", range, 1, true, 0},
        {SQL_C_UTINYINT, "255", ok, 1, false, 255},
        {SQL_C_UTINYINT, "256", range, 1, false, 0},
        {SQL_C_UTINYINT, "-1", range, 1, false, 0},
        {SQL_C_UTINYINT, "2.75", info, 1, false, 2},
        {SQL_C_SSHORT, "32767", ok, 2, true, 32767},
        {SQL_C_SSHORT, "32768", range, 2, true, 0},
        {SQL_C_SSHORT, "-32768", ok, 2, true, -32768},
        {SQL_C_SSHORT, "-32769", range, 2, true, 0},
        {SQL_C_SSHORT, "-1.5", info, 2, true, -1},
        {SQL_C_SHORT, "-32769", range, 2, true, 0},
        {SQL_C_SHORT, "32767", ok, 2, true, 32767},
        {SQL_C_USHORT, "65535", ok, 2, false, 65535},
        {SQL_C_USHORT, "65536", range, 2, false, 0},
        {SQL_C_USHORT, "-1", range, 2, false, 0},
        {SQL_C_SLONG, "2147483647", ok, 4, true, 2147483647},
        {SQL_C_SLONG, "2147483648", range, 4, true, 0},
        {SQL_C_SLONG, "-2147483648", ok, 4, true, -2147483647LL - 1},
        {SQL_C_SLONG, "-2147483649", range, 4, true, 0},
        {SQL_C_LONG, "-2147483648", ok, 4, true, -2147483647LL - 1},
        {SQL_C_LONG, "2147483648", range, 4, true, 0},
        {SQL_C_ULONG, "4294967295", ok, 4, false, 4294967295LL},
        {SQL_C_ULONG, "4294967296", range, 4, false, 0},
        {SQL_C_ULONG, "-1", range, 4, false, 0},
        {SQL_C_SBIGINT, "-9223372036854775808", ok, 8, true, -9223372036854775807LL - 1},
        {SQL_C_SBIGINT, "9223372036854774784", ok, 8, true, 9223372036854774784LL},
        {SQL_C_SBIGINT, "9223372036854775808", range, 8, true, 0},
        {SQL_C_SBIGINT, "-1.5", info, 8, true, -1},
        {SQL_C_UBIGINT, "9223372036854774784", ok, 8, false, 9223372036854774784LL},
        {SQL_C_UBIGINT, "-1", range, 8, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cType) + " " + c.text);
        const int row = limitRow(c.text);
        ASSERT_NE(row, 0);
        SQLHSTMT stmt = session_.newStatement();
        statements_.push_back(stmt);
        // A fresh statement per case, moved to the case's row by fetching that many times.
        ASSERT_EQ(SQLExecDirect(stmt, odbcText("select valor from limites"), SQL_NTS), SQL_SUCCESS);
        for (int i = 0; i < row; ++i) ASSERT_EQ(SQLFetch(stmt), SQL_SUCCESS);
        unsigned char buffer[16];
        // 0xEE in every byte shows any write past the C type's size.
        std::memset(buffer, 0xEE, sizeof buffer);
        SQLLEN indicator = 0;
        ASSERT_EQ(SQLGetData(stmt, 1, c.cType, buffer, sizeof buffer, &indicator), c.rc)
            << diagnostics(SQL_HANDLE_STMT, stmt);
        if (c.rc == range) {
            EXPECT_NE(diagnostics(SQL_HANDLE_STMT, stmt).find("22003"), std::string::npos);
            continue;
        }
        if (c.rc == info) {
            EXPECT_NE(diagnostics(SQL_HANDLE_STMT, stmt).find("01S07"), std::string::npos);
        }
        // For fixed-size types the indicator reports the bytes written: 1, 2, 4 or 8.
        EXPECT_EQ(indicator, static_cast<SQLLEN>(c.size));
        for (std::size_t i = c.size; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], 0xEE) << "byte " << i;
        std::int64_t got = 0;
        // Reads the value back by width and signedness. For SQL_C_UTINYINT "255", byte 0xFF reads
        // unsigned as 255, where signed it would be -1. The 8-byte case copies the raw bits, so
        // unsigned values up to 2^63 - 1 compare equal.
        switch (c.size) {
            case 1: got = c.isSigned ? std::int64_t{static_cast<signed char>(buffer[0])} : buffer[0]; break;
            case 2: {
                std::int16_t v;
                std::memcpy(&v, buffer, 2);
                got = c.isSigned ? std::int64_t{v} : std::int64_t{static_cast<std::uint16_t>(v)};
                break;
            }
            case 4: {
                std::int32_t v;
                std::memcpy(&v, buffer, 4);
                got = c.isSigned ? std::int64_t{v} : std::int64_t{static_cast<std::uint32_t>(v)};
                break;
            }
            default: std::memcpy(&got, buffer, 8); break;
        }
        EXPECT_EQ(got, c.value);
    }
}

TEST_F(DriverValues, ALongMemoComesInPiecesWithTheRemainingLength) {
    const std::string memo = longMemo();
    SQLHSTMT stmt = onRow(1);
    char piece[100];
    SQLLEN indicator = 0;
    // A zero-length buffer only tells the length.
    ASSERT_EQ(SQLGetData(stmt, 10, SQL_C_CHAR, piece, 0, &indicator), SQL_SUCCESS_WITH_INFO);
    // The indicator gives the memo's full length in bytes.
    EXPECT_EQ(indicator, static_cast<SQLLEN>(memo.size()));
    std::string read;
    for (;;) {
        SQLRETURN rc = SQLGetData(stmt, 10, SQL_C_CHAR, piece, sizeof piece, &indicator);
        if (rc == SQL_NO_DATA) break;
        ASSERT_TRUE(SQL_SUCCEEDED(rc));
        EXPECT_EQ(indicator, static_cast<SQLLEN>(memo.size() - read.size()));  // what is left, this piece included
        // A piece that does not hold the rest carries 01004. It fills 99 bytes and the NUL; the
        // final piece returns SQL_SUCCESS, and the call after it returns SQL_NO_DATA.
        if (rc == SQL_SUCCESS_WITH_INFO) {
            EXPECT_NE(diagnostics(SQL_HANDLE_STMT, stmt).find("01004"), std::string::npos);
            EXPECT_EQ(std::strlen(piece), sizeof piece - 1);
        }
        // Appends up to the NUL, which works because the memo contains none.
        read += piece;
    }
    EXPECT_EQ(read, memo);
    // Another column, then the memo again from its start is not possible: it was handed out.
    SQLINTEGER longValue = 0;
    // The first call on column 4 returns its value. A second call on the same column returns
    // SQL_NO_DATA, because its data was already handed out.
    EXPECT_EQ(SQLGetData(stmt, 4, SQL_C_SLONG, &longValue, 0, &indicator), SQL_SUCCESS);
    EXPECT_EQ(SQLGetData(stmt, 4, SQL_C_SLONG, &longValue, 0, &indicator), SQL_NO_DATA);
    // The whole memo also reads in one go.
    EXPECT_EQ(session_.query("select memo from tipos", 1 << 16)[0][0], Cell(memo));
}

TEST_F(DriverValues, BoundColumnsAreFilledByEachFetch) {
    SQLHSTMT stmt = session_.newStatement();
    statements_.push_back(stmt);
    char text[8];
    SQLLEN textLength = 0, longLength = 0;
    SQLINTEGER longValue = 0;
    // The text is bound to 8 bytes, so any text of 8 bytes or more comes back truncated. Each
    // bound column has its own length indicator.
    ASSERT_EQ(SQLBindCol(stmt, 1, SQL_C_CHAR, text, sizeof text, &textLength), SQL_SUCCESS);
    ASSERT_EQ(SQLBindCol(stmt, 2, SQL_C_SLONG, &longValue, 0, &longLength), SQL_SUCCESS);
    const char* sql = "select texto, longo from tipos";
    ASSERT_EQ(SQLExecDirect(stmt, odbcText(sql), SQL_NTS), SQL_SUCCESS);
    ASSERT_EQ(SQLFetch(stmt), SQL_SUCCESS_WITH_INFO);  // "Ação é ótima" does not fit in 8 bytes
    // The length is the text's full byte count, not the 7 bytes that fit before the NUL.
    EXPECT_EQ(textLength, static_cast<SQLLEN>(std::strlen("Ação é ótima")));
    EXPECT_EQ(longValue, 2147483647);
    ASSERT_EQ(SQLFetch(stmt), SQL_SUCCESS);
    // Row 2 is all NULL, so both indicators become SQL_NULL_DATA.
    EXPECT_EQ(textLength, SQL_NULL_DATA);
    EXPECT_EQ(longLength, SQL_NULL_DATA);
    ASSERT_EQ(SQLFetch(stmt), SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(std::string(text), "2010-12");  // the first seven bytes, and the NUL
    EXPECT_EQ(longValue, -7);
    EXPECT_EQ(SQLFetch(stmt), SQL_NO_DATA);
}

TEST_F(DriverValues, TextsComeInTheCodePageOfTheUsersLocale) {
    // No locale set by the program: the environment's (pt_BR.UTF-8 in the tests).
    EXPECT_EQ(session_.query("select texto from tipos")[0][0], Cell("Ação é ótima"));

    // A program that runs under a Latin-1 locale gets Latin-1, names and statement included.
    ASSERT_NE(std::setlocale(LC_CTYPE, "pt_BR.iso88591"), nullptr);
    OdbcSession latin1;
    // A new session is opened after the locale changes; session_ was connected before it.
    latin1.connect(OdbcSession::connectionString(file_.string()));
    Rows rows = latin1.query("select texto from tipos");
    // Table and column names are sent in Latin-1 and must still match the names stored in the
    // file.
    Rows accented = latin1.query("select descri\xe7\xe3o from pre\xe7os");
    std::vector<ColumnInfo> columns = latin1.describe("select * from pre\xe7os");
    // Sets LC_CTYPE back to "C", which is process-wide, before the checks and the tests that
    // follow.
    std::setlocale(LC_CTYPE, "C");
    EXPECT_EQ(rows[0][0], Cell("A\xe7\xe3o \xe9 \xf3tima"));
    EXPECT_EQ(accented[0][0], Cell("P\xe3o de queijo"));
    EXPECT_EQ(columns[0].name, "descri\xe7\xe3o");
}

// Jet 4 stores Unicode: asked for SQL_C_WCHAR, the driver hands each text over
// as the file holds it, in UTF-16, whatever the locale's code page lacks (a
// narrow read under Latin-1 has "?" for those), in pieces of any size too,
// a surrogate pair split between two pieces included.
TEST_F(DriverValues, WideTextsCarryEveryCharacterWhateverTheLocale) {
    // Each case has the text in UTF-8 for the fixture, the UTF-16 expected from a wide read, and
    // the narrow read under Latin-1. The character outside the Basic Multilingual Plane is two
    // UTF-16 code units but becomes a single '?'.
    struct Case {
        std::string utf8;
        std::u16string wide;
        Cell narrowUnderLatin1;
    };
    const Case cases[] = {
        {"Pe\xC3\xA7" "a \xE2\x82\xAC 10", u"Pe\u00E7a \u20AC 10", "Pe\xE7" "a ? 10"},
        {"Ajuste \xE2\x80\x93 garantia", u"Ajuste \u2013 garantia", "Ajuste ? garantia"},
        {"\xE2\x80\x9CNovo\xE2\x80\x9D \xE2\x80\x98ok\xE2\x80\x99", u"\u201CNovo\u201D \u2018ok\u2019", "?Novo? ?ok?"},
        {"\xE4\xB8\xAD\xE6\x96\x87", u"\u4E2D\u6587", "??"},
        {"Clave \xF0\x9D\x84\x9E", u"Clave \U0001D11E", "Clave ?"},
        {"Jos\xC3\xA9", u"Jos\u00E9", "Jos\xE9"},
    };
    // Each text is stored as Text (40) and as Memo. The whole wide read uses the text column; the
    // piecewise read uses the memo.
    testkit::Table table{"textos", {{"texto", ColumnType::Text, 40}, {"memo", ColumnType::Memo, 0}}, {}};
    for (const Case& c : cases) table.rows.push_back({c.utf8, c.utf8});
    const auto file = writeDatabase(folder_, "wide.mdb", {table});

    ASSERT_NE(std::setlocale(LC_CTYPE, "pt_BR.iso88591"), nullptr);
    OdbcSession latin1;
    latin1.connect(OdbcSession::connectionString(file.string()));
    // The narrow rows are read in full before the wide statement runs, and compared row by row
    // inside the loop.
    const Rows narrow = latin1.query("select texto from textos");
    SQLHSTMT stmt = latin1.newStatement();
    const char* sql = "select texto, memo from textos";
    ASSERT_EQ(SQLExecDirect(stmt, odbcText(sql), SQL_NTS), SQL_SUCCESS);
    for (std::size_t row = 0; row < std::size(cases); ++row) {
        SCOPED_TRACE(cases[row].utf8);
        ASSERT_EQ(SQLFetch(stmt), SQL_SUCCESS);
        const std::u16string& expected = cases[row].wide;
        // Whole: the indicator counts bytes, a wide NUL ends the text.
        SQLWCHAR whole[64];
        SQLLEN indicator = 0;
        // 64 SQLWCHARs (128 bytes) hold every case, so the read returns SQL_SUCCESS. The indicator
        // is code units times 2: "Clave " plus a surrogate pair is 8 units, 16 bytes.
        ASSERT_EQ(SQLGetData(stmt, 1, SQL_C_WCHAR, whole, sizeof whole, &indicator), SQL_SUCCESS);
        EXPECT_EQ(indicator, static_cast<SQLLEN>(expected.size() * 2));
        // Compares one unit beyond the text to check the terminating wide NUL as well.
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(whole), expected.size() + 1),
                  expected + u'\0');
        // In pieces of two code units (a buffer of 7 bytes: 2 for the NUL, and
        // only whole code units in the rest).
        std::u16string pieces;
        SQLWCHAR piece[4];
        for (;;) {
            // Of 7 bytes, 2 go to the NUL and 5 remain, of which only 4 (two whole code units) are
            // filled.
            const SQLRETURN rc = SQLGetData(stmt, 2, SQL_C_WCHAR, piece, 7, &indicator);
            if (rc == SQL_NO_DATA) break;
            ASSERT_TRUE(SQL_SUCCEEDED(rc));
            // The indicator is the bytes left, this piece included, so the units written are the
            // lesser of that halved and 2; a final piece with 1 unit left gives 2 / 2 = 1. A
            // surrogate pair split between pieces is rebuilt by appending the units in order.
            const std::size_t units = std::min<std::size_t>(static_cast<std::size_t>(indicator) / 2, 2);
            pieces.append(reinterpret_cast<const char16_t*>(piece), units);
        }
        EXPECT_EQ(pieces, expected);
        EXPECT_EQ(narrow[row][0], cases[row].narrowUnderLatin1);
    }
    // Freed here, while latin1 is still connected, because it is not in statements_.
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    // Sets LC_CTYPE back to "C" for the tests that follow.
    std::setlocale(LC_CTYPE, "C");
}

}  // namespace
}  // namespace carrelo::accessdriver::test
