/*
 * Turns a parsed SELECT into a plan, then into an ordered result. planSelect resolves the table
 * and every named column. It records each table column to read only once and points result columns
 * and sort keys at those reads by slot index. runPlan has the database load only the sort-key
 * columns for all rows, then stable-sorts a list of stored row numbers by them. The other columns
 * are left to ResultSet::load, which reads one row as the cursor reaches it. TextOrder turns texts
 * into ICU collation keys, so text comparisons during the sort are plain byte comparisons.
 */
#include "accessdriver/result_set.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

#include "accessdriver/driver_error.h"
#include "accessdriver/text_codec.h"
#include "accessdriver/value_format.h"

namespace carrelo::accessdriver {

namespace {

// Rebuilds qualifier.name for error messages, or gives just the name when it is unqualified.
std::string written(const NameRef& ref) {
    return ref.qualifier.empty() ? ref.name : ref.qualifier + "." + ref.name;
}

}  // namespace

Plan planSelect(JetDatabase& database, const SelectStatement& statement) {
    Plan plan;
    std::optional<std::string> table = database.findTable(statement.table.name);
    if (!table) {
        throw DriverError(state::kNoTable, "The table '" + statement.table.name +
                                               "' does not exist in the database.");
    }
    plan.table = *table;
    if (statement.countRows) {
        // Access names an expression's column so.
        JetColumn count{"Expr1000", JetType::LongInteger};
        plan.countRows = true;
        // A count plan reads no table columns. Its one result column points at data slot 0, which
        // runPlan fills with the row count.
        plan.columns.push_back(ResultColumn{count.name, count, plan.table, 0});
        return plan;
    }
    std::vector<JetColumn> columns = database.columns(plan.table);

    // Each table column is read once, however often the statement names it.
    std::vector<std::size_t> dataOf(columns.size(), std::numeric_limits<std::size_t>::max());
    // use returns a column's slot in tableColumns and adds the column on first use. For table
    // columns a, b and SELECT b, a, b ORDER BY a, tableColumns becomes [1, 0], the result columns
    // get slots 0, 1, 0 and the sort key gets slot 1.
    auto use = [&](std::size_t position) {
        if (dataOf[position] == std::numeric_limits<std::size_t>::max()) {
            dataOf[position] = plan.tableColumns.size();
            plan.tableColumns.push_back(position);
        }
        return dataOf[position];
    };
    auto resolve = [&](const NameRef& ref) {
        // A qualifier must name this table, either as stored or as the statement wrote it. Any
        // other qualifier fails as an unknown column, not as an unknown table.
        if (!ref.qualifier.empty() && !sameName(ref.qualifier, plan.table) &&
            !sameName(ref.qualifier, statement.table.name)) {
            throw error::noColumn(written(ref), plan.table);
        }
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (sameName(columns[i].name, ref.name)) return i;
        }
        throw error::noColumn(written(ref), plan.table);
    };

    if (statement.allColumns) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            plan.columns.push_back(ResultColumn{columns[i].name, columns[i], plan.table, use(i)});
        }
    } else {
        for (const NameRef& ref : statement.columns) {
            std::size_t i = resolve(ref);
            plan.columns.push_back(ResultColumn{ref.name, columns[i], plan.table, use(i)});
        }
    }
    for (const OrderTerm& term : statement.orderBy) {
        plan.sortKeys.push_back(SortKey{use(resolve(term.column)), term.descending});
    }
    return plan;
}

struct TextOrder::Impl {
    UCollator* collator = nullptr;
    std::vector<UChar> wide;
    std::vector<std::uint8_t> key;
};

TextOrder::TextOrder() : impl_(std::make_unique<Impl>()) {
    UErrorCode status = U_ZERO_ERROR;
    impl_->collator = ucol_open("", &status);  // the root order: accents after their base letter
    if (U_FAILURE(status)) throw DriverError(state::kGeneral, "The text collation cannot be loaded.");
    ucol_setStrength(impl_->collator, UCOL_SECONDARY);  // case does not count, accents do
}

TextOrder::~TextOrder() { ucol_close(impl_->collator); }

