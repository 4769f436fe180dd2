// carrelo-createdb as a program: what it makes, what it refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "db/target_connection.h"
#include "db/target_statement.h"
#include "tests/support/target_database.h"
#include "tools/create_database.h"

namespace carrelo {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty string, so a
// missing capture reads as no output.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Holds the command's exit code and everything it wrote to standard output and to standard error.
struct Outcome {
    int status;
    std::string out, err;
};

class CreateDatabaseProgram : public ::testing::Test {
  protected:
    // Removes the per-test folder and everything in it. Errors are ignored, so a failed cleanup
    // never fails the test.
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // Runs a shell command line with its output kept.
    Outcome shell(const std::string& command) {
        // Both captures are written inside the test's own folder, so TearDown removes them. Each
        // call overwrites the capture of the previous call.
        auto out = fs::path(folder) / "stdout.txt", err = fs::path(folder) / "stderr.txt";
        // Single quotes keep blanks and shell punctuation in the folder path from splitting the
        // redirections.
        int status =
            std::system((command + " >'" + out.string() + "' 2>'" + err.string() + "'").c_str());
        // std::system returns a wait status. The exit code is used only when the shell exited
        // normally; otherwise the status is -1, which matches none of the values 0, 1 or 2 that
        // the tests expect.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(out), readFile(err)};
    }

    Outcome createdb(const std::string& arguments) {
        // Only the program path is quoted here. The arguments are passed exactly as written, so
        // each caller quotes its own paths.
        return shell(std::string("'") + CARRELO_CREATEDB_PROGRAM + "' " + arguments);
    }

    // The tables a made database holds, counted through an attachment of its own
    // (host empty: the embedded engine).
    static std::int64_t userTables(const std::string& host, const std::string& path) {
        TargetConnection connection;
        connection.parameters.host = host;
        connection.parameters.database = path;
        connection.parameters.password = test::targetPassword();
        connection.connect();
        auto settings = RegionalSettings::brazilian();
        TargetQuery count(connection, settings);
        // System relations carry a nonzero RDB$SYSTEM_FLAG, so the count covers only user tables.
        count.addLine("select count(*) as N from RDB$RELATIONS where RDB$SYSTEM_FLAG = 0");
        count.open();
        return count.field("N").integer;
    }

    // Each fixture instance gets its own fresh folder when it is constructed, and TearDown removes
    // it.
    std::string folder = test::makeTemporaryFolder();
};

// Makes a database through the embedded engine, then checks it from three sides: the tool's own
// report, the table list that isql-fb prints, and the catalogue read over a direct attachment.
TEST_F(CreateDatabaseProgram, MakesADatabaseWhoseTablesIsqlLists) {
    auto path = folder + "/alvo.fdb";
    auto made = createdb("--embedded '" + path + "'");
    ASSERT_EQ(made.status, 0) << made.err;
    // Success must also be announced on standard output, with the path exactly as it was given.
    EXPECT_NE(made.out.find("Created " + path), std::string::npos) << made.out;

    // isql-fb reads the show tables command from the pipe. The -q option keeps its banner out of
    // the captured listing.
    auto listed = shell("printf 'show tables;\\n' | isql-fb -q -user SYSDBA '" + path + "'");
    ASSERT_EQ(listed.status, 0) << listed.err;
    // Each expected name is searched for as a substring of the listing. This proves each table is
    // present, but not that no other tables exist.
    for (const std::string& table : targetTableNames()) {
        EXPECT_NE(listed.out.find(table), std::string::npos) << table << " missing from:\n"
                                                             << listed.out;
    }

    // UTF8 by default, and the lookup columns are indexed.
    TargetConnection connection;
    // An empty host attaches through the embedded engine, the same way the tool made the file.
    connection.parameters.host.clear();
    connection.parameters.database = path;
    connection.parameters.password = test::targetPassword();
    connection.connect();
    EXPECT_EQ(connection.characterSet(), "UTF8");
    auto settings = RegionalSettings::brazilian();
    TargetQuery index(connection, settings);
    // Counts the index segments on the named column across all indices. A count of exactly 1 means
    // a single index covers that lookup column.
    index.addLine("select count(*) as N from RDB$INDEX_SEGMENTS s join RDB$INDICES i");
    index.addLine("on i.RDB$INDEX_NAME = s.RDB$INDEX_NAME where s.RDB$FIELD_NAME = :COLUMN");
    for (const char* column :
         {"CLI_COD", "MA_NOME", "TP_DESCRICAO", "OS_CODORDEM", "PRO_DESCRICAO"}) {
        // The same query is reopened for each column, with only the parameter changed.
        index.setText("COLUMN", column);
        index.open();
        EXPECT_EQ(index.field("N").integer, 1) << column;
    }
}

TEST_F(CreateDatabaseProgram, RefusesToOverwriteAnExistingFile) {
    // Uses a file that is not a database, with known contents.
    auto path = folder + "/precioso.fdb";
    { std::ofstream(path) << "dados que ficam"; }
    auto refused = createdb("--embedded '" + path + "'");
    // Exit status 1 marks a refusal at run time, as distinct from 2 for wrong usage.
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("already exists"), std::string::npos) << refused.err;
    // The refusal must leave the file's bytes exactly as they were written.
    EXPECT_EQ(readFile(path), "dados que ficam");

