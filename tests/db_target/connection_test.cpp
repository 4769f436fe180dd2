// ZConexao_Firebird: character sets, failures to connect, and the real server
// on 127.0.0.1:3050.
#include <gtest/gtest.h>

#include <filesystem>

#include "db/target_connection.h"
#include "db/target_statement.h"
#include "tests/support/target_database.h"

namespace carrelo {
namespace {

// One set of Brazilian regional settings is shared by every statement in these tests. Under it,
// the date 40537 set below reads back as "25/12/2010".
const RegionalSettings kSettings = RegionalSettings::brazilian();

// Writes `bytes` as a brand name, commits, and reads it back.
std::string roundTripBrand(TargetConnection& connection, const std::string& bytes) {
    // The row is found again as the one with the highest MA_ID, so the insert must be committed
    // before the query runs.
    TargetCommand insert(connection, kSettings);
    insert.addLine("Insert into MARCAS (MA_NOME) Values (:MA_NOME)");
    insert.setText("MA_NOME", bytes);
    insert.execute();
    connection.commit();
    TargetQuery query(connection, kSettings);
    query.addLine("select MA_NOME from MARCAS where MA_ID = (select max(MA_ID) from MARCAS)");
    query.open();
    return std::string(query.field("MA_NOME").text);
}

TEST(TargetCharacterSet, ADatabaseOfCharacterSetNoneIsAttachedWithNone) {
    // The connection takes its character set from the database rather than fixing one. Here that
    // is NONE, while the default temporary database gives UTF8.
    test::TemporaryTargetDatabase db({.characterSet = "NONE"});
    TargetConnection connection;
    connection.parameters = db.target();
    connection.connect();
    EXPECT_EQ(connection.characterSet(), "NONE");
    // Bytes that are no UTF-8 pass unchanged.
    EXPECT_EQ(roundTripBrand(connection, "Ma\xE7\xE3 \xAA"), "Ma\xE7\xE3 \xAA");
}

TEST(TargetCharacterSet, AUtf8DatabaseKeepsUtf8) {
    test::TemporaryTargetDatabase db;
    TargetConnection connection;
    connection.parameters = db.target();
    connection.connect();
    EXPECT_EQ(connection.characterSet(), "UTF8");
    // Valid UTF-8 round-trips unchanged. The bytes in the next line are not valid UTF-8, so that
    // insert must raise a FirebirdError.
    EXPECT_EQ(roundTripBrand(connection, "Ma\xC3\xA7\xC3\xA3"), "Ma\xC3\xA7\xC3\xA3");
    // The server checks UTF-8 itself; the adapter does not re-encode.
    EXPECT_THROW(roundTripBrand(connection, "Ma\xE7\xE3"), FirebirdError);
}

TEST(TargetConnectionErrors, NoClientLibraryListsEveryNameTried) {
    // The names are tried in the order given, and neither exists. The message must list both names
    // and the kind of library sought, and must not contain the password, which is set only to
    // check this.
    TargetConnection connection({"libcarrelo-nope-one.so", "libcarrelo-nope-two.so"});
    connection.parameters.database = "/tmp/irrelevant.fdb";
    connection.parameters.password = "segredo-que-nao-aparece";
    try {
        connection.connect();
        FAIL() << "connected without a client library";
    } catch (const std::runtime_error& error) {
        std::string message = error.what();
        EXPECT_NE(message.find("libcarrelo-nope-one.so"), std::string::npos) << message;
        EXPECT_NE(message.find("libcarrelo-nope-two.so"), std::string::npos) << message;
        EXPECT_NE(message.find("Firebird client library"), std::string::npos) << message;
        EXPECT_EQ(message.find("segredo"), std::string::npos) << message;
    }
    // A failed connect leaves the connection unconnected.
    EXPECT_FALSE(connection.connected());
}

// A library of the system's own: it loads, but it is no Firebird client.
#ifdef _WIN32
const std::string kNoClient = "version.dll";
#else
// The first name fails to load, so this library is tried next. It loads but has no
// isc_attach_database, and the message must name both the library and that entry point.
const std::string kNoClient = "libm.so.6";
#endif

TEST(TargetConnectionErrors, ALibraryWithoutTheEntryPointsIsRefused) {
    TargetConnection connection({"libcarrelo-nope.so", kNoClient});
    connection.parameters.database = "/tmp/irrelevant.fdb";
    try {
        connection.connect();
        FAIL() << "connected through a library that is no client library";
    } catch (const std::runtime_error& error) {
        std::string message = error.what();
        EXPECT_NE(message.find(kNoClient), std::string::npos) << message;
        EXPECT_NE(message.find("isc_attach_database"), std::string::npos) << message;
    }
    EXPECT_FALSE(connection.connected());
}

// The real host and password let the attach reach the engine. The missing file then brings back
// the library's own I/O error, as a FirebirdError that quotes the path but not the password.
TEST(TargetConnectionErrors, AMissingDatabaseFileGivesTheLibraryMessage) {
    auto folder = test::makeTemporaryFolder();
    TargetConnection connection;
    connection.parameters.host = test::targetHost();
    connection.parameters.database = folder + "/nao-existe.fdb";
    connection.parameters.password = test::targetPassword();
    try {
        connection.connect();
        FAIL() << "attached to a missing file";
    } catch (const FirebirdError& error) {
        std::string message = error.what();
        EXPECT_NE(message.find(folder + "/nao-existe.fdb"), std::string::npos) << message;
        EXPECT_NE(message.find("I/O error"), std::string::npos) << message;
        EXPECT_EQ(message.find(test::targetPassword()), std::string::npos) << message;
    }
    EXPECT_FALSE(connection.connected());
    std::filesystem::remove_all(test::onThisSide(folder));
}

TEST(TargetConnectionErrors, NoServerListeningIsReported) {
    TargetConnection connection;
    connection.parameters.host = "localhost";
    connection.parameters.port = 1;  // nothing listens there
    connection.parameters.database = "/tmp/irrelevant.fdb";
    connection.parameters.password = test::targetPassword();
    try {
        connection.connect();
        FAIL() << "connected where no server listens";
    } catch (const FirebirdError& error) {
        std::string message = error.what();
        // Port 1 is not the default, so the attachment string carries it as "localhost/1:", and
        // the network error must quote that string.
        EXPECT_NE(message.find("localhost/1:/tmp/irrelevant.fdb"), std::string::npos) << message;
        EXPECT_NE(message.find("Unable to complete network request"), std::string::npos) << message;
    }
    EXPECT_FALSE(connection.connected());
}

TEST(TargetServer, AWrongPasswordIsRefusedWithoutShowingIt) {
    // ASSERT stops the test at once when nothing answers locally, before a database is made.
    ASSERT_TRUE(test::localServerAnswers());
    test::TemporaryTargetDatabase db({.forServer = true});
    TargetConnection connection;
    connection.parameters = db.throughServer();
    connection.parameters.password = "errada-7Qx";
    try {
        connection.connect();
        FAIL() << "a wrong password was accepted";
    } catch (const FirebirdError& error) {
        std::string message = error.what();
        EXPECT_NE(message.find("user name and password are not defined"), std::string::npos)
            << message;
        EXPECT_EQ(message.find("errada-7Qx"), std::string::npos) << message;
    }
    EXPECT_FALSE(connection.connected());
}

TEST(TargetServer, AttachesThroughLocalhostWritesCommitsAndReadsBack) {
    ASSERT_TRUE(test::localServerAnswers());
    test::TemporaryTargetDatabase db({.forServer = true});
    TargetConnection connection;
    connection.parameters = db.throughServer();
    // The attachment string has no port part: only the server host, a colon and the database path.
    EXPECT_EQ(attachmentString(connection.parameters), test::serverHost() + ":" + db.path());
    connection.connect();
    ASSERT_TRUE(connection.connected());
    EXPECT_EQ(connection.characterSet(), "UTF8");

    TargetCommand insert(connection, kSettings);
    insert.addLine("Insert into CLIENTES (CLI_COD,CLI_NOME, CLI_DTCAD)");
    insert.addLine("Values (:CLI_COD, :CLI_NOME, :CLI_DTCAD)");
    // The code is written through setFloat, while the lookup below binds it as the text "4711" and
    // still finds the row.
    insert.setFloat("CLI_COD", 4711);
    insert.setText("CLI_NOME", "Jos\xC3\xA9 da Silva");
    insert.setDate("CLI_DTCAD", 40537);
    insert.execute();
    connection.commit();  // retaining: the same transaction goes on

    // A second attachment reads the row, which shows that the retaining commit made it visible
    // outside the writing transaction.
    TargetConnection second;
    second.parameters = db.throughServer();
    second.connect();
    TargetQuery lookup(second, kSettings);
    lookup.addLine("select CLI_ID, CLI_NOME, CLI_DTCAD from CLIENTES where CLI_COD = :COD");
    lookup.setText("COD", "4711");
    lookup.open();
    ASSERT_FALSE(lookup.empty());
    // CLI_ID is not given by the insert, yet the first row reads 1 and the second reads 2.
    EXPECT_EQ(lookup.field("CLI_ID").integer, 1);
    EXPECT_EQ(lookup.field("CLI_NOME").text, "Jos\xC3\xA9 da Silva");
    EXPECT_EQ(lookup.field("CLI_DTCAD").asText(), "25/12/2010");

    // The same insert and lookup objects run again with only one parameter changed, and reopening
    // the lookup finds the new row.
    insert.setFloat("CLI_COD", 4712);
    insert.execute();
    connection.commit();
    lookup.setText("COD", "4712");
    lookup.open();
    EXPECT_EQ(lookup.field("CLI_ID").integer, 2);
}

// Read once right after attaching: the report and the runner's start name
// it, and the form of the batched blocks follows it.
TEST(TargetServer, TellsItsVersionAndTheOdsOfTheDatabase) {
    test::TemporaryTargetDatabase db;
    TargetConnection connection;
    connection.parameters = db.target();
    // server() is unknown before connect and again after disconnect; it is filled only while
    // attached.
    EXPECT_FALSE(connection.server().known());
    connection.connect();
    const TargetServer server = connection.server();
    EXPECT_NE(server.version.find("Firebird"), std::string::npos) << server.version;
    // Against a 2.5 server the version must be exactly 2.5 with ODS 11.2. Against anything else it
    // must be at least 3 with ODS 12 or higher.
    if (test::againstFb25()) {
        EXPECT_EQ(server.major, 2) << server.version;
        EXPECT_EQ(server.minor, 5) << server.version;
        EXPECT_EQ(server.odsMajor, 11);
        EXPECT_EQ(server.odsMinor, 2);
    } else {
        EXPECT_GE(server.major, 3) << server.version;
        EXPECT_GE(server.odsMajor, 12);
    }
    EXPECT_EQ(server.describe(), server.version + ", ODS " + std::to_string(server.odsMajor) + "." +
                                     std::to_string(server.odsMinor));
    connection.disconnect();
    EXPECT_FALSE(connection.server().known());
}

}  // namespace
}  // namespace carrelo
