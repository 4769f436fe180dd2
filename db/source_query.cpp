#include "db/source_query.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

#include "db/odbc_api.h"
#include "db/source_connection.h"
#include "platform/sql_name.h"

#include "db/odbc_headers.h"

namespace carrelo {

namespace {

// Statement lines are joined by CR LF, the line break of the platform the
// source database comes from; the driver reads any line break as a blank.
constexpr std::string_view lineBreak = "\r\n";

struct Column {
    std::string name;
    ColumnKind kind = ColumnKind::Text;
    SQLSMALLINT sqlType = SQL_VARCHAR;
};

struct PackedTimestamp {
    std::int16_t year;
    std::uint8_t month, day, hour, minute, second;
};

// One value of the result in 16 bytes: a workshop table of 150,000 rows and
// ten columns takes 24 MB of cells, with the texts in the arena beside them.
struct Cell {
    union {
        std::int64_t integer;
        double floating;
        const char* text;
        PackedTimestamp timestamp;
    };
    std::uint32_t length;  // of the text
    bool null;
};
static_assert(sizeof(Cell) == 16);

// Texts of a result, packed one after another in blocks that never move, so
// that a text read from a cell stays where it is until the result is dropped.
class TextArena {
public:
    const char* store(std::string_view text) {
        if (text.empty()) return "";
        if (text.size() > blockSize / 4) {  // a long memo gets a block of its own
            auto& block = blocks_.emplace_back(new char[text.size()]);
            std::memcpy(block.get(), text.data(), text.size());
            return block.get();
        }
        if (blocks_.empty() || text.size() > blockSize - used_ || !current_) {
            current_ = blocks_.emplace_back(new char[blockSize]).get();
            used_ = 0;
        }
        char* at = current_ + used_;
        std::memcpy(at, text.data(), text.size());
        used_ += text.size();
        return at;
    }
    void clear() {
        blocks_.clear();
        current_ = nullptr;
        used_ = 0;
    }

private:
    static constexpr std::size_t blockSize = 256 * 1024;
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* current_ = nullptr;
    std::size_t used_ = 0;
};

ColumnKind kindOf(SQLSMALLINT sqlType) {
    switch (sqlType) {
        case SQL_BIT:
            return ColumnKind::YesNo;
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT:
            return ColumnKind::Integer;
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return ColumnKind::Floating;
        case SQL_NUMERIC:
        case SQL_DECIMAL:
            return ColumnKind::Currency;
        case SQL_TYPE_TIMESTAMP:
        case SQL_TYPE_DATE:
        case SQL_TIMESTAMP:
        case SQL_DATE:
            return ColumnKind::DateTime;
        default:
            return ColumnKind::Text;  // texts, memos, and whatever else reads best as text
    }
}

// An exact decimal as the driver writes it ("-12.3400") in ten-thousandths;
// digits past the fourth decimal are rounded half to even. Empty when the
// text is no such number or does not fit 64 bits.
std::optional<std::int64_t> tenThousandthsOf(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::string digits;
    int decimals = -1;
    bool roundUp = false, sticky = false;
    int firstDropped = -1;
    for (char c : text) {
        if (c == '.' || c == ',') {
            if (decimals >= 0) return std::nullopt;
            decimals = 0;
        } else if (c >= '0' && c <= '9') {
            if (decimals >= 4) {
                if (firstDropped < 0) {
                    firstDropped = c - '0';
                } else if (c != '0') {
                    sticky = true;
                }
                continue;
            }
            digits += c;
            if (decimals >= 0) ++decimals;
        } else {
            return std::nullopt;
        }
    }
    if (digits.empty()) return std::nullopt;
    digits.append(static_cast<std::size_t>(4 - std::max(decimals, 0)), '0');
    if (firstDropped > 5 || (firstDropped == 5 && (sticky || (digits.back() - '0') % 2 == 1)))
        roundUp = true;

    // Accumulated as a negative number, which reaches the most negative amount too.
    std::int64_t value = 0;
    constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
    for (char c : digits) {
        const int digit = c - '0';
        if (value < (lowest + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (roundUp) {
        if (value == lowest) return std::nullopt;
        --value;
    }
    if (!negative) {
        if (value == lowest) return std::nullopt;
        value = -value;
    }
    return value;
}

Field fieldOf(const Column& column, const Cell& cell, const RegionalSettings& settings) {
    Field field;
    field.kind = column.kind;
    field.settings = &settings;
    field.null = cell.null;
    if (cell.null) return field;
    switch (column.kind) {
        case ColumnKind::Text:
            field.text = std::string_view(cell.text, cell.length);
            break;
        case ColumnKind::Floating:
            field.floating = cell.floating;
            break;
        case ColumnKind::DateTime:
            field.timestamp = {cell.timestamp.year,   cell.timestamp.month,  cell.timestamp.day,
                               cell.timestamp.hour,   cell.timestamp.minute, cell.timestamp.second};
            break;
        default:
            field.integer = cell.integer;
            break;
    }
    return field;
}

// The word after `first` (and `second`, when given) in a statement, without
// regard to case; empty when absent. Enough for the SELECTs of the transfers,
// whose table follows "from" and whose order follows "order by".
std::string wordAfter(std::string_view sql, std::string_view first, std::string_view second = {}) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    const auto separator = [](char c) { return c == ' ' || c == ',' || c == '\r' || c == '\n' || c == '\t'; };
    while (at < sql.size()) {
        while (at < sql.size() && separator(sql[at])) ++at;
        const std::size_t begin = at;
        while (at < sql.size() && !separator(sql[at])) ++at;
        if (at > begin) words.push_back(sql.substr(begin, at - begin));
    }
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        if (!sameSqlName(words[i], first)) continue;
        if (second.empty()) return std::string(words[i + 1]);
        if (sameSqlName(words[i + 1], second) && i + 2 < words.size()) return std::string(words[i + 2]);
    }
    return {};
}

}  // namespace

struct SourceQuery::State {
    SourceConnection& connection;
    RegionalSettings settings;
    std::vector<std::string> lines;
    std::string sqlText;  // of the open result