    // A database it made itself is not made again either.
    auto made = folder + "/alvo.fdb";
    // NONE is the other accepted character set, so this creation must succeed.
    ASSERT_EQ(createdb("--embedded --charset NONE '" + made + "'").status, 0);
    auto size = fs::file_size(made);
    auto again = createdb("--embedded '" + made + "'");
    EXPECT_EQ(again.status, 1);
    // An unchanged size shows that the second run did not rebuild the database over the existing
    // file.
    EXPECT_EQ(fs::file_size(made), size);
}

TEST_F(CreateDatabaseProgram, WrongUsageIsRefused) {
    // Status 2 covers each usage error tried here: no path, --embedded combined with --host, the
    // password option on this command line, and a character set other than the two accepted.
    EXPECT_EQ(createdb("").status, 2);
    EXPECT_EQ(createdb("--embedded --host localhost '" + folder + "/x.fdb'").status, 2);
    EXPECT_EQ(createdb("--password plumtrees '" + folder + "/x.fdb'").status, 2);
    auto charset = createdb("--embedded --charset WIN1252 '" + folder + "/x.fdb'");
    EXPECT_EQ(charset.status, 2);
    // The usage message must name the accepted character sets.
    EXPECT_NE(charset.err.find("UTF8 or NONE"), std::string::npos) << charset.err;
    // None of the refused invocations may leave the file behind.
    EXPECT_FALSE(fs::exists(folder + "/x.fdb"));
}

TEST_F(CreateDatabaseProgram, CreatesThroughTheServer) {
    // Fails at once, rather than skipping, when no local server answers.
    ASSERT_TRUE(test::localServerAnswers());
    auto serverFolder = test::makeTemporaryFolder(true);
    auto path = serverFolder + "/servidor.fdb";
    // With --host the server creates the file, so the path must be one the server can reach.
    auto made = createdb("--host " + test::serverHost() + " '" + path + "'");
    EXPECT_EQ(made.status, 0) << made.err;

    // There must be one user table for each name that targetTableNames returns.
    EXPECT_EQ(userTables(test::serverHost(), path), static_cast<std::int64_t>(targetTableNames().size()));
    // Made by the server it goes through: a 2.5 server makes ODS 11.2.
    TargetConnection connection;
    connection.parameters.host = test::serverHost();
    connection.parameters.database = path;
    connection.parameters.password = test::targetPassword();
    connection.connect();
    // The on-disk structure version shows which engine wrote the file: major 11 with a 2.5 server,
    // 12 otherwise.
    EXPECT_EQ(connection.server().odsMajor, test::againstFb25() ? 11 : 12);
    if (test::againstFb25()) {
        EXPECT_EQ(connection.server().odsMinor, 2);
    }
    // Detaches before the folder is removed, so the file is no longer attached when it is deleted.
    connection.disconnect();
    std::error_code ignored;
    // This folder is not the fixture's folder, so TearDown would not remove it.
    fs::remove_all(serverFolder, ignored);
}

