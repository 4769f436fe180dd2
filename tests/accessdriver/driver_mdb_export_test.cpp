// The driver reads what mdbtools' own exporter reads, on a generated workshop
// database and on the sample that Access made; and unixODBC's isql runs every
// SELECT of the transfers through it.
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "testkit/workshop.h"
#include "tests/accessdriver/fixtures.h"
#include "tests/accessdriver/odbc_session.h"
#include "tests/support/environment_skip.h"

namespace carrelo::accessdriver::test {
namespace {

// Runs a shell command and returns everything it wrote to standard output, read 64 KiB at a time
// until fread returns 0. Only a failed popen throws; the status pclose returns is not checked, so
// a failing command shows only in what it printed.
std::string run(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) throw std::runtime_error("cannot run: " + command);
    std::string out;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
    return out;
}

// mdb-export's CSV: a quoted field may hold commas, doubled quotes and line
// breaks; an unquoted empty field is NULL (and mdb-export writes an empty
// text the same way).
struct Exported {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
};

// The -T format makes mdb-export print timestamps as YYYY-MM-DD HH:MM:SS, the same form the
// driver's text takes.
Exported mdbExport(const std::filesystem::path& file, const std::string& table) {
    std::string csv = run("mdb-export -T '%Y-%m-%d %H:%M:%S' '" + file.string() + "' '" + table + "'");
    Exported result;
    std::vector<std::string> record;
    std::string field;
    bool quoted = false;
    // A character-by-character state machine. Inside quotes, commas and newlines belong to the
    // field; outside, a comma ends a field and a newline ends a record, and the first record
    // becomes the header. For example "a""b",,x and a newline give the fields a"b, empty and x. A
    // record is stored only when its newline is read.
    for (std::size_t i = 0; i < csv.size(); ++i) {
        char c = csv[i];
        if (quoted) {
            // The bound check keeps a quote that is the last character from reading past the end.
            if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            record.push_back(std::move(field));
            field.clear();
        } else if (c == '\n') {
            record.push_back(std::move(field));
            field.clear();
            if (result.header.empty()) {
                result.header = std::move(record);
            } else {
                result.rows.push_back(std::move(record));
            }
            record.clear();
        } else {
            field += c;
        }
    }
    return result;
}

// Compares values, not spellings: mdb-export prints floats with 8 and doubles
// with 16 digits, and cannot print dates before 1900 or after about 2700.
void expectSameAsMdbExport(OdbcSession& session, const std::filesystem::path& file, const std::string& table) {
    SCOPED_TRACE(table);
    const std::string sql = "select * from [" + table + "]";
    std::vector<ColumnInfo> columns = session.describe(sql);
    Rows ours = session.query(sql, 1 << 16);
    Exported theirs = mdbExport(file, table);
    // Column names must match mdb-export's header one for one and in order before any value is
    // compared.
    ASSERT_EQ(theirs.header.size(), columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c) EXPECT_EQ(theirs.header[c], columns[c].name);
    ASSERT_EQ(ours.size(), theirs.rows.size());
    for (std::size_t r = 0; r < ours.size(); ++r) {
        ASSERT_EQ(theirs.rows[r].size(), columns.size()) << "row " << r;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const std::string& expected = theirs.rows[r][c];
            // NULL reads as an empty string, the same as mdb-export's unquoted empty field, so
            // NULL and empty text compare equal.
            const std::string actual = ours[r][c].value_or("");
            SCOPED_TRACE("row " + std::to_string(r) + ", column " + columns[c].name);
            switch (columns[c].sqlType) {
                case SQL_REAL:
                    // If either side is empty the values are compared as text, so a NULL against a
                    // number fails instead of throwing from stof.
                    if (expected.empty() || actual.empty()) {
                        EXPECT_EQ(actual, expected);
                    } else {
                        // Both sides are parsed to float, so mdb-export's 8 digits and the
                        // driver's spelling agree when they name the same float.
                        EXPECT_EQ(std::stof(actual), std::stof(expected));
                    }
                    break;
                case SQL_DOUBLE:
                    if (expected.empty() || actual.empty()) {
                        EXPECT_EQ(actual, expected);
                    } else {
                        // The tolerance is relative: for an expected 1234.5 it is about 1.2e-12,
                        // and for an expected 0 it is 0, an exact match.
                        EXPECT_NEAR(std::stod(actual), std::stod(expected), std::abs(std::stod(expected)) * 1e-15);
                    }
                    break;
                case SQL_TYPE_TIMESTAMP:
                    // "1900-01-00": a date mdb-export cannot render.
                    if (expected.find("-00 ") == std::string::npos) {
                        EXPECT_EQ(actual, expected);
                    }
                    break;
                case SQL_VARBINARY:
                case SQL_LONGVARBINARY: {
                    // mdb-export writes the bytes themselves; the driver hands them out as hex.
                    static const char* digits = "0123456789ABCDEF";
                    std::string hex;
                    for (char byte : expected) {
                        const auto b = static_cast<unsigned char>(byte);
                        hex += digits[b >> 4];
                        hex += digits[b & 15];
                    }
                    EXPECT_EQ(actual, hex);
                    break;
                }
                default:
                    EXPECT_EQ(actual, expected);
            }
        }
    }
}