    OdbcApi* api = nullptr;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    std::uint64_t session = 0;  // of the connection when the statement was made

    bool active = false;
    bool allFetched = false;
    bool eof = true;
    std::vector<Column> columns;
    std::vector<Cell> cells;  // row after row
    TextArena texts;
    std::size_t rowCount = 0;
    std::size_t current = 0;
    std::vector<char> piece;  // the buffer that long texts arrive through
    std::string text;         // one text value on its way into the arena

    State(SourceConnection& c, const RegionalSettings& s) : connection(c), settings(s) {}

    void freeStatement() noexcept {
        if (statement == SQL_NULL_HSTMT) return;
        // A statement of an earlier session went with that session.
        if (connection.connected() && connection.session() == session) {
            api->freeHandle(SQL_HANDLE_STMT, statement);
        }
        statement = SQL_NULL_HSTMT;
    }

    // The row being fetched, for a message: its number in the result, its
    // table, and the value that orders the result when it has been read
    // already ("row 1234 of ordemservico (codos 577)").
    std::string rowBeingFetched() const {
        std::string where = "row " + std::to_string(rowCount + 1);
        const std::string table = wordAfter(sqlText, "from");
        if (!table.empty()) where += " of " + table;
        const std::string order = wordAfter(sqlText, "order", "by");
        const std::size_t readSoFar = cells.size() - rowCount * columns.size();
        for (std::size_t i = 0; i < readSoFar && !order.empty(); ++i) {
            if (!sameSqlName(columns[i].name, order)) continue;
            const Field value = fieldOf(columns[i], cells[rowCount * columns.size() + i], settings);
            where += " (" + columns[i].name + " " + (value.isNull() ? "NULL" : value.asText()) + ")";
            break;
        }
        return where;
    }

    [[noreturn]] void fail(const std::string& queryName, const std::string& what, SQLSMALLINT type,
                           SQLHANDLE handle) {
        std::string state;
        const std::string details = api->diagnostics(type, handle, &state);
        throw OdbcError(queryName + " : " + what + ": " + details, state);
    }