// A relative path is the file where the tool is started, whichever name of
// this machine the server is given by, never a file in the server's own folder.
TEST_F(CreateDatabaseProgram, ARelativePathIsMadeWhereTheToolStandsForEveryNameOfThisMachine) {
    ASSERT_TRUE(test::localServerAnswers());
    const std::string host = test::serverHost();
    // The port is taken from the text after a slash in the server host, or is 3050 when there is
    // no slash. For a host of localhost/3051 this gives 3051.
    const std::string port = host.find('/') == std::string::npos ? "3050" : host.substr(host.find('/') + 1);
    auto serverFolder = test::makeTemporaryFolder(true);
    // No option at all is the server on localhost.
    const std::string hosts[] = {"", "--embedded", "--host localhost", "--host localhost/" + port,
                                 "--host 127.0.0.1/" + port};
    // Counts only the options that actually run, so the file names stay rel1.fdb, rel2.fdb and so
    // on, with no gaps.
    int n = 0;
    for (const std::string& option : hosts) {
        // Against the 2.5 server, the embedded engine and the default port are another Firebird.
        if (test::againstFb25() && (option.empty() || option == "--embedded" || option == "--host localhost")) {
            continue;
        }
        const std::string name = "rel" + std::to_string(++n) + ".fdb";
        const std::string path = serverFolder + "/" + name;
        // Changing into the server folder first makes the bare relative name resolve there.
        auto made = shell("cd '" + serverFolder + "' && '" + CARRELO_CREATEDB_PROGRAM + "' " + option + " " + name);
        EXPECT_EQ(made.status, 0) << option << ": " << made.err;
        // The report must show the absolute path followed by a blank. This proves the relative
        // name was expanded against the tool's directory.
        EXPECT_NE(made.out.find("Created " + path + " "), std::string::npos) << option << ": " << made.out;
        EXPECT_TRUE(fs::exists(path)) << option;
        // Made once, it is not made again by another spelling of the same server.
        auto again = shell("cd '" + serverFolder + "' && '" + CARRELO_CREATEDB_PROGRAM + "' --host 127.0.0.1/" +
                           port + " " + name);
        EXPECT_EQ(again.status, 1) << option;
        EXPECT_NE(again.err.find("already exists"), std::string::npos) << option << ": " << again.err;
    }
    std::error_code ignored;
    fs::remove_all(serverFolder, ignored);
}

// Folders of Brazilian users hold accents; names hold blanks and punctuation.
TEST_F(CreateDatabaseProgram, CreatesAtPathsWithAccentsBlanksAndPunctuation) {
    ASSERT_TRUE(test::localServerAnswers());
    auto serverFolder = test::makeTemporaryFolder(true);
    // Each case is created either by the embedded engine in the fixture folder or by the server in
    // the server folder.
    struct Case {
        std::string path;
        bool server;
    };
    const Case cases[] = {
        {folder + "/cria\u00e7\u00e3o.fdb", false},
        {folder + "/Usu\u00e1rios Jo\u00e3o; c\u00f3pia (2) & #1, {x}.fdb", false},
        {serverFolder + "/a\u00e7\u00e3o de S\u00e3o Paulo.fdb", true},
        {serverFolder + "/n\u00famero #3; (cópia) & ç.fdb", true},
    };
    for (const Case& c : cases) {
        auto made = createdb(std::string(c.server ? "--host localhost" : "--embedded") + " '" + c.path + "'");
        EXPECT_EQ(made.status, 0) << c.path << ": " << made.err;
        // The path is rebuilt as UTF-8 explicitly, so the existence check does not depend on the
        // process locale to interpret the accented bytes.
        ASSERT_TRUE(fs::exists(fs::path(std::u8string(reinterpret_cast<const char8_t*>(c.path.c_str())))))
            << c.path;
        // Attaching by the same path proves the engine can open what it made, not just that a file
        // with that name exists.
        EXPECT_EQ(userTables(c.server ? "localhost" : "", c.path),
                  static_cast<std::int64_t>(targetTableNames().size()))
            << c.path;
    }
    std::error_code ignored;
    fs::remove_all(serverFolder, ignored);
}

// Calls the library function directly, without going through the program.
TEST(CreateDatabaseLibrary, ReportsTheLibraryMessageWhenTheFolderIsMissing) {
    CreateDatabaseOptions options;
    // An empty host selects the embedded engine.
    options.target.host.clear();
    options.target.database = "/tmp/carrelo-no-such-folder/sub/alvo.fdb";
    options.target.password = "segredo-xyz";
    try {
        createTargetDatabase(options);
        // Reached only if no exception was thrown.
        FAIL() << "created a database in a missing folder";
    } catch (const std::runtime_error& error) {
        std::string message = error.what();
        // The error must name the full path, so the user can see where creation failed.
        EXPECT_NE(message.find("/tmp/carrelo-no-such-folder/sub/alvo.fdb"), std::string::npos)
            << message;
        // The password given in the options must not appear anywhere in the message.
        EXPECT_EQ(message.find("segredo-xyz"), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace carrelo
