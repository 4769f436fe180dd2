#pragma once
// The SQL this driver understands:
//   SELECT <* | column [, column ...]> FROM <table>
//   [ORDER BY column [ASC|DESC] [, column [ASC|DESC] ...]] [;]
//   SELECT COUNT(*) FROM <table> [;]
// Keywords and names in any letter case, names bare, in [brackets] or in
// `backquotes`, optionally qualified by the table ("cliente.codcliente"), and
// the whole statement spread over any number of lines. Text is UTF-8.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace carrelo::accessdriver {

struct NameRef {
    std::string qualifier;  // the table written before a ".", or empty
    std::string name;
    std::size_t line = 1, column = 1;  // where it was written, for messages
};

struct OrderTerm {
    NameRef column;
    bool descending = false;
};

struct SelectStatement {
    bool countRows = false;        // SELECT COUNT(*)
    bool allColumns = false;       // SELECT *
    std::vector<NameRef> columns;  // the select list otherwise
    NameRef table;
    std::vector<OrderTerm> orderBy;
};

// Throws DriverError with SQLSTATE 42000 naming what was not understood.
SelectStatement parseSelect(std::string_view sql);

}  // namespace carrelo::accessdriver
