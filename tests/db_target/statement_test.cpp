// ZQry_Firebird and ZQryBusca against a real database made by the creation
// tool, attached through the embedded engine.
#include <gtest/gtest.h>
#include <ibase.h>

#include "db/target_connection.h"
#include "db/target_statement.h"
#include "tests/support/target_database.h"

namespace carrelo {
namespace {

// Each test gets its own temporary database and a connection already attached to it. Every command
// and query is built on that connection and on the fixture's regional settings.
class TargetStatementTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The connection parameters point at the temporary database, so a connect() here attaches
        // to a database that no earlier test has touched.
        connection.parameters = db.target();
        connection.connect();
    }

    // Reads one row of `table` where `where` holds, with the first parameter set to `key`.
    void openRow(TargetQuery& query, const std::string& sql, double key) {
        // Clearing first drops both the previous statement text and its parameter values, so one
        // query object can be reused for any lookup.
        query.clearSql();
        query.addLine(sql);
        query.setFloat("KEY", key);
        query.open();
        ASSERT_FALSE(query.empty()) << sql;
    }

    // Members are destroyed in reverse order of declaration, so the connection is torn down before
    // the temporary database it is attached to.
    test::TemporaryTargetDatabase db;
    TargetConnection connection;
    RegionalSettings settings = RegionalSettings::brazilian();
};

TEST_F(TargetStatementTest, EveryParameterKindRoundTrips) {
    TargetCommand insert(connection, settings);
    insert.addLine("insert into PRODUTOS(PRO_CODPROD,PRO_CODNCM,PRO_DESCRICAO,PRO_EQUIVALENTE,");
    insert.addLine("PRO_CODEAN13,PRO_ESTOQUE,PRO_DTENTRADA,PRO_VALCUSTO)");
    insert.addLine("values(:PRO_CODPROD,:PRO_CODNCM,:PRO_DESCRICAO,:PRO_EQUIVALENTE,");
    insert.addLine(":PRO_CODEAN13,:PRO_ESTOQUE,:PRO_DTENTRADA,:PRO_VALCUSTO)");
    // Leading and trailing spaces, a quote and a comma are kept in the value, so the round trip
    // proves the text is neither trimmed nor escaped.
    const std::string description = "  Eletr\xC3\xB4nicos \xC3\xA7 'L.G.', Ltda  ";
    insert.setFloat(":PRO_CODPROD", 7);
    insert.setFloat("PRO_CODNCM", 85171231.25);
    insert.setText("PRO_DESCRICAO", description);
    insert.setText("PRO_EQUIVALENTE", "");
    // PRO_CODEAN13 stays unset.
    insert.setSmallInt("PRO_ESTOQUE", -32768);
    insert.setDate("PRO_DTENTRADA", 40537);  // 25 December 2010
    insert.setCurrency("PRO_VALCUSTO", 12345678);
    insert.execute();
    connection.commit();

    TargetQuery query(connection, settings);
    openRow(query, "select * from PRODUTOS where PRO_CODPROD = :KEY", 7);

    auto code = query.field("PRO_CODPROD");
    EXPECT_EQ(code.kind, ColumnKind::Integer);
    EXPECT_EQ(code.integer, 7);
    auto ncm = query.field("PRO_CODNCM");
    EXPECT_EQ(ncm.kind, ColumnKind::Floating);
    EXPECT_EQ(ncm.floating, 85171231.25);
    auto text = query.field("PRO_DESCRICAO");
    EXPECT_EQ(text.kind, ColumnKind::Text);
    EXPECT_FALSE(text.null);
    EXPECT_EQ(text.text, description);
    auto empty = query.field("PRO_EQUIVALENTE");
    EXPECT_FALSE(empty.null) << "an empty text is a value, not NULL";
    EXPECT_EQ(empty.text, "");
    EXPECT_TRUE(query.field("PRO_CODEAN13").null) << "an unset parameter is NULL";
    auto flag = query.field("PRO_ESTOQUE");
    EXPECT_EQ(flag.kind, ColumnKind::Integer);
    EXPECT_EQ(flag.integer, -32768);
    auto date = query.field("PRO_DTENTRADA");
    EXPECT_EQ(date.kind, ColumnKind::DateTime);
    EXPECT_EQ(date.timestamp.year, 2010);
    EXPECT_EQ(date.timestamp.month, 12);
    EXPECT_EQ(date.timestamp.day, 25);
    EXPECT_EQ(date.timestamp.hour, 0);
    auto money = query.field("PRO_VALCUSTO");
    EXPECT_EQ(money.kind, ColumnKind::Currency);
    EXPECT_EQ(money.integer, 12345678);
    EXPECT_EQ(money.asText(), "1234,5678");
    // The field keeps a pointer to the settings object the query was given, not a copy of it, so
    // the address must match.
    EXPECT_EQ(money.settings, &settings);
    // Columns the insert did not name come back NULL, whatever their type.
    for (const char* column : {"PRO_DTVENDA", "PRO_FOTO", "PRO_QTDMIN", "PRO_VALVENDA"}) {
        EXPECT_TRUE(query.field(column).null) << column;
    }
}

