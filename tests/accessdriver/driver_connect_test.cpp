// Connecting through the real driver manager: the connection string, the
// database password, and files that cannot be opened.
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <fstream>

#include "tests/accessdriver/fixtures.h"
#include "tests/accessdriver/odbc_session.h"
#include "tests/support/environment_skip.h"

namespace carrelo::accessdriver::test {
namespace {

// One table t with one long-integer column a and two rows, 1 and 2, so every row count taken from
// it here is 2.
std::vector<testkit::Table> oneTable() {
    return {{"t", {{"a", testkit::ColumnType::LongInteger, 0}}, {{std::int64_t{1}}, {std::int64_t{2}}}}};
}

// Returns the OdbcFailure that connect throws. If connect succeeds instead, the test is marked
// failed and a failure made from two empty strings comes back, so the caller's checks still have
// something to run on.
OdbcFailure connectFailure(const std::string& connectionString) {
    OdbcSession session;
    try {
        session.connect(connectionString);
    } catch (const OdbcFailure& failure) {
        return failure;
    }
    ADD_FAILURE() << "connected";
    return OdbcFailure("", "");
}

// The second name puts a semicolon, braces, parentheses and an accented letter in both the folder
// and the file name. Semicolons and braces delimit values in an ODBC connection string, so the
// query succeeds only if connectionString carries the whole path through as DBQ.
TEST(DriverConnect, OpensAFileByPlainAndBracedPath) {
    TempFolder folder;
    std::filesystem::create_directories(folder.file("Cópia (2); {x}"));
    for (const std::string& name : {std::string("plain.mdb"), std::string("Cópia (2); {x}/odd}name.mdb")}) {
        SCOPED_TRACE(name);
        auto path = writeDatabase(folder, name, oneTable());
        OdbcSession session;
        session.connect(OdbcSession::connectionString(path.string()));
        EXPECT_EQ(session.query("select a from t").size(), 2u);
    }
}

TEST(DriverConnect, APasswordProtectedFileOpensOnlyWithItsPassword) {
    TempFolder folder;
    auto file = writeDatabase(folder, "locked.mdb", oneTable(), std::string("KDX4630")).string();
    // Case changed, one character short, one too many, empty, and one holding a brace: all are
    // refused, so the match is exact and case-sensitive.
    const std::string wrong[] = {"kdx4630", "KDX463", "KDX46301", "", "Secret}x"};
    for (const std::string& password : wrong) {
        SCOPED_TRACE(password);
        OdbcFailure failure = connectFailure(OdbcSession::connectionString(file, password));
        EXPECT_EQ(failure.sqlState, "28000");
        EXPECT_NE(failure.message.find("Not a valid password."), std::string::npos) << failure.message;
        // Neither the password given nor the right one shows in any message.
        if (!password.empty()) {
            EXPECT_EQ(failure.allMessages.find(password), std::string::npos);
        }
        EXPECT_EQ(failure.allMessages.find("KDX4630"), std::string::npos) << failure.allMessages;
    }
    // Leaving the pwd key out altogether fails with the same 28000 state as a wrong password.
    OdbcFailure missing = connectFailure("DRIVER={Microsoft Access Driver (*.mdb)};DBQ=" + file + ";");
    EXPECT_EQ(missing.sqlState, "28000");

    OdbcSession session;
    session.connect(OdbcSession::connectionString(file, "KDX4630"));
    EXPECT_EQ(session.query("select * from t").size(), 2u);
}

// With no password set, any password given is ignored, and so is giving none.
TEST(DriverConnect, AFileWithoutPasswordOpensWithAnyPassword) {
    TempFolder folder;
    auto file = writeDatabase(folder, "open.mdb", oneTable(), std::nullopt).string();
    for (const std::string& connection : {OdbcSession::connectionString(file, "KDX4630"),
                                          OdbcSession::connectionString(file, "anything"),
                                          "DRIVER={Microsoft Access Driver (*.mdb)};DBQ=" + file + ";"}) {
        OdbcSession session;
        session.connect(connection);
        EXPECT_EQ(session.query("select a from t").size(), 2u);
    }
}

TEST(DriverConnect, FilesThatCannotBeOpenedGiveAClearMessage) {
    TempFolder folder;
    auto good = writeDatabase(folder, "good.mdb", oneTable());
    std::vector<char> bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto write = [&](const std::string& name, const std::vector<char>& content) {
        std::ofstream out(folder.file(name), std::ios::binary);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        return folder.file(name).string();
    };
    // Keeps the first half plus 1000 bytes, so a 40960-byte file becomes 21480 bytes and ends
    // partway through. The file must be at least 2000 bytes long for the iterator to stay in
    // range.
    std::vector<char> cut(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2 + 1000));
    std::vector<char> noCatalog = bytes;
    // Zeroes the third 4096-byte block, bytes 8192 to 12287; the file must be at least 12288 bytes
    // long.
    std::fill(noCatalog.begin() + 2 * 4096, noCatalog.begin() + 3 * 4096, '\0');
    std::vector<char> scrambled = bytes;
    // Keeps the first 4096 bytes and overwrites the rest with i*7919 mod 251, a pattern in 0..250;
    // at i = 4096 the byte is 247. Its case below expects "is damaged", not "not an Access
    // database".
    for (std::size_t i = 4096; i < scrambled.size(); ++i) scrambled[i] = static_cast<char>(i * 7919 % 251);

