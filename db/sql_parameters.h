#pragma once
// Named parameters (":NAME") of a statement text turned into the positional
// "?" that the Firebird client library takes, with the map back to the names.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace carrelo {

struct PositionalSql {
    std::string text;                // every :NAME replaced by ?
    std::vector<std::string> names;  // distinct names, upper case, in order of first use
    std::vector<std::size_t> slots;  // for each ?, in order, its index in names
};

// Names are letters, digits, "_" and "$" after a letter or "_", matched
// without regard to case. Colons inside quoted literals, quoted identifiers
// and comments are left alone.
PositionalSql toPositional(std::string_view sql);

// The index of `name` in `names` (case-insensitive), or names.size().
std::size_t findName(const std::vector<std::string>& names, std::string_view name);

}  // namespace carrelo