TEST(DriverReadsLikeMdbExport, AGeneratedWorkshopTableByTable) {
    TempFolder folder;
    // The generator runs twice, once with money stored as currency and once as text, each into its
    // own file.
    for (bool moneyAsText : {false, true}) {
        SCOPED_TRACE(moneyAsText ? "money as text" : "money as currency");
        testkit::WorkshopOptions options;
        options.size = testkit::WorkshopSize::Small;
        options.moneyAsText = moneyAsText;
        std::filesystem::path file = folder.file(moneyAsText ? "text.mdb" : "currency.mdb");
        // writeWorkshop returns each table's name with the number of rows it wrote, which the loop
        // checks against a plain select.
        std::map<std::string, std::int64_t> counts = testkit::writeWorkshop(file, options);
        OdbcSession session;
        session.connect(OdbcSession::connectionString(file.string()));
        for (const auto& [table, rows] : counts) {
            expectSameAsMdbExport(session, file, table);
            EXPECT_EQ(session.query("select * from " + table).size(), static_cast<std::size_t>(rows));
        }
    }
}

TEST(DriverReadsLikeMdbExport, TheTransferTables) {
    TempFolder folder;
    std::filesystem::path file = writeDatabase(folder, "tarove.mdb", transferTables());
    OdbcSession session;
    session.connect(OdbcSession::connectionString(file.string()));
    // Every table a transfer SELECT reads from is compared in full, not just the columns that
    // SELECT takes.
    for (const TransferSelect& select : transferSelects()) expectSameAsMdbExport(session, file, select.table);
}

TEST(DriverReadsLikeMdbExport, TheSampleMadeByAccess) {
    const auto sample = test::findAccessSample();
    if (!sample.found()) CARRELO_SKIP_WITHOUT(BesideTheClone) << sample.missing;
    OdbcSession session;
    session.connect(OdbcSession::connectionString(sample.file.string()));
    expectSameAsMdbExport(session, sample.file, "DateTest");
    // The dates mdb-export cannot print, as the driver reads them.
    Rows rows = session.query("select IDCol, DateTimeCol, DateCol, TimeCol, ShortTextCol from DateTest order by IDCol");
    ASSERT_EQ(rows.size(), 6u);
    // Ordered by IDCol, so rows[1] is ID 2; the expected texts hold years before 1900, year 9999
    // and a four-digit 0632, values mdb-export does not print.
    EXPECT_EQ(rows[1], (std::vector<Cell>{"2", "9999-01-01 00:00:00", "9999-01-01 00:00:00", "9999-01-01 00:00:00",
                                          "Year 1999"}));
    EXPECT_EQ(rows[2], (std::vector<Cell>{"3", "1898-01-01 00:00:00", "1899-01-01 00:00:00", "1900-01-01 00:00:00",
                                          "Pre-1900 years"}));
    EXPECT_EQ(rows[3], (std::vector<Cell>{"4", "0632-01-01 00:00:00", "0633-01-01 00:00:00", "0634-01-01 00:00:00",
                                          "Pre-1000 years"}));
}