    // Reads the whole of a column as text, in pieces when it is long. Returns
    // false for NULL.
    bool readText(const std::string& queryName, SQLUSMALLINT number, std::string& out) {
        out.clear();
        if (piece.empty()) piece.resize(8192);
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN rc = api->getData(statement, number, SQL_C_CHAR, piece.data(),
                                              static_cast<SQLLEN>(piece.size()), &indicator);
            if (rc == SQL_NO_DATA) return true;  // every piece has been read
            if (!OdbcApi::succeeded(rc)) {
                fail(queryName, "Could not read the column " + columns[number - 1].name + " of " + rowBeingFetched(),
                     SQL_HANDLE_STMT, statement);
            }
            if (indicator == SQL_NULL_DATA) return false;
            const std::size_t room = piece.size() - 1;  // the driver ends every piece with a NUL
            // Truncated (01004): this piece is full and more follows.
            if (rc == SQL_SUCCESS_WITH_INFO &&
                (indicator == SQL_NO_TOTAL || indicator > static_cast<SQLLEN>(room))) {
                out.append(piece.data(), room);
                continue;
            }
            out.append(piece.data(),
                       std::min<std::size_t>(static_cast<std::size_t>(indicator), room));
            return true;
        }
    }

    template <typename T>
    bool readFixed(const std::string& queryName, SQLUSMALLINT number, SQLSMALLINT cType, T& value) {
        SQLLEN indicator = 0;
        const SQLRETURN rc =
            api->getData(statement, number, cType, &value, sizeof value, &indicator);
        if (!OdbcApi::succeeded(rc)) {
            fail(queryName, "Could not read the column " + columns[number - 1].name + " of " + rowBeingFetched(),
                 SQL_HANDLE_STMT, statement);
        }
        return indicator != SQL_NULL_DATA;
    }

    // Fetches the next row from the driver into memory; false at the end.
    bool fetchRow(const std::string& queryName) {
        if (allFetched) return false;
        const SQLRETURN rc = api->fetch(statement);
        if (rc == SQL_NO_DATA) {
            allFetched = true;
            freeStatement();
            return false;
        }
        if (!OdbcApi::succeeded(rc))
            fail(queryName, "Could not read " + rowBeingFetched(), SQL_HANDLE_STMT, statement);

        for (std::size_t i = 0; i < columns.size(); ++i) {
            const auto number = static_cast<SQLUSMALLINT>(i + 1);
            Cell cell{};
            cell.null = false;
            switch (columns[i].kind) {
                case ColumnKind::YesNo: {
                    unsigned char bit = 0;
                    cell.null = !readFixed(queryName, number, SQL_C_BIT, bit);
                    cell.integer = bit != 0 ? 1 : 0;
                    break;
                }
                case ColumnKind::Integer: {
                    if (columns[i].sqlType == SQL_BIGINT) {
                        SQLBIGINT value = 0;
                        cell.null = !readFixed(queryName, number, SQL_C_SBIGINT, value);
                        cell.integer = value;
                    } else {
                        SQLINTEGER value = 0;
                        cell.null = !readFixed(queryName, number, SQL_C_SLONG, value);
                        cell.integer = value;
                    }
                    break;
                }
                case ColumnKind::Floating: {
                    SQLDOUBLE value = 0;
                    cell.null = !readFixed(queryName, number, SQL_C_DOUBLE, value);
                    cell.floating = value;
                    break;
                }
                case ColumnKind::Currency: {
                    // As text, so that no ten-thousandth passes through a double.
                    cell.null = !readText(queryName, number, text);
                    if (cell.null) break;
                    const auto value = tenThousandthsOf(text);
                    if (!value) {
                        throw std::runtime_error(queryName + " : The value \"" + text +
                                                 "\" of the column " + columns[i].name + " of " +
                                                 rowBeingFetched() + " is no currency amount");
                    }
                    cell.integer = *value;
                    break;
                }
                case ColumnKind::DateTime: {
                    SQL_TIMESTAMP_STRUCT value{};
                    cell.null = !readFixed(queryName, number, SQL_C_TYPE_TIMESTAMP, value);
                    cell.timestamp = {static_cast<std::int16_t>(value.year),
                                      static_cast<std::uint8_t>(value.month),
                                      static_cast<std::uint8_t>(value.day),
                                      static_cast<std::uint8_t>(value.hour),
                                      static_cast<std::uint8_t>(value.minute),
                                      static_cast<std::uint8_t>(value.second)};
                    break;
                }
                case ColumnKind::Text: {
                    cell.null = !readText(queryName, number, text);
                    if (cell.null) break;
                    if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
                        throw std::runtime_error(queryName + " : The text of the column " +
                                                 columns[i].name + " is too long");
                    }
                    cell.text = texts.store(text);
                    cell.length = static_cast<std::uint32_t>(text.size());
                    break;
                }
            }
            cells.push_back(cell);
        }
        ++rowCount;
        return true;
    }

