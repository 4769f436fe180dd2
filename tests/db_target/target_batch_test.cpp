// Blocks of many rows against a real target (the embedded engine, or the
// Firebird 2.5 server when the suite runs against it), in the form that
// target gets: each row with its own values and lookup, the rows not written
// named, a shape the server does not prepare refused before anything is
// sent, and the connection the block's alone while it runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "db/target_batch.h"
#include "db/target_connection.h"
#include "db/target_statement.h"
#include "tests/support/target_database.h"

namespace carrelo {
namespace {

using Outcome = TargetBatch::Outcome;

class TargetBlocks : public ::testing::Test {
  protected:
    void SetUp() override {
        connection.parameters = db.target();
        connection.connect();
    }

    void execute(const std::string& sql) {
        TargetCommand command(connection, settings, "test");
        command.addLine(sql);
        command.execute();
        connection.commit();
    }

    std::vector<std::string> column(const std::string& sql) {
        TargetConnection reader;
        reader.parameters = db.target();
        reader.connect();
        TargetQuery query(reader, settings, "test");
        query.addLine("select list(V, '|') as L from (" + sql + ")");
        query.open();
        std::vector<std::string> values;
        const std::string list = query.field("L").asText();
        for (std::size_t at = 0; !list.empty() && at <= list.size();) {
            const auto bar = std::min(list.find('|', at), list.size());
            values.push_back(list.substr(at, bar - at));
            at = bar + 1;
        }
        return values;
    }