TEST_F(TargetStatementTest, CurrencyTravelsAsAnExactScaledInteger) {
    // Amounts a double cannot hold exactly prove that no double is involved.
    const std::int64_t amounts[] = {12345678,
                                    12346,
                                    0,
                                    -1,
                                    1,
                                    999999999999999999LL,
                                    -999999999999999999LL,
                                    123456789012345677LL};
    TargetCommand insert(connection, settings);
    insert.addLine("insert into PECASMANUAL (PEM_IDOS, PEM_VALTOTAL) values (:ID, :VALOR)");
    // The command text is set once and only the values change between executes, so one prepared
    // insert serves every row.
    for (std::size_t i = 0; i < std::size(amounts); ++i) {
        insert.setFloat("ID", static_cast<double>(i));
        insert.setCurrency("VALOR", amounts[i]);
        insert.execute();
    }
    connection.commit();
    TargetQuery query(connection, settings);
    for (std::size_t i = 0; i < std::size(amounts); ++i) {
        openRow(query, "select PEM_VALTOTAL from PECASMANUAL where PEM_IDOS = :KEY",
                static_cast<double>(i));
        auto value = query.field("PEM_VALTOTAL");
        EXPECT_EQ(value.kind, ColumnKind::Currency);
        EXPECT_EQ(value.integer, amounts[i]) << i;
        // asCurrency must give back the same scaled integer that the raw integer field holds.
        EXPECT_EQ(value.asCurrency(), amounts[i]) << i;
    }
}

TEST_F(TargetStatementTest, DatesRoundTripAsDayCounts) {
    struct Case {
        std::int32_t dayCount;
        int year, month, day;
    };
    // Day 0 is 30 December 1899. Days 60 and 61 are 28 February and 1 March 1900, so no 29
    // February 1900 is counted, while 36585 does reach 29 February 2000.
    const Case cases[] = {{0, 1899, 12, 30},    {-1, 1899, 12, 29}, {2, 1900, 1, 1},
                          {60, 1900, 2, 28},    {61, 1900, 3, 1},   {40537, 2010, 12, 25},
                          {36585, 2000, 2, 29}, {73051, 2100, 1, 1}};
    TargetCommand insert(connection, settings);
    insert.addLine("insert into CLIENTES (CLI_COD, CLI_DTCAD) values (:CLI_COD, :CLI_DTCAD)");
    for (const auto& c : cases) {
        insert.setFloat("CLI_COD", c.dayCount);
        insert.setDate("CLI_DTCAD", c.dayCount);
        insert.execute();
    }
    connection.commit();
    TargetQuery query(connection, settings);
    for (const auto& c : cases) {
        openRow(query, "select CLI_DTCAD from CLIENTES where CLI_COD = :KEY", c.dayCount);
        auto t = query.field("CLI_DTCAD").timestamp;
        EXPECT_EQ(t.year, c.year) << c.dayCount;
        EXPECT_EQ(t.month, c.month) << c.dayCount;
        EXPECT_EQ(t.day, c.day) << c.dayCount;
        // asNumber on a date field gives back the day count it was stored from.
        EXPECT_EQ(query.field("CLI_DTCAD").asNumber(), c.dayCount);
    }
}

