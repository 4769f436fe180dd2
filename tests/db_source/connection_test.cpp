// The connection string, the errors of the source connection, and a query
// used without a connection.
#include <gtest/gtest.h>

#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/source_connection.h"
#include "db/source_query.h"
#include "transfer/source_selects.h"

namespace carrelo {
namespace {

// This name is shared by the connection-string cases. Its parentheses and asterisk would need
// braces as a value, and every expected string shows the DRIVER value braced.
const std::string access = "Microsoft Access Driver (*.mdb)";

// Going by the cases, each line is split at its first equals sign into a name and a value. The
// value is wrapped in braces when it holds any of ( ) ! * , [ ] { } @ ; or =, a closing brace
// inside braces is doubled, blanks alone never cause braces, and each pair ends with a semicolon.
// The braces keep a ; or } in a value from ending it early and adding attributes.
TEST(ConnectionString, DriverThenEachParameterLineWithTheBraceRule) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::string expected;
    };
    const Case cases[] = {
        {"plain path",
         {"DBQ=C:\\Oficina\\Dados.mdb", "pwd=KDX4630"},
         "DRIVER={Microsoft Access Driver (*.mdb)};DBQ=C:\\Oficina\\Dados.mdb;pwd=KDX4630;"},
        {"path with a parenthesis",
         {"DBQ=C:\\Oficina (2010)\\Dados.mdb", "pwd=KDX4630"},
         "DRIVER={Microsoft Access Driver (*.mdb)};DBQ={C:\\Oficina "
         "(2010)\\Dados.mdb};pwd=KDX4630;"},
        {"each braced character",
         {"a=x!", "b=x*", "c=x,", "d=x[", "e=x]", "f=x{", "g=x@", "h=x)"},
         "DRIVER={Microsoft Access Driver "
         "(*.mdb)};a={x!};b={x*};c={x,};d={x[};e={x]};f={x{};g={x@};h={x)};"},
        {"path with a semicolon cannot add an attribute",
         {"DBQ=C:\\a;pwd=x.mdb", "pwd=KDX4630"},
         "DRIVER={Microsoft Access Driver (*.mdb)};DBQ={C:\\a;pwd=x.mdb};pwd=KDX4630;"},
        {"path with a closing brace cannot end the braces early",
         {"DBQ=C:\\a};UID={x}.mdb", "pwd=KDX4630"},
         "DRIVER={Microsoft Access Driver (*.mdb)};DBQ={C:\\a}};UID={x}}.mdb};pwd=KDX4630;"},
        {"equals sign in the password",
         {"DBQ=C:\\Dados.mdb", "pwd=KDX=4630"},
         "DRIVER={Microsoft Access Driver (*.mdb)};DBQ=C:\\Dados.mdb;pwd={KDX=4630};"},
        {"empty password",
         {"DBQ=C:\\Dados.mdb", "pwd="},
         "DRIVER={Microsoft Access Driver (*.mdb)};DBQ=C:\\Dados.mdb;pwd=;"},
        {"blanks stay as they are",
         {"DBQ=C:\\Meus Dados\\x.mdb", "pwd= a b "},
         "DRIVER={Microsoft Access Driver (*.mdb)};DBQ=C:\\Meus Dados\\x.mdb;pwd= a b ;"},
        {"a line without an equals sign is a name",
         {"READONLY"},
         "DRIVER={Microsoft Access Driver (*.mdb)};READONLY=;"},
        {"no lines", {}, "DRIVER={Microsoft Access Driver (*.mdb)};"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(buildConnectionString(access, c.lines), c.expected) << c.what;
    }
    // The driver name is braced even when empty of special characters, and a closing brace in it
    // is doubled: Odd}Driver becomes {Odd}}Driver}.
    EXPECT_EQ(buildConnectionString("Odd}Driver", {}), "DRIVER={Odd}}Driver};");
}

TEST(SourceConnection, MissingDriverManagerNamesEveryLibraryTried) {
    // Neither library exists, so loading the driver manager fails before any driver is reached.
    // The message must name each candidate and leave out the pwd value, and the connection must
    // stay unconnected.
    SourceConnection connection({"libcarrelo-no-such-odbc.so.9", "libcarrelo-none-either.so"});
    connection.params = {"DBQ=/tmp/x.mdb", "pwd=KDX4630"};
    try {
        connection.connect();
        FAIL() << "connected without a driver manager";
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("ODBC driver manager"), std::string::npos) << message;
        EXPECT_NE(message.find("libcarrelo-no-such-odbc.so.9"), std::string::npos) << message;
        EXPECT_NE(message.find("libcarrelo-none-either.so"), std::string::npos) << message;
        EXPECT_EQ(message.find("KDX4630"), std::string::npos) << message;
    }
    EXPECT_FALSE(connection.connected());
}