    test::TemporaryTargetDatabase db;
    TargetConnection connection;
    RegionalSettings settings = RegionalSettings::brazilian();
};

// Service orders that find their client in the block, and parts of another
// kind of row, each INSERT in its own guard.
BatchStatements ordersAndParts() {
    BatchStatements s;
    s.lookup = "select C.CLI_ID from CLIENTES C where C.CLI_COD = :CLI_COD";
    s.lookupInto = ":FOUND_CLI_ID";
    s.locals = {"FOUND_CLI_ID TYPE OF COLUMN CLIENTES.CLI_ID", "OS_IDCLI TYPE OF COLUMN ORDEMSERVICO.OS_IDCLI"};
    s.prelude = "IF (ROW_KIND = 0 AND FOUND_CLI_ID IS NULL) THEN OUTCOME = 1;\nOS_IDCLI = FOUND_CLI_ID;";
    s.inserts = {"Insert into ORDEMSERVICO (OS_IDCLI, OS_MODELO, OS_CODORDEM) Values (:OS_IDCLI, :OS_MODELO, :OS_CODORDEM)",
                 "Insert into PECASMANUAL (PEM_DESCRICAO, PEM_QTD) Values (:PEM_DESCRICAO, :PEM_QTD)"};
    return s;
}

TEST_F(TargetBlocks, RunEveryRowWithItsOwnValuesAndNameTheRowsNotWritten) {
    execute("Insert into CLIENTES (CLI_COD, CLI_NOME) Values (1, 'Ana')");
    execute("alter table ORDEMSERVICO add constraint CK_MODELO check (OS_MODELO <> 'Recusado')");

    const BatchStatements statements = ordersAndParts();
    TargetBatch batch(connection, statements, 10);
    ASSERT_GE(batch.capacity(), 5);
    TargetCommand insert(connection, settings);
    TargetQuery lookup(connection, settings);
    struct Row {
        int kind;
        double client;
        std::string text;
        Outcome expected;
    };
    const Row rows[] = {
        {0, 1, "TV", Outcome::Written},
        {0, 99, "Som", Outcome::LeftOut},  // no such client
        {0, 1, "Recusado", Outcome::Failed},
        {1, 0, "Solda", Outcome::Written},
        {0, 1, "R\xC3\xA1" "dio", Outcome::Written},
    };
    double order = 0;
    for (const Row& r : rows) {
        insert.clearSql();
        insert.addLine(statements.inserts[static_cast<std::size_t>(r.kind)]);
        lookup.clearSql();
        lookup.addLine(statements.lookup);
        lookup.setFloat("CLI_COD", r.client);
        if (r.kind == 0) {
            insert.setText("OS_MODELO", r.text);
            insert.setFloat("OS_CODORDEM", ++order);
        } else {
            insert.setText("PEM_DESCRICAO", r.text);
            insert.setFloat("PEM_QTD", 2);
        }
        ASSERT_TRUE(batch.add(r.kind, insert, &lookup));
    }
    batch.start();
    const std::vector<Outcome> outcomes = batch.finish();
    connection.commit();
    ASSERT_EQ(outcomes.size(), std::size(rows));
    for (std::size_t i = 0; i < outcomes.size(); ++i) EXPECT_EQ(outcomes[i], rows[i].expected) << "row " << i;

    // Each written row with its own values, the client found for it.
    EXPECT_EQ(column("select OS_MODELO || ':' || cast(OS_CODORDEM as integer) || ':' || OS_IDCLI as V from "
                     "ORDEMSERVICO order by OS_ID"),
              (std::vector<std::string>{"TV:1:1", "R\xC3\xA1" "dio:4:1"}));
    EXPECT_EQ(column("select PEM_DESCRICAO || ':' || cast(PEM_QTD as integer) as V from PECASMANUAL"),
              (std::vector<std::string>{"Solda:2"}));
}

TEST_F(TargetBlocks, AShapeTheServerDoesNotPrepareIsRefusedWithNothingSent) {
    struct Case {
        const char* what;
        BatchStatements statements;
        const char* message;  // the server's, in the refusal
    };
    BatchStatements badPrelude = ordersAndParts();
    badPrelude.prelude = "THIS IS NO PSQL;";
    BatchStatements unknownTable = ordersAndParts();
    unknownTable.inserts[1] = "Insert into NO_SUCH_TABLE (PEM_DESCRICAO) Values (:PEM_DESCRICAO)";
    for (const Case& c : {Case{"a prelude the server cannot compile", badPrelude, "Token unknown"},
                          Case{"a statement that does not prepare alone", unknownTable, "NO_SUCH_TABLE"}}) {
        TargetBatch batch(connection, c.statements, 10);
        try {
            batch.capacity();
            ADD_FAILURE() << c.what << ": prepared";
        } catch (const BlockRefused& refused) {
            EXPECT_NE(std::string(refused.what()).find(c.message), std::string::npos) << refused.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.what << ": " << e.what();
        }
    }
    EXPECT_TRUE(column("select OS_MODELO as V from ORDEMSERVICO").empty());
}

// The rows of a block travel in one message, each text at its length (a
// text for a blob column too), and a 2.5 server takes 64 KB of it: there a
// row whose texts take more than its share goes on its own; a 3.0 server
// takes it in the block.
TEST_F(TargetBlocks, ARowWhoseTextsPassItsShareOfThe25ServersMessageGoesAlone) {
    BatchStatements statements;
    statements.inserts = {"Insert into ORDEMSERVICO (OS_CODORDEM, OS_MODELO, OS_OBS) Values (:OS_CODORDEM, :OS_MODELO, "
                          ":OS_OBS)"};
    TargetBatch batch(connection, statements, 10);
    const int capacity = batch.capacity();
    TargetCommand insert(connection, settings);
    auto add = [&](double order, std::size_t observation) {
        insert.clearSql();
        insert.addLine(statements.inserts[0]);
        insert.setFloat("OS_CODORDEM", order);
        insert.setText("OS_MODELO", "TV");
        insert.setText("OS_OBS", std::string(observation, 'o'));
        return batch.add(0, insert, nullptr);
    };
    // Three long texts together would be more than 64 KB.
    EXPECT_TRUE(add(1, 100));
    for (double order : {2, 3, 4}) EXPECT_EQ(add(order, 30000), !test::againstFb25()) << capacity << " rows a block";
    EXPECT_TRUE(add(5, 200));
    batch.start();
    const auto outcomes = batch.finish();
    connection.commit();
    EXPECT_EQ(outcomes.size(), test::againstFb25() ? 2u : 5u);
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), Outcome::Written),
              static_cast<std::ptrdiff_t>(outcomes.size()));
}