    void describeColumns(const std::string& queryName) {
        SQLSMALLINT count = 0;
        if (!OdbcApi::succeeded(api->numResultCols(statement, &count))) {
            fail(queryName, "Could not read the columns of the result", SQL_HANDLE_STMT, statement);
        }
        if (count <= 0) throw std::runtime_error(queryName + " : The statement returned no rows");
        std::vector<SQLCHAR> name(256);
        for (SQLSMALLINT i = 1; i <= count; ++i) {
            SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            SQLRETURN rc = api->describeCol(statement, static_cast<SQLUSMALLINT>(i), name.data(),
                                            static_cast<SQLSMALLINT>(name.size()), &nameLength,
                                            &type, &size, &digits, &nullable);
            if (rc == SQL_SUCCESS_WITH_INFO &&
                nameLength >= static_cast<SQLSMALLINT>(name.size())) {
                name.resize(static_cast<std::size_t>(nameLength) + 1);
                rc = api->describeCol(statement, static_cast<SQLUSMALLINT>(i), name.data(),
                                      static_cast<SQLSMALLINT>(name.size()), &nameLength, &type,
                                      &size, &digits, &nullable);
            }
            if (!OdbcApi::succeeded(rc)) {
                fail(queryName, "Could not read the columns of the result", SQL_HANDLE_STMT,
                     statement);
            }
            Column column;
            column.name.assign(reinterpret_cast<const char*>(name.data()),
                               std::min<std::size_t>(
                                   static_cast<std::size_t>(std::max<SQLSMALLINT>(nameLength, 0)),
                                   name.size() - 1));
            column.sqlType = type;
            column.kind = kindOf(type);
            columns.push_back(std::move(column));
        }
    }

    void requireActive(const std::string& queryName) const {
        if (!active)
            throw std::runtime_error(queryName +
                                     " : Operation cannot be performed on an inactive dataset");
    }
};

SourceQuery::SourceQuery(SourceConnection& connection, const RegionalSettings& settings,
                         std::string name)
    : state_(std::make_unique<State>(connection, settings)), name_(std::move(name)) {}

SourceQuery::~SourceQuery() {
    close();
}

void SourceQuery::clearSql() {
    close();
    state_->lines.clear();
}

void SourceQuery::addLine(std::string_view line) {
    close();  // a changed statement no longer describes the open result
    state_->lines.emplace_back(line);
}

std::string SourceQuery::sql() const {
    std::string text;
    for (std::size_t i = 0; i < state_->lines.size(); ++i) {
        if (i > 0) text += lineBreak;
        text += state_->lines[i];
    }
    return text;
}