// Any other file, for a look at real databases that cannot live in the
// repository: CARRELO_DRIVER_EXTRA_MDB names it (no password), every table
// is compared.
TEST(DriverReadsLikeMdbExport, TheFileNamedByTheEnvironment) {
    const char* extra = std::getenv("CARRELO_DRIVER_EXTRA_MDB");
    if (!extra || !*extra) GTEST_SKIP() << "CARRELO_DRIVER_EXTRA_MDB is not set";
    std::filesystem::path file = extra;
    OdbcSession session;
    // An empty password is passed, since the named file is expected to have none.
    session.connect(OdbcSession::connectionString(file.string(), ""));
    // mdb-tables -1 prints one table name per line. The loop splits on each newline, skips empty
    // lines, and takes a last name that has no trailing newline up to the end of the text.
    std::string tables = run("mdb-tables -1 '" + file.string() + "'");
    std::size_t start = 0;
    while (start < tables.size()) {
        std::size_t end = tables.find('\n', start);
        if (end == std::string::npos) end = tables.size();
        std::string table = tables.substr(start, end - start);
        if (!table.empty()) expectSameAsMdbExport(session, file, table);
        start = end + 1;
    }
}

// isql, the driver manager's own client, with the connection string the
// program uses and every transfer SELECT with its line breaks.
TEST(DriverUnderIsql, RunsEveryTransferSelect) {
#ifdef CARRELO_DRIVER_SANITIZED
    GTEST_SKIP() << "isql cannot load a driver built with the sanitizers";
#endif
    TempFolder folder;
    std::filesystem::path file = writeDatabase(folder, "tarove.mdb", transferTables());
    std::filesystem::path script = folder.file("selects.sql");
    {
        std::ofstream out(script);
        // Each SELECT keeps its own line breaks and ends with a semicolon, which is where isql,
        // run with -n, ends a statement spread over several lines.
        for (const TransferSelect& select : transferSelects()) out << select.sql << ";\n";
    }
    std::string connection = "DRIVER={Microsoft Access Driver (*.mdb)};DBQ=" + file.string() + ";pwd=KDX4630;";
    // -b runs isql in batch mode and -k hands it the full connection string; 2>&1 merges error
    // output so any ERROR line is seen.
    std::string output = run("isql -b -n -k '" + connection + "' < '" + script.string() + "' 2>&1");
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    std::size_t at = 0;
    // The counts must appear in this order. Each search starts one past the last match, so "6 rows
    // fetched" has to be found twice, at two different places.
    for (const char* fetched : {"6 rows fetched", "10 rows fetched", "11 rows fetched", "13 rows fetched",
                                "6 rows fetched", "5 rows fetched"}) {
        at = output.find(fetched, at);
        ASSERT_NE(at, std::string::npos) << fetched << "\n" << output;
        ++at;
    }
    // The password is refused the same way.
    std::string refused = run("echo 'select tipo from porcentecnico' | isql -b -k '" +
                              OdbcSession::connectionString(file.string(), "errada") + "' -v 2>&1");
    // -v makes isql print the driver's diagnostic, so its message can be checked here.
    EXPECT_NE(refused.find("Not a valid password."), std::string::npos) << refused;
    EXPECT_EQ(refused.find("KDX4630"), std::string::npos) << refused;
}

}  // namespace
}  // namespace carrelo::accessdriver::test
