// Every table transfer of the chain against a database that the creation tool
// made: each of its INSERTs writes a table the transfer names among its
// target tables, that table is there, and so is every column the INSERT
// names. A table transfer added without its table or a column in the creation
// tool's schema, or without its target tables, fails here.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "tests/support/target_database.h"
#include "tests/transfer/target_reader.h"
#include "transfer/table_transfer.h"

namespace carrelo::test {
namespace {

struct Written {
    std::string table;
    std::vector<std::string> columns;
};

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// "Insert into T (A, B) Values (:A, :B)" as its lines: T and A, B.
Written writtenBy(Lines insert) {
    std::string text;
    for (std::string_view line : insert) text += std::string(line) + " ";
    const std::string upperText = upper(text);
    const auto into = upperText.find("INTO ");
    const auto open = upperText.find('(', into);
    const auto close = upperText.find(')', open);
    if (into == std::string::npos || open == std::string::npos || close == std::string::npos) {
        ADD_FAILURE() << "no INSERT INTO table (columns): " << text;
        return {};
    }
    Written written{trimmed(upperText.substr(into + 5, open - into - 5)), {}};
    std::string columns = upperText.substr(open + 1, close - open - 1) + ",";
    for (std::size_t at = 0, comma; (comma = columns.find(',', at)) != std::string::npos; at = comma + 1) {
        written.columns.push_back(trimmed(columns.substr(at, comma - at)));
    }
    return written;
}

std::set<std::string> columnsOf(TargetReader& db, const std::string& table) {
    const std::string list = db.value(
        "select list(trim(RDB$FIELD_NAME), ',') as V from RDB$RELATION_FIELDS where RDB$RELATION_NAME = '" +
        table + "'");
    std::set<std::string> columns;
    std::string all = list + ",";
    for (std::size_t at = 0, comma; (comma = all.find(',', at)) != std::string::npos; at = comma + 1) {
        if (comma > at) columns.insert(all.substr(at, comma - at));
    }
    return columns;
}

TEST(ChainSchema, EveryInsertOfTheChainWritesATableAndColumnsTheCreationToolMakes) {
    TemporaryTargetDatabase made;  // a copy of one that the creation tool made
    TargetReader db(made.embedded());
    for (const TableTransfer* transfer : tableTransfers()) {
        SCOPED_TRACE(transfer->sourceTable);
        EXPECT_FALSE(transfer->inserts.empty());
        std::set<std::string> tables;
        for (Lines insert : transfer->inserts) {
            const Written written = writtenBy(insert);
            tables.insert(written.table);
            const std::set<std::string> columns = columnsOf(db, written.table);
            EXPECT_FALSE(columns.empty()) << written.table << " is not in the creation tool's schema";
            for (const std::string& column : written.columns) {
                EXPECT_TRUE(columns.count(column)) << written.table << " has no column " << column;
            }
        }
        // What the run reserves and checks for rows already there.
        EXPECT_EQ(std::set<std::string>(transfer->targetTables.begin(), transfer->targetTables.end()), tables);
    }
}

}  // namespace
}  // namespace carrelo::test