TEST_F(TargetStatementTest, TextsReachVarcharAndBlobColumnsUnchanged) {
    struct Case {
        double code;
        std::string text;
    };
    const Case cases[] = {{1, ""},
                          {2, " R$ 1.234,56 "},
                          {3, "Observa\xC3\xA7\xC3\xA3o\r\nsegunda linha"},
                          {4, std::string(40000, 'x') + "fim"},  // beyond one VARCHAR parameter
                          {5, "1234,56"}};
    TargetCommand insert(connection, settings);
    for (const auto& c : cases) {
        insert.clearSql();
        insert.addLine("Insert into ORDEMSERVICO (OS_CODORDEM, OS_OBS, OS_VALTOTAL)");
        insert.addLine("Values (:OS_CODORDEM, :OS_OBS, :OS_VALTOTAL)");
        insert.setFloat("OS_CODORDEM", c.code);
        insert.setText("OS_OBS", c.text);
        if (c.text.size() <= 255) insert.setText("OS_VALTOTAL", c.text);
        insert.execute();
    }
    connection.commit();
    TargetQuery query(connection, settings);
    for (const auto& c : cases) {
        openRow(query, "select OS_OBS, OS_VALTOTAL from ORDEMSERVICO where OS_CODORDEM = :KEY",
                c.code);
        auto blob = query.field("OS_OBS");
        EXPECT_FALSE(blob.null) << c.code;
        EXPECT_EQ(blob.text, c.text) << c.code;
        // The column name is given in lower case, so field lookup must ignore case.
        auto money = query.field("os_valtotal");
        if (c.text.size() <= 255) {
            EXPECT_FALSE(money.null);
            EXPECT_EQ(money.text, c.text);
        } else {
            EXPECT_TRUE(money.null);
        }
    }
}

TEST_F(TargetStatementTest, KeysAreAssignedOnInsertAndFoundByTheLookups) {
    TargetCommand insert(connection, settings);
    // Clients are inserted one at a time with a commit after each. The keys assigned on insert run
    // 1, 2, 3 in that order, so code 20 gets CLI_ID 2.
    for (double code : {10.0, 20.0, 30.0}) {
        insert.clearSql();
        insert.addLine("Insert into CLIENTES (CLI_COD,CLI_NOME) Values (:CLI_COD, :CLI_NOME)");
        insert.setFloat("CLI_COD", code);
        insert.setText("CLI_NOME", "cliente");
        insert.execute();
        connection.commit();
    }
    insert.clearSql();
    insert.addLine("Insert into MARCAS (MA_CODMARCA,MA_NOME,MA_USOOS)");
    insert.addLine("Values (:MA_CODMARCA, :MA_NOME, :MA_USOOS)");
    insert.setFloat("MA_CODMARCA", 1);
    insert.setText("MA_NOME", "LG Eletr\xC3\xB4nicos Ltda");
    insert.setSmallInt("MA_USOOS", 1);
    insert.execute();
    connection.commit();

    // The client code is given as a text and compared as a number; brand and
    // type are outer joins that do not involve the client.
    TargetQuery lookup(connection, settings);
    lookup.addLine("select TP_ID, TP_DESCRICAO, MA_ID, MA_NOME, CLI_ID, CLI_COD from CLIENTES");
    lookup.addLine("left join MARCAS on MA_NOME = :MARCA");
    lookup.addLine("left join TIPOPRODUTO on TP_DESCRICAO = :TIPO");
    lookup.addLine("where CLI_COD = :CODCLI");
    // The code travels as the text "20" and still matches the numeric column. The two joins only
    // decide whether MA_ID and TP_ID are filled in.
    lookup.setText("CODCLI", "20");
    lookup.setText("MARCA", "LG Eletr\xC3\xB4nicos Ltda");
    lookup.setText("TIPO", "Televisor");
    lookup.open();
    ASSERT_TRUE(lookup.active());
    ASSERT_FALSE(lookup.empty());
    auto id = lookup.field("cli_id");
    EXPECT_EQ(id.kind, ColumnKind::Integer);
    // Client code 20 was the second insert, so it received key 2.
    EXPECT_EQ(id.integer, 2);
    EXPECT_EQ(id.asText(), "2");
    EXPECT_EQ(lookup.field("CLI_COD").asNumber(), 20);
    EXPECT_EQ(lookup.field("MA_ID").integer, 1);
    // No TIPOPRODUTO row exists, so the left join leaves TP_ID NULL. A NULL field reads as an
    // empty text.
    EXPECT_TRUE(lookup.field("TP_ID").null);
    EXPECT_EQ(lookup.field("TP_ID").asText(), "");
    lookup.close();
    EXPECT_FALSE(lookup.active());
}