// The scratch buffers in Impl are reused across calls, so one TextOrder serves one caller at a
// time.
void TextOrder::appendKey(std::string_view utf8, std::string& out) {
    Impl& s = *impl_;
    // UTF-8 never needs more UTF-16 units than it has bytes, so this size always holds the
    // converted text.
    if (s.wide.size() < utf8.size() + 1) s.wide.resize(utf8.size() + 1);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8WithSub(s.wide.data(), static_cast<int32_t>(s.wide.size()), &length, utf8.data(),
                         static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    // Malformed bytes become U+FFFD. If conversion still fails, length 0 yields the key of an
    // empty text rather than an error.
    if (U_FAILURE(status)) length = 0;
    if (s.key.size() < 64) s.key.resize(64);
    int32_t needed = ucol_getSortKey(s.collator, s.wide.data(), length, s.key.data(), static_cast<int32_t>(s.key.size()));
    // ucol_getSortKey reports the full size even when the buffer is short, so a second call with a
    // buffer of exactly that size completes the key.
    if (needed > static_cast<int32_t>(s.key.size())) {
        s.key.resize(static_cast<std::size_t>(needed));
        needed = ucol_getSortKey(s.collator, s.wide.data(), length, s.key.data(), needed);
    }
    // The key ends with a zero byte, which keeps shorter keys first.
    out.append(reinterpret_cast<const char*>(s.key.data()), static_cast<std::size_t>(needed));
}

namespace {

// One ORDER BY column made ready for comparing rows quickly.
struct PreparedKey {
    const ColumnData* column = nullptr;
    bool descending = false;
    Storage storage = Storage::Integer;
    std::vector<double> reals;          // dates on a straight time line; NaN-free compare below
    std::string texts;                  // sort keys, back to back
    std::vector<std::size_t> ends;      // end of each row's key in `texts`
    bool bytewise = false;              // binary values compare as bytes

    // Null rows append nothing, so their key is empty. begin is the previous row's end, and row 0
    // starts at 0.
    std::string_view key(std::size_t row) const {
        const std::size_t begin = row == 0 ? 0 : ends[row - 1];
        return std::string_view(texts).substr(begin, ends[row] - begin);
    }
};

int compareReals(double a, double b) {
    // NaN sorts before every number, so the order stays a strict weak order.
    bool na = std::isnan(a), nb = std::isnan(b);
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    return a < b ? -1 : (a > b ? 1 : 0);
}

// NULL ranks lowest before the direction is applied, so NULLs come first in ascending order and
// last in descending order.
int compareRows(const PreparedKey& k, std::uint32_t a, std::uint32_t b) {
    bool nullA = k.column->isNull(a), nullB = k.column->isNull(b);
    int result;
    if (nullA || nullB) {
        result = nullA == nullB ? 0 : (nullA ? -1 : 1);
    } else if (k.storage == Storage::Integer) {
        std::int64_t x = k.column->integer(a), y = k.column->integer(b);
        result = x < y ? -1 : (x > y ? 1 : 0);
    } else if (k.storage == Storage::Real) {
        result = compareReals(k.reals[a], k.reals[b]);
    } else {
        int c = k.key(a).compare(k.key(b));
        result = c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return k.descending ? -result : result;
}

PreparedKey prepare(const ColumnData& column, bool descending, TextOrder& textOrder) {
    PreparedKey key;
    key.column = &column;
    key.descending = descending;
    key.storage = column.storage();
    std::size_t rows = column.size();
    if (key.storage == Storage::Real) {
        key.reals.resize(rows);
        for (std::size_t r = 0; r < rows; ++r) {
            // Null rows get 0.0 only to fill the slot; compareRows checks nulls first and never
            // reads it.
            double v = column.isNull(r) ? 0.0 : column.real(r);
            key.reals[r] = column.type() == JetType::DateTime ? chronologicalDays(v) : v;
        }
    } else if (key.storage == Storage::Bytes) {
        key.ends.resize(rows);
        for (std::size_t r = 0; r < rows; ++r) {
            if (!column.isNull(r)) {
                std::string_view value = column.bytes(r);
                switch (column.type()) {
                    case JetType::Text:
                    case JetType::Memo:
                        textOrder.appendKey(value, key.texts);
                        break;
                    case JetType::Decimal: {
                        // Decimal values come as text; order them by value.
                        double number = parseNumber(value).value_or(0.0);
                        // Text that parseNumber cannot read sorts as zero.
                        std::uint64_t bits;
                        std::memcpy(&bits, &number, sizeof bits);
                        // Maps the double's bits so that unsigned order matches numeric order:
                        // negatives have all bits flipped, others gain the sign bit. 1.0 (0x3FF0…)
                        // becomes 0xBFF0…, while -1.0 (0xBFF0…) becomes 0x400F…, which sorts below
                        // it.
                        bits = (bits & 0x8000000000000000ull) ? ~bits : bits | 0x8000000000000000ull;
                        // Bytes are written most significant first, so comparing keys byte by byte
                        // compares the 64-bit values.
                        for (int shift = 56; shift >= 0; shift -= 8) {
                            key.texts += static_cast<char>((bits >> shift) & 0xFF);
                        }
                        break;
                    }
                    default:
                        key.texts.append(value);
                        break;
                }
            }
            key.ends[r] = key.texts.size();
        }
    }
    return key;
}

}  // namespace

std::size_t ResultSet::load(std::int64_t position) {
    // A count has no stored rows and order is {0}. Position 0 returns slot 0, and any other
    // position makes at() throw std::out_of_range.
    if (!rows) return order.at(static_cast<std::size_t>(position));
    if (loaded != position) {
        // loaded is cleared before reading, so a read that throws leaves no row marked as loaded.
        loaded = -1;
        rows->read(order.at(static_cast<std::size_t>(position)), data);
        loaded = position;
    }
    // data holds only the current row, so its index is always 0.
    return 0;
}

ResultSet runPlan(JetDatabase& database, const Plan& plan, TextOrder& textOrder) {
    ResultSet result;
    result.columns = plan.columns;
    if (plan.countRows) {
        result.data.emplace_back(JetType::LongInteger);
        result.data.back().appendInteger(static_cast<std::int64_t>(database.storedRowCount(plan.table)));
        result.order = {0};
        return result;
    }
    // Only the columns that order the result are read for every row.
    std::vector<std::size_t> keyColumns;
    // Sort keys hold slots in tableColumns; mapping them back gives the table positions that
    // rowsInPlace needs. keyData comes back indexed like plan.sortKeys, as the loop below reads
    // it.
    for (const SortKey& k : plan.sortKeys) keyColumns.push_back(plan.tableColumns[k.data]);
    std::vector<ColumnData> keyData;
    result.rows = database.rowsInPlace(plan.table, plan.tableColumns, keyColumns, keyData);
    std::size_t rows = result.rows->size();
    // order holds 32-bit row numbers, so larger tables are refused rather than truncated.
    if (rows > std::numeric_limits<std::uint32_t>::max()) {
        throw DriverError(state::kGeneral, "The table '" + plan.table + "' has too many rows.");
    }
    result.order.resize(rows);
    // order starts as storage order 0, 1, 2, and stable_sort keeps that order among rows that
    // every key calls equal.
    std::iota(result.order.begin(), result.order.end(), 0u);
    if (!plan.sortKeys.empty() && rows > 1) {
        std::vector<PreparedKey> keys;
        keys.reserve(plan.sortKeys.size());
        for (std::size_t k = 0; k < plan.sortKeys.size(); ++k)
            keys.push_back(prepare(keyData[k], plan.sortKeys[k].descending, textOrder));
        std::stable_sort(result.order.begin(), result.order.end(), [&](std::uint32_t a, std::uint32_t b) {
            // Keys are tried in ORDER BY order, and the first one that differs decides.
            for (const PreparedKey& k : keys) {
                int c = compareRows(k, a, b);
                if (c != 0) return c < 0;
            }
            return false;
        });
    }
    return result;
}

}  // namespace carrelo::accessdriver
