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

RowProcedure wideRow(int inputs) {
    RowProcedure p;
    for (int i = 0; i < inputs; ++i) p.inputs.push_back({"COLUMN_" + std::to_string(i), "VARCHAR(255)"});
    p.body = rowBody("", "", "", {"INSERT INTO T (A) VALUES (:COLUMN_0)"});
    return p;
}

TEST(BlockText, RowsThatFitStayWithinTheLongestTextTheServerTakes) {
    for (int inputs : {3, 40, 400}) {
        SCOPED_TRACE(inputs);
        const RowProcedure p = wideRow(inputs);
        const int rows = rowsThatFit(p, 1000);
        ASSERT_GE(rows, 1);
        EXPECT_LE(blockText(p, rows).size(), kLongestStatementText);
        if (rows < 1000) {
            EXPECT_GT(blockText(p, rows + 1).size(), kLongestStatementText);
        }
    }
    EXPECT_EQ(rowsThatFit(wideRow(3), 10), 10);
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
    EXPECT_THROW(parseOutcomes("3"), std::runtime_error);
}

}  // namespace
}  // namespace carrelo