TEST_F(TargetStatementTest, ALookupWithNoRowReadsNullAndUnknownColumnsAreErrors) {
    TargetQuery lookup(connection, settings);
    lookup.addLine("select OS_ID, OS_CODORDEM, PRO_ID, PRO_DESCRICAO from ORDEMSERVICO");
    lookup.addLine("left join PRODUTOS on PRO_DESCRICAO = :DESCRICAO");
    lookup.addLine("where OS_CODORDEM = :CODOS");
    lookup.setText("CODOS", "77");
    lookup.setText("DESCRICAO", "Capacitor");
    // No order has code 77, so the open succeeds with an active but empty result, and the left
    // join never runs.
    lookup.open();
    EXPECT_TRUE(lookup.active());
    EXPECT_TRUE(lookup.empty());
    for (const char* column : {"OS_ID", "os_codordem", "PRO_ID", "PRO_DESCRICAO"}) {
        auto f = lookup.field(column);
        EXPECT_TRUE(f.null) << column;
        EXPECT_EQ(f.asText(), "") << column;
    }
    // On an empty result every field reads NULL, gives "" as text and gives 0 as a number. It
    // still keeps the column kind from the statement's description.
    for (const char* column : {"OS_ID", "PRO_ID"}) EXPECT_EQ(lookup.field(column).asNumber(), 0);
    EXPECT_EQ(lookup.field("OS_ID").kind, ColumnKind::Integer);
    try {
        lookup.field("OS_NOPE");
        FAIL() << "an unknown column was read";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "ZQryBusca : Field not found : \"OS_NOPE\"");
    }
}

TEST_F(TargetStatementTest, OrderNumbersGivenAsDigitsMatchAndAnEmptyOneIsAnError) {
    TargetCommand insert(connection, settings);
    insert.addLine("Insert into ORDEMSERVICO (OS_CODORDEM) Values (:OS_CODORDEM)");
    insert.setFloat("OS_CODORDEM", 12);
    insert.execute();
    connection.commit();
    TargetQuery lookup(connection, settings);
    lookup.addLine("select OS_ID from ORDEMSERVICO where OS_CODORDEM = :CODOS");
    // "0012" is compared as a number and matches order 12. That order is the only row, so its
    // OS_ID is 1.
    lookup.setText("CODOS", "0012");
    lookup.open();
    ASSERT_FALSE(lookup.empty());
    EXPECT_EQ(lookup.field("OS_ID").integer, 1);
    lookup.setText("CODOS", "");
    // An empty text cannot be compared with the numeric column. The open raises FirebirdError, and
    // the next open on the same query still works.
    EXPECT_THROW(lookup.open(), FirebirdError);
    // The connection goes on.
    lookup.setText("CODOS", "12");
    lookup.open();
    EXPECT_FALSE(lookup.empty());
}