    struct Case {
        std::string file;
        std::string says;
    };
    // Every failure shares state HY000, so only the phrase tells apart a missing file, a folder, a
    // foreign file (10000 'a' bytes or nothing at all), a damaged copy and an empty path.
    const Case cases[] = {
        {folder.file("missing.mdb").string(), "Could not find file"},
        {folder.path().string(), "is a folder"},
        {write("text.mdb", std::vector<char>(10000, 'a')), "not an Access database"},
        {write("empty.mdb", {}), "not an Access database"},
        {write("cut.mdb", cut), "is damaged"},
        {write("nocatalog.mdb", noCatalog), "is damaged"},
        {write("scrambled.mdb", scrambled), "is damaged"},
        {"", "No database file was given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        OdbcFailure failure = connectFailure(OdbcSession::connectionString(c.file));
        EXPECT_EQ(failure.sqlState, "HY000");
        EXPECT_NE(failure.message.find(c.says), std::string::npos) << failure.message;
        EXPECT_EQ(failure.allMessages.find("KDX4630"), std::string::npos);
    }
}

TEST(DriverConnect, TheSampleMadeByAccessOpens) {
    const auto sample = test::findAccessSample();
    // Skips rather than fails when the sample cannot be found, with sample.missing as the reason.
    if (!sample.found()) CARRELO_SKIP_WITHOUT(BesideTheClone) << sample.missing;
    OdbcSession session;
    session.connect(OdbcSession::connectionString(sample.file.string()));
    EXPECT_EQ(session.query("select * from DateTest").size(), 6u);
}

// Each test gets a fresh database of the transfer tables and an open session. Members are
// destroyed in reverse order, so the session goes before the file path and the folder.
class DriverStatement : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = writeDatabase(folder_, "statements.mdb", transferTables());
        session_.connect(OdbcSession::connectionString(file_.string()));
    }
    OdbcFailure queryFailure(const std::string& sql) {
        try {
            session_.query(sql);
        } catch (const OdbcFailure& failure) {
            return failure;
        }
        ADD_FAILURE() << "ran: " << sql;
        return OdbcFailure("", "");
    }
    TempFolder folder_;
    std::filesystem::path file_;
    OdbcSession session_;
};

TEST_F(DriverStatement, ErrorsNameTheTableTheColumnOrTheWordNotUnderstood) {
    struct Case {
        const char* sql;
        const char* state;
        const char* says;
    };
    // An unknown table, an unknown column in the select list and in ORDER BY, a WHERE clause, a
    // DELETE and the system table MSysObjects; each message must quote the word at fault.
    const Case cases[] = {
        {"select codtipo from tipos order by codtipo", "42S02", "'tipos'"},
        {"select codtipo, descricao from porcentecnico", "42S22", "'descricao'"},
        {"select codtipo from porcentecnico order by nome", "42S22", "'nome'"},
        {"select codtipo from porcentecnico where codtipo = 1", "42000", "'where'"},
        {"delete from porcentecnico", "42000", "'delete'"},
        {"select codtipo from MSysObjects", "42S02", "'MSysObjects'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        OdbcFailure failure = queryFailure(c.sql);
        EXPECT_EQ(failure.sqlState, c.state);
        EXPECT_NE(failure.message.find(c.says), std::string::npos) << failure.message;
    }
    // The connection is still good after the errors.
    EXPECT_EQ(session_.query("select tipo from porcentecnico").size(), 11u);
}

// IM001 is ODBC's state for a function the driver does not support; SQLTables and SQLBindParameter
// must both return it as a plain error on a live statement.
TEST_F(DriverStatement, FunctionsItDoesNotOfferAreRefusedCleanly) {
    SQLHSTMT stmt = session_.newStatement();
    SQLRETURN rc = SQLTables(stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0);
    EXPECT_EQ(rc, SQL_ERROR);
    EXPECT_NE(diagnostics(SQL_HANDLE_STMT, stmt).find("IM001"), std::string::npos);
    char value[] = "1";
    SQLLEN length = SQL_NTS;
    rc = SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, value, sizeof value, &length);
    EXPECT_EQ(rc, SQL_ERROR);
    EXPECT_NE(diagnostics(SQL_HANDLE_STMT, stmt).find("IM001"), std::string::npos);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

TEST_F(DriverStatement, AnOpenResultMustBeClosedBeforeTheNextStatement) {
    SQLHSTMT stmt = session_.newStatement();
    const char* sql = "select tipo from porcentecnico";
    ASSERT_EQ(SQLExecDirect(stmt, odbcText(sql), SQL_NTS), SQL_SUCCESS);
    // A second execute while the first result is still open fails with 24000, invalid cursor
    // state.
    EXPECT_EQ(SQLExecDirect(stmt, odbcText(sql), SQL_NTS), SQL_ERROR);
    EXPECT_NE(diagnostics(SQL_HANDLE_STMT, stmt).find("24000"), std::string::npos);
    // Once SQLCloseCursor succeeds, fetch has nothing to read, yet the same handle can execute the
    // text again.
    ASSERT_EQ(SQLCloseCursor(stmt), SQL_SUCCESS);
    EXPECT_EQ(SQLFetch(stmt), SQL_ERROR);  // nothing open
    ASSERT_EQ(SQLExecDirect(stmt, odbcText(sql), SQL_NTS), SQL_SUCCESS);
    SQLLEN rows = 0;
    ASSERT_EQ(SQLRowCount(stmt, &rows), SQL_SUCCESS);
    EXPECT_EQ(rows, 11);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

}  // namespace
}  // namespace carrelo::accessdriver::test
