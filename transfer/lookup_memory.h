#pragma once
// What a table's lookups found, kept for the rest of its rows, part by part.
//
// A lookup's SELECT reads one table by the row's number (the client, the
// order: the FROM table) and joins others by texts (brand, device type,
// product), each join on its own parameters and none on another table. Its
// first row is then the FROM table's first row beside each joined table's
// first row, each table's answer depending on its own parameters only; and
// no row at all when the FROM table has none. So each part's answer is kept
// under its parameters' values as they were sent (byte for byte: the
// target's own comparison decided it), and a row whose every part was
// answered before is answered from here, without a round trip; any other
// row asks the target the whole SELECT, as it stands.
//
// Exact while nothing writes the tables looked into: the chain fills them
// before the first lookup into them and the run keeps other connections
// from writing them. The answers are forgotten at each table's start and end,
// and a part's answers once they reach a bound, so that the memory they take
// stays bounded whatever the workshop's size (forgetting costs round trips,
// never a wrong answer).
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/field.h"

namespace carrelo {

class TargetQuery;
class TargetStatement;
struct FoundColumn;
struct RowLookup;

// The first row a lookup found (every column NULL when it found none), read
// as ZQryBusca reads its own.
class FoundRow {
public:
    // A column by name, case-insensitively. Unknown name: "ZQryBusca :
    // Field not found : \"X\"", as ZQryBusca says it.
    Field field(std::string_view column) const;
    // No row was found.
    bool empty() const { return empty_; }

    // The first row of `query`, for `columns`.
    static FoundRow of(const TargetQuery& query, std::span<const FoundColumn> columns);

private:
    friend class LookupMemory;
    struct Column {
        std::string_view name;  // FoundColumn::column
        Field value;            // its text is `text`
        std::string text;
    };
    std::vector<Column> columns_;
    bool empty_ = true;
    std::string query_ = "ZQryBusca";
};

class LookupMemory {
public:
    // Answers kept per part before they are all forgotten: the clients of a
    // large workshop, its brands and types, and its products mostly fit, and
    // an order's parts come together; a few hundred bytes each.
    static constexpr std::size_t kMostPerPart = 16384;
    explicit LookupMemory(std::size_t mostPerPart = kMostPerPart) : most_(mostPerPart) {}

    // The row found for the lookup whose parameters are set on `query`, when
    // every part of it was answered before.
    std::optional<FoundRow> recall(const RowLookup& lookup, const TargetStatement& query) const;
    // Keeps what `found` says of each part, for the parameters set on `query`.
    void learn(const RowLookup& lookup, const TargetStatement& query, const FoundRow& found);
    void forget();

    // Answers kept, all parts together.
    std::size_t size() const;

private:
    struct Answer {
        // False for the FROM table's part when the SELECT found no row: then
        // `columns` are the whole row's, all NULL.
        bool found = true;
        std::vector<FoundRow::Column> columns;  // the part's own, in the lookup's order
    };
    // One map per part of the lookup, by the part's parameter values.
    std::vector<std::unordered_map<std::string, Answer>> parts_;
    std::size_t most_;
};

}  // namespace carrelo