TEST_F(TargetStatementTest, ReplacingTheTextDropsValuesButNotThePreparedStatement) {
    const char* lines[] = {"Insert into CLIENTES (CLI_COD, CLI_NOME, CLI_DTCAD)",
                           "Values (:CLI_COD, :CLI_NOME, :CLI_DTCAD)"};
    TargetCommand insert(connection, settings);
    auto before = connection.statementsPrepared();
    // Both passes send the same text after clearSql. The prepared statement is reused, so only one
    // prepare is counted, but the values set in the first pass are dropped.
    for (double code : {1.0, 2.0}) {
        insert.clearSql();
        for (auto* line : lines) insert.addLine(line);
        insert.setFloat("CLI_COD", code);
        if (code == 1) {
            insert.setText("CLI_NOME", "primeiro");
            insert.setDate("CLI_DTCAD", 40537);
        }
        insert.execute();
    }
    connection.commit();
    EXPECT_EQ(connection.statementsPrepared() - before, 1u);
    TargetQuery query(connection, settings);
    openRow(query, "select CLI_NOME, CLI_DTCAD from CLIENTES where CLI_COD = :KEY", 2);
    // Row 2 set only CLI_COD, so both of the other columns must come back NULL.
    EXPECT_TRUE(query.field("CLI_NOME").null) << "a value of the previous text carried over";
    EXPECT_TRUE(query.field("CLI_DTCAD").null);

    // Two texts that alternate row after row are prepared once each.
    before = connection.statementsPrepared();
    // Rows 0, 2 and 4 use the first text and rows 1, 3 and 5 the second. Switching texts does not
    // prepare again, so 6 executes cost 2 prepares.
    for (int row = 0; row < 6; ++row) {
        insert.clearSql();
        if (row % 2 == 0) {
            insert.addLine(
                "Insert into PECASMANUAL(PEM_IDOS, PEM_DESCRICAO) Values (:PEM_IDOS, "
                ":PEM_DESCRICAO)");
            insert.setFloat("PEM_IDOS", row);
            insert.setText("PEM_DESCRICAO", "manual");
        } else {
            insert.addLine(
                "Insert into PECASESTOQUE(PEE_IDOS, PEE_CONTESTQ) Values (:PEE_IDOS, "
                ":PEE_CONTESTQ)");
            insert.setFloat("PEE_IDOS", row);
            insert.setSmallInt("PEE_CONTESTQ", 1);
        }
        insert.execute();
        connection.commit();
    }
    EXPECT_EQ(connection.statementsPrepared() - before, 2u);
    openRow(query, "select count(*) AS N from PECASMANUAL where PEM_IDOS >= :KEY", 0);
    // Only the even rows 0, 2 and 4 went into PECASMANUAL, so the count is 3.
    EXPECT_EQ(query.field("N").integer, 3);
}

TEST_F(TargetStatementTest, EightTextsStayPreparedAndTheLeastRecentlyUsedGoesFirst) {
    TargetQuery query(connection, settings);
    auto open = [&](int n) {
        query.clearSql();
        query.addLine("select " + std::to_string(n) + " as N from RDB$DATABASE");
        query.open();
        EXPECT_EQ(query.field("N").integer, n);
    };
    const auto before = connection.statementsPrepared();
    // The second round reuses the eight texts prepared in the first, so 16 opens cost 8 prepares.
    for (int round = 0; round < 2; ++round) {
        for (int n = 1; n <= 8; ++n) open(n);
    }
    EXPECT_EQ(connection.statementsPrepared() - before, 8u);
    // Opening 9 makes a ninth text, so the one used longest ago, text 1, is dropped.
    open(9);  // drops the text of 1, used longest ago
    // Text 8 is still cached, so the count stays at 9. Text 1 was dropped and must be prepared
    // again, which makes 10.
    open(8);
    EXPECT_EQ(connection.statementsPrepared() - before, 9u);
    open(1);
    EXPECT_EQ(connection.statementsPrepared() - before, 10u);
}

TEST_F(TargetStatementTest, AnUnknownParameterNameIsAClearError) {
    TargetCommand insert(connection, settings);
    insert.addLine("Insert into MARCAS (MA_NOME) Values (:MA_NOME)");
    try {
        // An unknown name is refused when the value is set, before anything runs.
        insert.setText("MA_NOMEX", "x");
        FAIL() << "an unknown parameter was accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "ZQry_Firebird : Parameter not found : \"MA_NOMEX\"");
    }
}

