#pragma once
// Small hand-made source databases: the old product's six tables with their
// columns typed as the old product has them, and only the rows a test names.
// Columns a row does not name are NULL.
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "testkit/mdb_writer.h"

namespace carrelo::test {

using testkit::Value;

inline testkit::DateTime date(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
    return testkit::DateTime{y, m, d, hh, mm, ss};
}
inline testkit::Currency money(std::int64_t tenThousandths) { return testkit::Currency{tenThousandths}; }
inline Value number(std::int64_t n) { return Value(n); }
inline Value text(std::string s) { return Value(std::move(s)); }

class SourceFixture {
public:
    SourceFixture();

    // Adds a row to `table`: column name -> value; the others NULL.
    SourceFixture& row(const std::string& table, std::initializer_list<std::pair<std::string, Value>> values);
    // Leaves a table out of the file (a missing source table).
    SourceFixture& without(const std::string& table);
    // Leaves a column out of a table (before rows are added).
    SourceFixture& withoutColumn(const std::string& table, const std::string& column);
    // Changes a column's type (before rows are added).
    SourceFixture& retype(const std::string& table, const std::string& column, testkit::ColumnType type,
                          int length = 50);
    // Makes the table's definition keep `count` as its row count, whatever
    // rows it holds (a file closed without bringing the count up to date).
    SourceFixture& storedRowCount(const std::string& table, std::uint32_t count);
    // Stores the money and quantity columns of ordemservico and pecasaplicadas
    // as texts (the way operators typed them in some versions).
    SourceFixture& moneyAsText();

    // Writes the .mdb with the source password setting.
    void write(const std::filesystem::path& path) const;

    std::vector<testkit::Table> tables;
};

// Clients 1 to `count`, all named "Cliente" but the second, which is named
// `secondName` when given (for a check that refuses it).
SourceFixture clientsOnly(int count, const std::string& secondName = "");

}  // namespace carrelo::test
