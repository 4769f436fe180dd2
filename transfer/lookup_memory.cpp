/*
 * Keeps, per part of a lookup, what the target answered for that part's parameter values. The key
 * of a part is the concatenation of its parameters as sent. learn stores each part's own columns,
 * matched to the part by alias; when nothing was found, only the FROM part is stored, with all
 * columns. recall rebuilds a FoundRow only when every part's key is known. It stops at a not-found
 * FROM answer, and otherwise reorders the gathered columns into the lookup's column order.
 * FoundRow keeps each column's text apart from its Field and joins them again when field is
 * called.
 */
#include "transfer/lookup_memory.h"

#include <stdexcept>

#include "common/sql_name.h"
#include "db/target_statement.h"
#include "transfer/row_lookup.h"

namespace carrelo {

namespace {

// The values of the part's parameters as they were sent.
std::string keyOf(const LookupPart& part, const TargetStatement& query) {
    std::string key;
    for (std::string_view parameter : part.parameters) key += query.valueAsSent(parameter);
    return key;
}

}  // namespace

Field FoundRow::field(std::string_view column) const {
    for (const Column& c : columns_) {
        if (!sameSqlName(c.name, column)) continue;
        Field f = c.value;
        // The stored Field had its text cleared in of(), so the column's own text is put back into
        // the copy returned.
        f.text = c.text;
        return f;
    }
    throw std::runtime_error(query_ + " : Field not found : \"" + std::string(column) + "\"");
}

FoundRow FoundRow::of(const TargetQuery& query, std::span<const FoundColumn> columns) {
    FoundRow row;
    row.query_ = query.name();
    row.empty_ = query.empty();
    for (const FoundColumn& c : columns) {
        Column column{c.column, query.field(c.column), {}};
        // The text moves out of the Field into the column, so field() can return it next to the
        // value.
        column.text = column.value.text;
        column.value.text = {};
        row.columns_.push_back(std::move(column));
    }
    return row;
}

std::optional<FoundRow> LookupMemory::recall(const RowLookup& lookup, const TargetStatement& query) const {
    // A memory filled for a lookup with a different number of parts answers nothing, rather than
    // mixing parts.
    if (lookup.parts.empty() || parts_.size() != lookup.parts.size()) return std::nullopt;
    FoundRow row;
    row.query_ = query.name();
    for (std::size_t i = 0; i < lookup.parts.size(); ++i) {
        const auto found = parts_[i].find(keyOf(lookup.parts[i], query));
        if (found == parts_[i].end()) return std::nullopt;
        const Answer& answer = found->second;
        // No row for the FROM table: no row at all.
        if (!answer.found) {
            // empty_ keeps its default true here, so the recalled row reads as not found, with the
            // all-NULL columns learn stored.
            row.columns_ = answer.columns;
            return row;
        }
        row.empty_ = false;
        row.columns_.insert(row.columns_.end(), answer.columns.begin(), answer.columns.end());
    }
    // In the SELECT's order.
    FoundRow ordered;
    ordered.query_ = row.query_;
    ordered.empty_ = false;
    // Parts were appended part by part; this walk restores the SELECT's order, and a column listed
    // twice in lookup.columns appears twice.
    for (const FoundColumn& c : lookup.columns) {
        for (const FoundRow::Column& column : row.columns_) {
            if (column.name == c.column) ordered.columns_.push_back(column);
        }
    }
    return ordered;
}

void LookupMemory::learn(const RowLookup& lookup, const TargetStatement& query, const FoundRow& found) {
    if (lookup.parts.empty()) return;
    parts_.resize(lookup.parts.size());
    const LookupPart& from = lookup.parts.front();
    auto keep = [this](std::size_t part, std::string key, Answer answer) {
        auto& answers = parts_[part];
        // A full map is emptied whole before the insert: with most_ at 16384, the 16385th distinct
        // key leaves the map holding only itself.
        if (answers.size() >= most_) answers.clear();
        answers.emplace(std::move(key), std::move(answer));
    };
    if (found.empty()) {
        // Stored under the FROM part only: the other parts' answers are unknown when the FROM
        // table gave no row.
        keep(0, keyOf(from, query), Answer{false, found.columns_});
        return;
    }
    for (std::size_t i = 0; i < lookup.parts.size(); ++i) {
        Answer answer;
        for (const FoundColumn& f : lookup.columns) {
            // A column belongs to the part whose alias it names; columns of other aliases go to
            // their own part.
            if (f.alias != lookup.parts[i].alias) continue;
            for (const FoundRow::Column& c : found.columns_)
                if (c.name == f.column) answer.columns.push_back(c);
        }
        keep(i, keyOf(lookup.parts[i], query), std::move(answer));
    }
}

void LookupMemory::forget() {
    parts_.clear();
}

std::size_t LookupMemory::size() const {
    std::size_t n = 0;
    // Counts the entries of every part's map together.
    for (const auto& part : parts_) n += part.size();
    return n;
}

}  // namespace carrelo