// Texts in a block reach the column, and are compared in the lookup, as a
// statement alone has them: accents kept; a text that is not well-formed
// UTF-8 goes alone, where the server refuses it (a 3.0 server would refuse
// the block's whole message, and a 2.5 server's block, which takes texts in
// NONE, a byte a character, would compare it instead); on a 2.5 server a
// text of more bytes than its column has characters goes alone too.
TEST_F(TargetBlocks, TextsReachTheColumnAndTheLookupAsAStatementAloneHasThem) {
    execute("Insert into CLIENTES (CLI_COD, CLI_NOME) Values (1, 'Jo\xC3\xA3o Ara\xC3\xBAjo')");
    BatchStatements statements;
    statements.lookup = "select C.CLI_ID from CLIENTES C where C.CLI_NOME = :CLI_NOME";
    statements.lookupInto = ":FOUND_CLI_ID";
    statements.locals = {"FOUND_CLI_ID TYPE OF COLUMN CLIENTES.CLI_ID", "OS_IDCLI TYPE OF COLUMN ORDEMSERVICO.OS_IDCLI"};
    statements.prelude = "IF (FOUND_CLI_ID IS NULL) THEN OUTCOME = 1;\nOS_IDCLI = FOUND_CLI_ID;";
    statements.inserts = {"Insert into ORDEMSERVICO (OS_IDCLI, OS_MODELO, OS_CODORDEM) Values (:OS_IDCLI, :OS_MODELO, "
                          ":OS_CODORDEM)"};
    const std::string accented = "R\xC3\xA1" "dio Port\xC3\xA1til \xE2\x82\xAC";  // "Rádio Portátil €"
    std::string wide;  // 255 characters, 510 bytes: the column takes it
    for (int i = 0; i < 255; ++i) wide += "\xC3\xA7";
    struct Row {
        const char* what;
        std::string client, model;
        bool inBlock;      // travels in the block (else: add() leaves it for alone)
        Outcome expected;  // in the block, and alone
    };
    const Row rows[] = {
        {"accents, found by an accented name", "Jo\xC3\xA3o Ara\xC3\xBAjo", accented, true, Outcome::Written},
        {"the name without its accents", "Joao Araujo", "TV", true, Outcome::LeftOut},
        {"a malformed text", "Jo\xC3\xA3o Ara\xC3\xBAjo", "Bad \xC3( byte", false, Outcome::Failed},
        {"a malformed name", "Jo\xC3( Ara\xC3\xBAjo", "TV", false, Outcome::Failed},
        {"as wide as the column, in characters", "Jo\xC3\xA3o Ara\xC3\xBAjo", wide, !test::againstFb25(),
         Outcome::Written},
    };
    TargetBatch batch(connection, statements, 10);
    ASSERT_GE(batch.capacity(), 5);
    TargetCommand insert(connection, settings);
    TargetQuery lookup(connection, settings);
    auto set = [&](const Row& r, double order) {
        insert.clearSql();
        insert.addLine(statements.inserts[0]);
        lookup.clearSql();
        lookup.addLine(statements.lookup);
        lookup.setText("CLI_NOME", r.client);
        insert.setText("OS_MODELO", r.model);
        insert.setFloat("OS_CODORDEM", order);
    };
    std::vector<Outcome> expected;
    double order = 0;
    for (const Row& r : rows) {
        set(r, ++order);
        EXPECT_EQ(batch.add(0, insert, &lookup), r.inBlock) << r.what;
        if (r.inBlock) expected.push_back(r.expected);
    }
    batch.start();
    EXPECT_EQ(batch.finish(), expected);
    connection.commit();

    // Alone, each row comes to the same.
    TargetConnection alone;
    alone.parameters = db.target();
    alone.connect();
    TargetCommand aloneInsert(alone, settings);
    TargetQuery aloneLookup(alone, settings);
    auto runAlone = [&](const Row& r, double number) {
        aloneLookup.clearSql();
        aloneLookup.addLine(statements.lookup);
        try {
            aloneLookup.setText("CLI_NOME", r.client);
            aloneLookup.open();
        } catch (const std::exception&) {
            return Outcome::Failed;
        }
        if (aloneLookup.empty()) return Outcome::LeftOut;
        aloneInsert.clearSql();
        aloneInsert.addLine(statements.inserts[0]);
        aloneInsert.setFloat("OS_IDCLI", aloneLookup.field("CLI_ID").asNumber());
        aloneInsert.setText("OS_MODELO", r.model);
        aloneInsert.setFloat("OS_CODORDEM", number);
        try {
            aloneInsert.execute();
        } catch (const std::exception&) {
            return Outcome::Failed;
        }
        return Outcome::Written;
    };
    order = 100;
    for (const Row& r : rows) EXPECT_EQ(runAlone(r, ++order), r.expected) << r.what;
    alone.commit();

    // What the block wrote is what the statements alone wrote.
    EXPECT_EQ(column("select OS_MODELO || ':' || OS_IDCLI as V from ORDEMSERVICO where OS_CODORDEM < 5 order by OS_ID"),
              (std::vector<std::string>{accented + ":1"}));
    EXPECT_EQ(column("select OS_MODELO || ':' || OS_IDCLI as V from ORDEMSERVICO where OS_CODORDEM = 101"),
              (std::vector<std::string>{accented + ":1"}));
    EXPECT_EQ(column("select char_length(OS_MODELO) || ':' || octet_length(OS_MODELO) as V from ORDEMSERVICO where "
                     "OS_CODORDEM in (5, 105)"),
              std::vector<std::string>(test::againstFb25() ? 1 : 2, "255:510"));
}