TEST_F(TargetStatementTest, ARefusedRowRaisesTheLibraryMessageAndTheConnectionGoesOn) {
    TargetCommand insert(connection, settings);
    insert.addLine("Insert into CLIENTES (CLI_ID, CLI_COD, CLI_NOME) Values (:ID, :COD, :NOME)");
    insert.setFloat("ID", 5);
    insert.setFloat("COD", 1);
    insert.setText("NOME", "primeiro");
    insert.execute();
    connection.commit();
    try {
        insert.execute();
        FAIL() << "a duplicate key was accepted";
    } catch (const FirebirdError& error) {
        std::string message = error.what();
        // rfind with position 0 can only match at the start, so this checks that the message
        // begins with the prefix.
        EXPECT_EQ(message.rfind("ZQry_Firebird: ", 0), 0u) << message;
        EXPECT_NE(message.find("violation of PRIMARY or UNIQUE KEY constraint"), std::string::npos)
            << message;
        // -803 is the SQL code Firebird reports for a duplicate primary or unique key.
        EXPECT_EQ(error.sqlCode(), -803);
        EXPECT_EQ(error.gdsCode(), isc_unique_key_violation);
    }
    // Committing after the refused row shows that the transaction can go on after a failed
    // execute.
    connection.commit();
    // A text longer than its column is refused the same way.
    insert.setFloat("ID", 6);
    insert.setText("NOME", std::string(256, 'n'));
    try {
        insert.execute();
        FAIL() << "an overlong text was accepted";
    } catch (const FirebirdError& error) {
        EXPECT_NE(std::string(error.what()).find("string right truncation"), std::string::npos)
            << error.what();
        EXPECT_TRUE(error.hasCode(isc_string_truncation)) << error.what();
    }
    connection.commit();
    // ID is still 6 and the overlong attempt wrote nothing, so this insert succeeds and CLI_ID 5
    // and 6 are both present.
    insert.setText("NOME", "segundo");
    insert.execute();
    connection.commit();

    TargetQuery query(connection, settings);
    openRow(query, "select count(*) as N, max(CLI_NOME) as NOME from CLIENTES where CLI_ID >= :KEY",
            0);
    EXPECT_EQ(query.field("N").integer, 2);
    // "segundo" sorts after "primeiro", so max() returns the newer name.
    EXPECT_EQ(query.field("NOME").text, "segundo");
}

TEST_F(TargetStatementTest, CommittedRowsAreVisibleFromASecondAttachment) {
    TargetConnection second;
    second.parameters = db.target();
    second.connect();
    // The count query runs on its own attachment, so it only sees rows committed by the first
    // connection.
    TargetQuery count(second, settings, "contagem");
    count.addLine("select count(*) as N from MARCAS");

    TargetCommand insert(connection, settings);
    insert.addLine("Insert into MARCAS (MA_NOME) Values (:MA_NOME)");
    insert.setText("MA_NOME", "Philco");
    insert.execute();
    count.open();
    // The insert has executed but is not committed, so the second attachment still counts 0.
    EXPECT_EQ(count.field("N").integer, 0) << "an uncommitted row was visible";
    connection.commit();
    count.open();
    EXPECT_EQ(count.field("N").integer, 1);

    // The first attachment goes on in the same transaction.
    ASSERT_TRUE(connection.connected());
    insert.setText("MA_NOME", "Gradiente");
    insert.execute();
    connection.commit();
    count.open();
    EXPECT_EQ(count.field("N").integer, 2);
}

TEST_F(TargetStatementTest, ConnectingAgainDoesNothingAndDisconnectingRollsBack) {
    TargetCommand insert(connection, settings);
    insert.addLine("Insert into TIPOPRODUTO (TP_DESCRICAO) Values (:TP_DESCRICAO)");
    insert.setText("TP_DESCRICAO", "Televisor");
    insert.execute();
    auto prepared = connection.statementsPrepared();

    // A second connect on an attached connection keeps the same transaction. The count therefore
    // sees the uncommitted row, and only the count query adds a prepare.
    connection.connect();  // already connected: the uncommitted row is still ours
    TargetQuery count(connection, settings);
    count.addLine("select count(*) as N from TIPOPRODUTO");
    count.open();
    EXPECT_EQ(count.field("N").integer, 1);
    EXPECT_EQ(connection.statementsPrepared(), prepared + 1);

    connection.disconnect();
    connection.disconnect();  // harmless when already disconnected
    EXPECT_FALSE(connection.connected());
    // Executing while disconnected raises a runtime_error instead of reattaching.
    EXPECT_THROW(insert.execute(), std::runtime_error);

    connection.connect();
    count.open();
    EXPECT_EQ(count.field("N").integer, 0) << "disconnecting kept an uncommitted row";
    // Statements prepared on the earlier attachment are prepared again.
    insert.execute();
    connection.commit();
    count.open();
    EXPECT_EQ(count.field("N").integer, 1);
    // The prepare count starts over with the new attachment. The count query and the insert are
    // each prepared once, and the second count reuses its statement, which makes 2.
    EXPECT_EQ(connection.statementsPrepared(), 2u);
}

}  // namespace
}  // namespace carrelo