void SourceQuery::open() {
    close();
    State& s = *state_;
    SQLHDBC connection = s.connection.handle();  // throws when not connected
    s.api = &s.connection.api();

    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (!OdbcApi::succeeded(s.api->allocHandle(SQL_HANDLE_STMT, connection, &statement))) {
        s.fail(name_, "Could not prepare a statement", SQL_HANDLE_DBC, connection);
    }
    s.statement = statement;
    s.session = s.connection.session();
    try {
        s.sqlText = sql();
        std::string text = s.sqlText;
        const SQLRETURN rc = s.api->execDirect(s.statement, reinterpret_cast<SQLCHAR*>(text.data()),
                                               static_cast<SQLINTEGER>(text.size()));
        if (!OdbcApi::succeeded(rc) && rc != SQL_NO_DATA) {
            s.fail(name_, "Could not run the query", SQL_HANDLE_STMT, s.statement);
        }
        s.describeColumns(name_);
        s.active = true;
        s.allFetched = false;
        s.fetchRow(name_);
        s.current = 0;
        s.eof = s.rowCount == 0;
    } catch (...) {
        close();
        throw;
    }
}

void SourceQuery::last() {
    State& s = *state_;
    s.requireActive(name_);
    try {
        while (s.fetchRow(name_)) {
        }
    } catch (...) {
        close();  // half a result would give a wrong row count
        throw;
    }
    s.current = s.rowCount == 0 ? 0 : s.rowCount - 1;
    s.eof = true;
}

int SourceQuery::recordCount() const {
    if (!state_->active) return 0;
    return static_cast<int>(
        std::min<std::size_t>(state_->rowCount, std::numeric_limits<int>::max()));
}

void SourceQuery::first() {
    State& s = *state_;
    s.requireActive(name_);
    s.current = 0;
    s.eof = s.rowCount == 0;
}

bool SourceQuery::eof() const {
    return !state_->active || state_->eof;
}

void SourceQuery::next() {
    State& s = *state_;
    s.requireActive(name_);
    if (s.current + 1 < s.rowCount) {
        ++s.current;
        s.eof = false;
        return;
    }
    bool fetched = false;
    try {
        fetched = s.fetchRow(name_);
    } catch (...) {
        close();
        throw;
    }
    if (fetched) {
        ++s.current;
        s.eof = false;
    } else {
        s.eof = true;  // stays on the last row, as a dataset does
    }
}

void SourceQuery::close() noexcept {
    State& s = *state_;
    s.freeStatement();
    s.active = false;
    s.allFetched = false;
    s.eof = true;
    s.columns.clear();
    std::vector<Cell>().swap(s.cells);  // the memory goes back now, not at the next open
    s.texts.clear();
    s.rowCount = 0;
    s.current = 0;
}

SourceQuery::Bookmark SourceQuery::bookmark() const {
    return {state_->current, state_->eof};
}

void SourceQuery::moveTo(const Bookmark& at) {
    State& s = *state_;
    s.requireActive(name_);
    if (at.row >= s.rowCount && s.rowCount > 0) throw std::logic_error(name_ + ": no such row fetched");
    s.current = at.row;
    s.eof = at.eof;
}

bool SourceQuery::active() const {
    return state_->active;
}

Field SourceQuery::field(std::string_view columnName) const {
    const State& s = *state_;
    s.requireActive(name_);
    for (std::size_t i = 0; i < s.columns.size(); ++i) {
        if (sameSqlName(s.columns[i].name, columnName)) return field(static_cast<int>(i));
    }
    throw std::runtime_error(name_ + " : Field not found : \"" + std::string(columnName) + "\"");
}

int SourceQuery::columnCount() const {
    const State& s = *state_;
    s.requireActive(name_);
    return static_cast<int>(s.columns.size());
}

const std::string& SourceQuery::columnName(int index) const {
    const State& s = *state_;
    s.requireActive(name_);
    return s.columns.at(static_cast<std::size_t>(index)).name;
}

Field SourceQuery::field(int index) const {
    const State& s = *state_;
    s.requireActive(name_);
    const Column& column = s.columns.at(static_cast<std::size_t>(index));
    if (s.rowCount == 0) {  // an empty result reads as NULL
        Field field;
        field.kind = column.kind;
        field.settings = &s.settings;
        return field;
    }
    return fieldOf(column, s.cells[s.current * s.columns.size() + static_cast<std::size_t>(index)], s.settings);
}

}  // namespace carrelo