// While a block runs on its own thread, the connection is that thread's: a
// cached statement that gives way to another waits to be freed, and any
// other use is refused instead of racing with the block.
TEST_F(TargetBlocks, NothingElseUsesTheConnectionWhileABlockRuns) {
    // The block holds for a second and a half at its second row.
    execute("create trigger HOLD for CLIENTES before insert as declare t timestamp; begin "
            "if (new.CLI_COD = 2) then begin t = cast('NOW' as timestamp); "
            "while (datediff(millisecond from t to cast('NOW' as timestamp)) < 1500) do t = t; end end");
    TargetQuery other(connection, settings);
    auto query = [&](int n) {
        other.clearSql();
        other.addLine("select " + std::to_string(n) + " as N from RDB$DATABASE where 1 = :A");
        other.setFloat("A", 1);
    };
    for (int n = 1; n <= 8; ++n) {  // as many as stay prepared
        query(n);
        other.open();
    }

    BatchStatements statements;
    statements.inserts = {"Insert into CLIENTES (CLI_COD, CLI_NOME) Values (:CLI_COD, :CLI_NOME)"};
    TargetBatch batch(connection, statements, 10);
    ASSERT_GE(batch.capacity(), 3);
    TargetCommand insert(connection, settings);
    for (int code = 1; code <= 3; ++code) {
        insert.clearSql();
        insert.addLine(statements.inserts[0]);
        insert.setFloat("CLI_COD", code);
        insert.setText("CLI_NOME", "Cliente");
        ASSERT_TRUE(batch.add(0, insert, nullptr));
    }
    batch.start();
    query(9);  // the least recently used of the eight gives way: it waits to be freed
    EXPECT_THROW(other.open(), std::logic_error);
    EXPECT_THROW(connection.commit(), std::logic_error);
    const auto outcomes = batch.finish();
    EXPECT_EQ(outcomes, std::vector<Outcome>(3, Outcome::Written));

    // Back from the block, everything goes on as before.
    other.open();
    EXPECT_EQ(other.field("N").asText(), "9");
    query(1);
    other.open();
    EXPECT_EQ(other.field("N").asText(), "1");
    connection.commit();
    EXPECT_EQ(column("select cast(CLI_COD as integer) as V from CLIENTES order by CLI_ID"),
              (std::vector<std::string>{"1", "2", "3"}));
}

}  // namespace
}  // namespace carrelo