TEST(SourceConnection, PasswordEchoedByTheDriverIsScrubbed) {
    // One password needs no braces, one is braced for its equals sign, and one holds both a
    // closing brace and a semicolon, so the scrubbing is checked against each bracing rule.
    const std::vector<std::string> passwords = {"KDX4630", "KDX=4630", "a}b;c"};
    for (const auto& password : passwords) {
        // A new connection for each password keeps one failed attempt from affecting the next.
        SourceConnection connection;
        connection.driverName = CARRELO_ECHO_DRIVER;  // a library path works as the driver name
        connection.params = {"DBQ=/tmp/Oficina (1).mdb", "pwd=" + password};
        try {
            connection.connect();
            FAIL() << "the echo driver never connects";
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("Could not connect to the Access database"), std::string::npos)
                << message;
            EXPECT_NE(message.find("[08001]"), std::string::npos) << message;
            EXPECT_NE(message.find("Oficina (1).mdb"), std::string::npos)
                << message;  // the driver's text is kept
            // The path from the parameters reaches the message through the driver's text, so this
            // checks that the password is scrubbed from that text.
            EXPECT_EQ(message.find(password), std::string::npos) << message;
        }
        EXPECT_FALSE(connection.connected());
    }
}

// The lines are joined by CR LF with none after the last, and clearSql empties the text; neither
// needs an open connection.
TEST(SourceQuery, StatementLinesAreJoinedByLineBreaks) {
    SourceConnection connection;
    const RegionalSettings settings = RegionalSettings::brazilian();
    SourceQuery query(connection, settings);
    query.addLine("SELECT *");
    query.addLine("FROM cliente");
    query.addLine("ORDER BY CODCLIENTE");
    EXPECT_EQ(query.sql(), "SELECT *\r\nFROM cliente\r\nORDER BY CODCLIENTE");
    query.clearSql();
    EXPECT_EQ(query.sql(), "");
}

// Each table is counted with the FROM and WHERE of its SELECT; a statement
// whose rows such a count would not count is refused rather than miscounted.
TEST(CountStatement, KeepsTheFromAndWhereOfTheSelect) {
    struct Case {
        std::string select, count;
    };
    // countStatementOf keeps the FROM clause through the WHERE clause as written, keyword case
    // included. It drops ORDER BY, the line break before it and a trailing semicolon. It passes
    // over an ORDER BY inside a string literal or a subquery, a [from] column name, and a subquery
    // in the select list.
    const Case cases[] = {
        {"select codcliente,nomecliente from cliente order by codcliente", "select count(*) from cliente"},
        {"SELECT *\r\nFROM numeros\r\nORDER BY n DESC", "select count(*) FROM numeros"},
        {"select a from t where b = 'order by x' order by a", "select count(*) from t where b = 'order by x'"},
        {"select [from], a from [Ordem de Serviço] where a > 1;", "select count(*) from [Ordem de Serviço] where a > 1"},
        {"select a, (select max(b) from u) from t", "select count(*) from t"},
        {"select a from t where a in (select a from u order by a) order by a",
         "select count(*) from t where a in (select a from u order by a)"},
        {"select codos,codpeca from pecasaplicadas", "select count(*) from pecasaplicadas"},
    };
    for (const Case& c : cases) EXPECT_EQ(countStatementOf(c.select), c.count) << c.select;

    // The transfers' own SELECTs, their lines joined as the query joins them.
    const auto joined = [](std::span<const std::string_view> lines) {
        std::string select;
        for (std::string_view line : lines) select += std::string(line) + "\r\n";
        return select;
    };
    EXPECT_EQ(countStatementOf(joined(source_selects::cliente)), "select count(*) from cliente");
    EXPECT_EQ(countStatementOf(joined(source_selects::ordemservico)), "select count(*) from ordemservico");
    EXPECT_EQ(countStatementOf(joined(source_selects::pecasaplicadas)), "select count(*) from pecasaplicadas");

    // DISTINCT, TOP, GROUP BY and UNION each make the row count differ from a count over FROM and
    // WHERE. select 1 has no FROM, and the empty text has nothing to count.
    for (const char* refused : {"select distinct a from t", "select top 5 a from t order by a",
                                "select a, count(*) from t group by a", "select a from t union select a from u",
                                "select 1", ""}) {
        EXPECT_THROW(countStatementOf(refused), std::runtime_error) << refused;
    }
}

TEST(SourceQuery, WithoutAConnectionEveryUseFailsCleanly) {
    SourceConnection connection;
    const RegionalSettings settings = RegionalSettings::brazilian();
    SourceQuery query(connection, settings);
    query.addLine("SELECT * FROM cliente");
    // A failed open leaves the query inactive and at eof, so a loop that runs until eof makes no
    // pass.
    EXPECT_THROW(query.open(), std::runtime_error);
    EXPECT_FALSE(query.active());
    EXPECT_TRUE(query.eof());
    EXPECT_THROW(query.countRows(), std::runtime_error);
    EXPECT_THROW(query.next(), std::runtime_error);
    EXPECT_THROW(query.moveTo({}), std::runtime_error);
    EXPECT_THROW(query.holdFrom({}), std::runtime_error);
    try {
        query.field("CODCLIENTE");
        FAIL() << "read a column of a closed query";
    } catch (const std::runtime_error& e) {
        // The exact text is compared, so any change to this message must be made here too.
        EXPECT_STREQ(e.what(), "Sql_Access : Operation cannot be performed on an inactive dataset");
    }
    query.close();  // closing twice is harmless
}

}  // namespace
}  // namespace carrelo
