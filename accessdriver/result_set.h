#pragma once
// A SELECT planned against a database (names resolved) and its result, put in
// Access's order: the rows' places and what orders them are read at once, each
// row itself when the cursor reaches it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "accessdriver/column_data.h"
#include "accessdriver/jet_database.h"
#include "accessdriver/sql_parser.h"

namespace carrelo::accessdriver {

struct ResultColumn {
    std::string label;  // the name as the statement wrote it, or as stored for *
    JetColumn column;
    std::string table;
    std::size_t data = 0;  // index into ResultSet::data
};

struct SortKey {
    std::size_t data = 0;
    bool descending = false;
};

struct Plan {
    std::string table;
    bool countRows = false;  // one row: the table's row count
    std::vector<ResultColumn> columns;
    std::vector<std::size_t> tableColumns;  // what to read, by position in the table
    std::vector<SortKey> sortKeys;
};

struct ResultSet {
    std::vector<ResultColumn> columns;
    // The row at `loaded`, one value a column; a count's one row.
    std::vector<ColumnData> data;
    std::vector<std::uint32_t> order;  // stored row numbers in result order
    std::unique_ptr<StoredRows> rows;  // where the rows are read from (none for a count)
    std::int64_t loaded = -1;

    // Makes `data` hold the row at `position` of the result and returns that
    // row's index in it. Throws DriverError when the row cannot be read.
    std::size_t load(std::int64_t position);
};

// Resolves the table (42S02) and every column (42S22) of a statement.
Plan planSelect(JetDatabase& database, const SelectStatement& statement);

// Compares texts as Access orders them: without regard to case, an accented
// letter after its base letter.
class TextOrder {
public:
    TextOrder();
    ~TextOrder();
    TextOrder(const TextOrder&) = delete;
    TextOrder& operator=(const TextOrder&) = delete;
    // Appends the sort key of a UTF-8 text (compare keys bytewise).
    void appendKey(std::string_view utf8, std::string& out);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Reads the rows and orders them: NULLs first, numbers by value, dates by
// time, No before Yes, texts by TextOrder, ties in storage order.
ResultSet runPlan(JetDatabase& database, const Plan& plan, TextOrder& textOrder);

}  // namespace carrelo::accessdriver
