/*
 * Rebuilds the generated workshop tables in the order the transfer reads them, and provides the
 * small readers of a cell value that the limit's other files share. sourceRows generates the
 * tables, then stable-sorts each planned source table's rows by its ORDER BY column through
 * valueLess. Table and column lookups ignore case and throw when the name is absent.
 */
#include "bench/limit_source.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace carrelo::bench {

namespace {

using testkit::Value;

std::string lower(std::string s) {
    // The cast to unsigned char keeps tolower defined for bytes above 127, such as those of UTF-8
    // accents.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Orders values as the source's ORDER BY would: NULL first, numbers by value,
// texts without regard to case.
bool valueLess(const Value& a, const Value& b) {
    // NULL ranks 0 and every other value 1, so NULL sorts before any value, empty text included.
    auto rank = [](const Value& v) { return std::holds_alternative<std::monostate>(v) ? 0 : 1; };
    if (rank(a) != rank(b)) return rank(a) < rank(b);
    auto number = [](const Value& v) -> std::optional<long double> {
        if (auto i = std::get_if<std::int64_t>(&v)) return static_cast<long double>(*i);
        if (auto d = std::get_if<double>(&v)) return *d;
        // Currency compares by its value in units: 25000 ten-thousandths becomes 2.5, which sorts
        // before the integer 3.
        if (auto c = std::get_if<testkit::Currency>(&v)) return c->tenThousandths / 10000.0L;
        return std::nullopt;
    };
    auto na = number(a), nb = number(b);
    if (na && nb) return *na < *nb;
    // When either side is not numeric, both are compared as lowercased keyText. "apple" sorts
    // before "Banana", and a bool or date, whose keyText is empty, sorts before any non-empty
    // text.
    return lower(keyText(a)) < lower(keyText(b));
}

std::size_t indexOf(const std::vector<testkit::Table>& tables, const std::string& name) {
    // The first table whose name matches without regard to case wins.
    for (std::size_t i = 0; i < tables.size(); ++i)
        if (lower(tables[i].name) == lower(name)) return i;
    throw std::runtime_error("the generated workshop has no table " + name);
}

}  // namespace

std::vector<testkit::Table> sourceRows(const testkit::WorkshopOptions& options, const std::vector<SourcePlan>& plan) {
    std::vector<testkit::Table> tables = testkit::generateWorkshop(options);
    for (const auto& source : plan) {
        testkit::Table& table = tables[indexOf(tables, source.sourceTable)];
        const int order = columnIndex(table, source.orderBy);
        // The sort is stable, so rows that tie on the ORDER BY column keep their generated order.
        std::stable_sort(table.rows.begin(), table.rows.end(),
                         [order](const testkit::Row& a, const testkit::Row& b) { return valueLess(a[order], b[order]); });
    }
    return tables;
}

const testkit::Table& tableNamed(const std::vector<testkit::Table>& tables, const std::string& name) {
    return tables[indexOf(tables, name)];
}

int columnIndex(const testkit::Table& table, const std::string& name) {
    for (std::size_t i = 0; i < table.columns.size(); ++i)
        if (lower(table.columns[i].name) == lower(name)) return static_cast<int>(i);
    throw std::runtime_error("the generated table " + table.name + " has no column " + name);
}

bool isBlank(const Value& v) {
    // Only NULL and the empty string count as blank. A text of spaces is not blank.
    if (std::holds_alternative<std::monostate>(v)) return true;
    if (auto s = std::get_if<std::string>(&v)) return s->empty();
    return false;
}

bool flagOf(const Value& v) {
    if (auto b = std::get_if<bool>(&v)) return *b;
    // The match is exact and case-sensitive: "true" and any number give false.
    if (auto s = std::get_if<std::string>(&v)) return *s == "True";
    return false;
}

std::string keyText(const Value& v) {
    if (auto s = std::get_if<std::string>(&v)) return *s;
    if (auto i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    if (auto d = std::get_if<double>(&v)) {
        std::ostringstream out;
        // Fifteen significant digits: 1234567.0 is written "1234567", where the stream's default
        // of six digits would give "1.23457e+06".
        out.precision(15);
        out << *d;
        return out.str();
    }
    // A currency's key is its raw ten-thousandths, so 2.5 is found again as "25000".
    if (auto c = std::get_if<testkit::Currency>(&v)) return std::to_string(c->tenThousandths);
    // Every other alternative, NULL, bool and date included, gives the empty text.
    return {};
}

}  // namespace carrelo::bench
