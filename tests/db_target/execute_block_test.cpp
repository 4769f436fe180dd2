// The text of the blocks that carry many rows: parameters declared as the
// statement's own parameters are, a text that stays within what the server
// prepares, and the rows the block names as not written.
#include <gtest/gtest.h>

#include <ibase.h>

#include "db/execute_block.h"

namespace carrelo {
namespace {

CharacterSets utf8Database() {
    CharacterSets sets;
    sets.defaultId = 4;
    sets.byId = {{0, {"NONE", 1}}, {4, {"UTF8", 4}}, {21, {"ISO8859_1", 1}}, {53, {"WIN1252", 1}}};
    return sets;
}

TEST(BlockDeclaration, TakesWhatTheStatementsParameterTakes) {
    struct Case {
        DescribedType type;
        std::string expected;
    };
    const Case cases[] = {
        // UTF8 describes four bytes a character; the default set goes unsaid.
        {{SQL_VARYING, 0, 1020, 4}, "VARCHAR(255)"},
        {{SQL_VARYING, 0, 60, 53}, "VARCHAR(60) CHARACTER SET WIN1252"},
        {{SQL_TEXT, 0, 8, 4}, "CHAR(2)"},
        // Exact numbers keep their storage, so they overflow where the column does.
        {{SQL_INT64, -4, 8, 1}, "NUMERIC(18,4)"},
        {{SQL_LONG, -2, 4, 2}, "NUMERIC(9,2)"},
        {{SQL_LONG, 0, 4, 0}, "INTEGER"},
        {{SQL_SHORT, 0, 2, 0}, "SMALLINT"},
        {{SQL_DOUBLE, 0, 8, 0}, "DOUBLE PRECISION"},
        {{SQL_TYPE_DATE, 0, 4, 0}, "DATE"},
        {{SQL_BLOB, 4, 8, 1}, "BLOB SUB_TYPE 1"},
        {{SQL_BLOB, 21, 8, 1}, "BLOB SUB_TYPE 1 CHARACTER SET ISO8859_1"},
        {{SQL_BLOB, 0, 8, 0}, "BLOB SUB_TYPE 0"},
    };
    for (const auto& c : cases) EXPECT_EQ(declarationOf(c.type, utf8Database()), c.expected) << c.expected;
    EXPECT_THROW(declarationOf({SQL_VARYING, 0, 10, 99}, utf8Database()), std::runtime_error);
}

// On a server of small messages a text in UTF8 travels in NONE, a byte a
// character: the server checks it against the column where it goes.
TEST(BlockDeclaration, TextsOfSeveralBytesACharacterGoInNoneWhereMessagesAreSmall) {
    struct Case {
        DescribedType type;
        std::string declaration;
        std::size_t bytes;  // in the message
    };
    const Case cases[] = {
        {{SQL_VARYING, 0, 1020, 4}, "VARCHAR(255) CHARACTER SET NONE", 255 + 12},
        {{SQL_VARYING, 0, 60, 53}, "VARCHAR(60) CHARACTER SET WIN1252", 60 + 12},
        {{SQL_TEXT, 0, 8, 4}, "CHAR(2)", 8 + 10},
        {{SQL_BLOB, 4, 8, 1}, "BLOB SUB_TYPE 1", 8 + 10},
        {{SQL_DOUBLE, 0, 8, 0}, "DOUBLE PRECISION", 8 + 10},
    };
    for (const auto& c : cases) {
        const DescribedType narrowed = narrowedForMessage(c.type, utf8Database());
        EXPECT_EQ(declarationOf(narrowed, utf8Database()), c.declaration) << c.declaration;
        EXPECT_EQ(messageBytesOf(narrowed), c.bytes) << c.declaration;
    }
}

BlockRow wideRow(int inputs) {
    BlockRow p;
    for (int i = 0; i < inputs; ++i)
        p.inputs.push_back({"COLUMN_" + std::to_string(i), "VARCHAR(255)", messageBytesOf({SQL_VARYING, 0, 1020, 4})});
    p.body = rowBody("", "", "", {"INSERT INTO T (A) VALUES (:COLUMN_0)"});
    return p;
}

TEST(BlockText, RowsThatFitStayWithinTheLongestTextTheServerTakes) {
    for (int inputs : {3, 40, 400}) {
        SCOPED_TRACE(inputs);
        const BlockRow p = wideRow(inputs);
        const int rows = rowsThatFit(p, 1000);
        ASSERT_GE(rows, 1);
        EXPECT_LE(blockText(p, rows).size(), kLongestStatementText);
        if (rows < 255) {
            EXPECT_GT(blockText(p, rows + 1).size(), kLongestStatementText);
        }
    }
    EXPECT_EQ(rowsThatFit(wideRow(3), 10), 10);
}

// Firebird 2.5 takes a message of at most 64 KB, and a block's rows share
// one request's 255 contexts.
TEST(BlockText, RowsThatFitStayWithinTheMessageAndTheContextsOfTheServer) {
    BlockRow orders = wideRow(13);  // 13 texts of 255 characters in UTF8: some 13 KB a row
    orders.body = rowBody("select C.CLI_ID from CLIENTES C left join MARCAS M on M.MA_NOME = :COLUMN_1 "
                          "left join TIPOPRODUTO T on T.TP_DESCRICAO = :COLUMN_2 where C.CLI_COD = :COLUMN_3",
                          ":FOUND", "", {"INSERT INTO T (A) VALUES (:COLUMN_0)"});
    BlockRow narrow;
    narrow.inputs.push_back({"CODE", "INTEGER", messageBytesOf({SQL_LONG, 0, 4, 0})});
    narrow.body = rowBody("", "", "", {"INSERT INTO T (A) VALUES (:CODE)"});
    struct Case {
        const char* what;
        const BlockRow& row;
        int serverMajor;
        int rows;
    };
    const Case cases[] = {
        {"wide rows on 2.5: the message", orders, 2, 4},
        {"narrow rows on 2.5: one context a row", narrow, 2, 255},
        {"narrow rows on 3.0: the contexts", narrow, 3, 255},
        {"a lookup of three tables and an INSERT on 3.0: four contexts a row", orders, 3, 63},
    };
    for (const Case& c : cases) {
        const int rows = rowsThatFit(c.row, 300, blockLimitsOf(c.serverMajor));
        EXPECT_EQ(rows, c.rows) << c.what;
        std::size_t message = 0;
        for (const auto& input : c.row.inputs) message += input.bytes * static_cast<std::size_t>(rows);
        if (c.serverMajor < 3) {
            EXPECT_LE(message, 65535u) << c.what;
        }
    }
    EXPECT_EQ(contextsNamedIn(orders.body), 4);
}

TEST(BlockText, ContextsAreTheTablesTheTextNames) {
    struct Case {
        const char* sql;
        int contexts;
    };
    const Case cases[] = {
        {"Insert into CLIENTES (CLI_COD) Values (:CLI_COD)", 1},
        {"select O.OS_ID from ORDEMSERVICO O\nleft join PRODUTOS P on P.PRO_DESCRICAO = :X where 1 = 1", 2},
        // Names that only contain a keyword, parameters, literals, quoted names and comments are none.
        {"select FROM_X, :JOIN, 'from', \"FROM\" from T -- join U\n/* insert */", 1},
        {"IF (OUTCOME = 0) THEN OUTCOME = 1;", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(contextsNamedIn(c.sql), c.contexts) << c.sql;
}

// Every row's statements keep their text in the block's own body: the
// block's variables carry the statement's names, each row sets them from its
// own parameters and starts its locals at NULL, and nothing leaves the block
// but a failed row of a table whose failure ends the chain.
TEST(BlockText, EveryRowSetsItsOwnValuesAndThereIsNoSubRoutine) {
    BlockRow p;
    p.inputs = {{"ROW_KIND", "SMALLINT", 12}, {"CLI_COD", "DOUBLE PRECISION", 18}};
    p.locals = {"FOUND_ID TYPE OF COLUMN CLIENTES.CLI_ID"};
    p.body = rowBody("select CLI_ID from CLIENTES where CLI_COD = :CLI_COD", ":FOUND_ID",
                     "IF (FOUND_ID IS NULL) THEN OUTCOME = 1;", {"INSERT INTO A (X) VALUES (:CLI_COD)",
                                                                  "INSERT INTO B (X) VALUES (:CLI_COD)"});
    const std::string text = blockText(p, 2);
    EXPECT_EQ(text.find("PROCEDURE"), std::string::npos) << text;
    EXPECT_EQ(text.find("EXIT"), std::string::npos) << text;
    EXPECT_TRUE(text.starts_with("EXECUTE BLOCK (q0 SMALLINT=?,q1 DOUBLE PRECISION=?,q2 SMALLINT=?,q3 DOUBLE PRECISION=?)"))
        << text;
    EXPECT_NE(text.find("DECLARE CLI_COD DOUBLE PRECISION;\nDECLARE FOUND_ID TYPE OF COLUMN CLIENTES.CLI_ID;\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("OUTCOME=0;ROW_KIND=:q0;CLI_COD=:q1;FOUND_ID=NULL;"), std::string::npos) << text;
    EXPECT_NE(text.find("OUTCOME=0;ROW_KIND=:q2;CLI_COD=:q3;FOUND_ID=NULL;"), std::string::npos) << text;
    // A row left out runs no INSERT; each INSERT of a kind has its own guard.
    EXPECT_NE(text.find("IF (OUTCOME = 0 AND ROW_KIND = 1) THEN\nBEGIN\nINSERT INTO B (X) VALUES (:CLI_COD);\n"
                        "WHEN ANY DO OUTCOME = MAXVALUE(GDSCODE, 2);\nEND\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("OUTCOMES=OUTCOMES||'1:'||OUTCOME||';';"), std::string::npos) << text;

    p.stopsAtFailure = true;
    EXPECT_NE(blockText(p, 2).find("IF(OUTCOME>1)THEN BEGIN SUSPEND;EXIT;END"), std::string::npos);
}

TEST(BlockOutcomes, NameTheRowsNotWrittenInOrder) {
    const auto answers = parseOutcomes("0:1;3:335544558;17:2;");
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].row, 0);
    EXPECT_EQ(answers[0].outcome, kRowLeftOut);
    EXPECT_EQ(answers[1].row, 3);
    EXPECT_EQ(answers[1].outcome, 335544558);
    EXPECT_EQ(answers[2].row, 17);
    EXPECT_TRUE(parseOutcomes("").empty());
}

// An answer that does not read as rows and outcomes says nothing sure about
// what the block wrote: it is an error, never "row 0 failed" (which would
// send row 0 again, a possible duplicate).
TEST(BlockOutcomes, AnAnswerThatDoesNotParseIsAnError) {
    for (const char* answer : {"3", "x:y;", "99999999999:2;", "3:99999999999999999999;", ":2;", "3:;", "3:1",
                               "3:1;x", " 3:1;", "3:1 ;", "3:1:2;", "3;1:", "+3:1;", "0x3:1;"}) {
        EXPECT_THROW(parseOutcomes(answer), std::runtime_error) << answer;
    }
}

}  // namespace
}  // namespace carrelo
