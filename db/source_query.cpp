/*
 * Runs the SELECT statements of a source query over a SourceConnection's ODBC handle and serves
 * the result one row at a time, in the manner of a dataset. open allocates a statement, executes
 * the joined lines, describes the columns and fetches the first row. After that, next either steps
 * through rows already kept in SourceRows or fetches one more. Each column is read by the kind
 * derived from its SQL type. Wide texts are converted into the query's text form, and any source
 * text that form cannot carry is kept aside for lostTexts. Bookmarks, moveTo and holdFrom let a
 * caller return to earlier rows, and dropUnwanted releases rows that neither the current position
 * nor the hold still needs. countRows derives a count(*) statement from the same lines and runs it
 * on a separate statement.
 */
#include "db/source_query.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

#include "common/sql_name.h"
#include "db/decimal_text.h"
#include "db/odbc_api.h"
#include "db/source_connection.h"
#include "db/source_rows.h"
#include "platform/code_page.h"

#include "db/odbc_headers.h"

namespace carrelo {

namespace {

// Statement lines are joined by CR LF, the line break of the platform the
// source database comes from; the driver reads any line break as a blank.
constexpr std::string_view lineBreak = "\r\n";

// The kind decides which C type fetchRow asks SQLGetData for. NUMERIC and DECIMAL are treated as
// currency amounts and read as text.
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

// The words of a statement with where each begins, outside quoted texts and
// bracketed names, and how deep in parentheses each stands.
struct Word {
    std::string_view text;
    std::size_t at = 0;
    int depth = 0;
};

// Quoted and bracketed spans are skipped whole. An unclosed one runs to the end of the statement.
// A doubled quote such as 'a''b' closes one span and opens the next, so both halves are still
// skipped. Bytes from 0x80 upward count as word bytes, so names in a multibyte encoding stay
// single words.
std::vector<Word> wordsOf(std::string_view sql) {
    std::vector<Word> words;
    int depth = 0;
    std::size_t i = 0;
    const auto wordByte = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
    };
    while (i < sql.size()) {
        const char c = sql[i];
        if (c == '\'' || c == '"' || c == '[' || c == '`') {
            const char close = c == '[' ? ']' : c;
            const std::size_t end = sql.find(close, i + 1);
            i = end == std::string_view::npos ? sql.size() : end + 1;
        } else if (c == '(') {
            ++depth;
            ++i;
        } else if (c == ')') {
            // Depth can drop below zero on an unbalanced ")". countStatementOf then treats the
            // words after it as not being at the top level.
            --depth;
            ++i;
        } else if (wordByte(c)) {
            const std::size_t begin = i;
            while (i < sql.size() && wordByte(sql[i])) ++i;
            words.push_back({sql.substr(begin, i - begin), begin, depth});
        } else {
            ++i;
        }
    }
    return words;
}

// The word after `first` (and `second`, when given) in a statement, without
// regard to case; empty when absent. Enough for the SELECTs of the transfers,
// whose table follows "from" and whose order follows "order by".
std::string wordAfter(std::string_view sql, std::string_view first, std::string_view second = {}) {
    const std::vector<Word> words = wordsOf(sql);
    // Unlike countStatementOf, this looks at words at every depth, so the first match may lie
    // inside a subquery.
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        if (!sameSqlName(words[i].text, first)) continue;
        if (second.empty()) return std::string(words[i + 1].text);
        // For first "order" and second "by", "... order by codos" yields "codos". An "order" not
        // followed by "by" is passed over.
        if (sameSqlName(words[i + 1].text, second) && i + 2 < words.size()) return std::string(words[i + 2].text);
    }
    return {};
}

}  // namespace

// Only top-level words are considered, so a "from" inside a subquery in the select list is not
// taken for the statement's own. DISTINCT, DISTINCTROW or TOP before FROM, and GROUP, HAVING or
// UNION after it, would make count(*) count something other than the rows, so those statements are
// refused.
std::string countStatementOf(std::string_view select) {
    const std::vector<Word> words = wordsOf(select);
    std::size_t from = std::string_view::npos, end = select.size();
    for (std::size_t i = 0; i < words.size(); ++i) {
        const Word& w = words[i];
        if (w.depth != 0) continue;
        const bool inList = from == std::string_view::npos;
        if (inList && (sameSqlName(w.text, "distinct") || sameSqlName(w.text, "distinctrow") ||
                       sameSqlName(w.text, "top"))) {
            throw std::runtime_error("The rows of this statement cannot be counted apart: " + std::string(select));
        }
        if (inList && sameSqlName(w.text, "from")) {
            from = w.at;
        } else if (!inList && (sameSqlName(w.text, "group") || sameSqlName(w.text, "having") ||
                               sameSqlName(w.text, "union"))) {
            throw std::runtime_error("The rows of this statement cannot be counted apart: " + std::string(select));
        } else if (!inList && sameSqlName(w.text, "order") && i + 1 < words.size() &&
                   sameSqlName(words[i + 1].text, "by")) {
            // ORDER BY does not change a count and is cut off. For "select a, b from t where x = 1
            // order by a;", rest becomes "from t where x = 1 " and then "from t where x = 1".
            end = w.at;
            break;
        }
    }
    if (from == std::string_view::npos) {
        throw std::runtime_error("The statement names no table to count: " + std::string(select));
    }
    std::string_view rest = select.substr(from, end - from);
    // Trailing blanks and semicolons go, so that the derived statement ends cleanly. This matters
    // when no ORDER BY cut the text.
    while (!rest.empty() && (std::isspace(static_cast<unsigned char>(rest.back())) || rest.back() == ';'))
        rest.remove_suffix(1);
    return "select count(*) " + std::string(rest);
}

struct SourceQuery::State {
    SourceConnection& connection;
    // settings holds the driver's code page, used to read column names, currency texts and wide
    // texts converted for holding. textSettings is what fields are read with, and it differs from
    // settings only in UTF-8 form.
    RegionalSettings settings;      // the driver's narrow texts (names, amounts) are in its code page
    SourceTextForm form = SourceTextForm::CodePage;
    RegionalSettings textSettings;  // what the fields follow: the code page the texts are held in
    std::vector<std::string> lines;
    std::string sqlText;  // of the open result

    OdbcApi* api = nullptr;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    // Compared with the connection's session by freeStatement. A statement from an earlier session
    // has already gone with it and must not be freed again.
    std::uint64_t session = 0;  // of the connection when the statement was made

    bool active = false;
    bool allFetched = false;
    bool eof = true;
    std::vector<SourceColumn> columns;
    SourceRows rows;
    std::size_t current = 0;
    // Indices in current and hold count rows of the whole result, not positions in the kept
    // window.
    std::optional<std::size_t> hold;  // the oldest row held for a caller
    std::size_t columnsFetched = 0;   // of the row being fetched
    std::vector<char> piece;  // the buffer that long texts arrive through
    std::vector<char16_t> widePiece;  // the same for wide texts
    std::string text;         // one text value on its way into the row
    std::u16string wide;      // one wide text on its way into the row

    State(SourceConnection& c, const RegionalSettings& s) : connection(c), settings(s), textSettings(s) {}

    void freeStatement() noexcept {
        if (statement == SQL_NULL_HSTMT) return;
        // A statement of an earlier session went with that session.
        if (connection.connected() && connection.session() == session) {
            // Whether or not it is freed here, the handle is cleared, so a second call does
            // nothing.
            api->freeHandle(SQL_HANDLE_STMT, statement);
        }
        statement = SQL_NULL_HSTMT;
    }

    // Lets go of the rows nobody wants any more: those before the current
    // row and before the row held from.
    void dropUnwanted() { rows.dropBefore(hold ? std::min(*hold, current) : current); }

    // The row being fetched, for a message: its number in the result, its
    // table, and the value that orders the result when it has been read
    // already ("row 1234 of ordemservico (codos 577)").
    std::string rowBeingFetched() const {
        // rows.end() is one past the last kept row, so the row under way is numbered from 1 as
        // end() + 1.
        std::string where = "row " + std::to_string(rows.end() + 1);
        const std::string table = wordAfter(sqlText, "from");
        if (!table.empty()) where += " of " + table;
        const std::string order = wordAfter(sqlText, "order", "by");
        // Only columns already read in this row are searched, so the ordering value is shown only
        // once it has arrived.
        for (std::size_t i = 0; i < columnsFetched && !order.empty(); ++i) {
            if (!sameSqlName(columns[i].name, order)) continue;
            const Field value = rows.fieldBeingFetched(i, columns[i], textSettings);
            where += " (" + columns[i].name + " " +
                     (value.isNull() ? "NULL" : codePageToUtf8(value.asText(), textSettings.codePage)) + ")";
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

    // Reads the whole of a column as text of `cType` (SQL_C_CHAR into a
    // string, SQL_C_WCHAR, UTF-16, into a u16string), in pieces of `buffer`
    // when it is long. Returns false for NULL.
    template <typename Text>
    bool readInPieces(const std::string& queryName, SQLUSMALLINT number, SQLSMALLINT cType,
                      std::vector<typename Text::value_type>& buffer, Text& out) {
        using Unit = typename Text::value_type;
        // Each piece is appended to out, which is why it starts empty.
        out.clear();
        for (;;) {
            SQLLEN indicator = 0;
            // The buffer length is given in bytes, while buffer.size() counts units: 4096 UTF-16
            // units are 8192 bytes.
            const SQLRETURN rc = api->getData(statement, number, cType, buffer.data(),
                                              static_cast<SQLLEN>(buffer.size() * sizeof(Unit)), &indicator);
            // No more of the column remains, so what has been appended is the whole value.
            if (rc == SQL_NO_DATA) return true;  // every piece has been read
            if (!OdbcApi::succeeded(rc)) {
                fail(queryName, "Could not read the column " + columns[number - 1].name + " of " + rowBeingFetched(),
                     SQL_HANDLE_STMT, statement);
            }
            if (indicator == SQL_NULL_DATA) return false;
            const std::size_t room = buffer.size() - 1;  // the driver ends every piece with a NUL of its kind
            // Truncated (01004): this piece is full and more follows. The
            // indicator counts bytes.
            if (rc == SQL_SUCCESS_WITH_INFO &&
                (indicator == SQL_NO_TOTAL || indicator > static_cast<SQLLEN>(room * sizeof(Unit)))) {
                out.append(buffer.data(), room);
                continue;
            }
            out.append(buffer.data(), std::min<std::size_t>(static_cast<std::size_t>(indicator) / sizeof(Unit), room));
            return true;
        }
    }

    bool readText(const std::string& queryName, SQLUSMALLINT number, std::string& out) {
        // Allocated once per query and reused for every text column and row.
        if (piece.empty()) piece.resize(8192);
        return readInPieces(queryName, number, SQL_C_CHAR, piece, out);
    }

    bool readWideText(const std::string& queryName, SQLUSMALLINT number, std::u16string& out) {
        static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC's wide texts are UTF-16");
        if (widePiece.empty()) widePiece.resize(4096);
        return readInPieces(queryName, number, SQL_C_WCHAR, widePiece, out);
    }

    // A text read wide, held in the query's form; the source's own text kept
    // aside when the held one does not carry it.
    void holdText(std::size_t column, const std::u16string& value) {
        // A text of ASCII units only is narrowed byte for byte, with no conversion and nothing to
        // lose.
        if (std::all_of(value.begin(), value.end(), [](char16_t c) { return c < 0x80; })) {
            text.resize(value.size());
            std::transform(value.begin(), value.end(), text.begin(), [](char16_t c) { return static_cast<char>(c); });
            rows.setText(column, text);
            return;
        }
        // The held text goes into the row. The source text is recorded as well when the query's
        // form cannot carry it, so lostTexts can report both.
        HeldText held = holdWideText(value, form, settings.codePage);
        rows.setText(column, held.held);
        if (held.lostSource) rows.setLostText(column, *held.lostSource);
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

    // Fetches the next row from the driver; false at the end.
    bool fetchRow(const std::string& queryName) {
        if (allFetched) return false;
        const SQLRETURN rc = api->fetch(statement);
        if (rc == SQL_NO_DATA) {
            // The statement is freed as soon as the result runs out. Later calls return false from
            // allFetched without reaching the driver.
            allFetched = true;
            freeStatement();
            return false;
        }
        // Reset before anything can fail, so a message about this row names no value from the
        // previous one.
        columnsFetched = 0;
        rows.beginRow();
        if (!OdbcApi::succeeded(rc))
            fail(queryName, "Could not read " + rowBeingFetched(), SQL_HANDLE_STMT, statement);

        // Columns are read in ascending order, one SQLGetData per column, as ODBC allows getting
        // data for a row. After column i is read, columnsFetched becomes i + 1, which tells
        // rowBeingFetched what has arrived.
        for (std::size_t i = 0; i < columns.size(); ++i, columnsFetched = i) {
            const auto number = static_cast<SQLUSMALLINT>(i + 1);
            SourceCell& cell = rows.cell(i);
            switch (columns[i].kind) {
                case ColumnKind::YesNo: {
                    unsigned char bit = 0;
                    cell.null = !readFixed(queryName, number, SQL_C_BIT, bit);
                    cell.integer = bit != 0 ? 1 : 0;
                    break;
                }
                case ColumnKind::Integer: {
                    // BIGINT needs 64 bits. The smaller integer types all fit a 32-bit
                    // SQL_C_SLONG.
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
                    if (!readText(queryName, number, text)) break;
                    const auto value = tenThousandthsOf(text);
                    if (!value) {
                        throw std::runtime_error(queryName + " : The value \"" +
                                                 codePageToUtf8(text, settings.codePage) + "\" of the column " +
                                                 columns[i].name + " of " + rowBeingFetched() +
                                                 " is no currency amount");
                    }
                    cell.null = false;
                    cell.integer = *value;
                    break;
                }
                case ColumnKind::DateTime: {
                    SQL_TIMESTAMP_STRUCT value{};
                    cell.null = !readFixed(queryName, number, SQL_C_TYPE_TIMESTAMP, value);
                    // Only the date and the whole seconds are kept. The timestamp's fraction is
                    // not copied.
                    cell.timestamp = {static_cast<std::int16_t>(value.year),
                                      static_cast<std::uint8_t>(value.month),
                                      static_cast<std::uint8_t>(value.day),
                                      static_cast<std::uint8_t>(value.hour),
                                      static_cast<std::uint8_t>(value.minute),
                                      static_cast<std::uint8_t>(value.second)};
                    break;
                }
                case ColumnKind::Text: {
                    if (!readWideText(queryName, number, wide)) break;
                    // Keeps four bytes for every UTF-16 unit within a 32-bit count.
                    if (wide.size() > std::numeric_limits<std::uint32_t>::max() / 4) {
                        throw std::runtime_error(queryName + " : The text of the column " +
                                                 columns[i].name + " is too long");
                    }
                    holdText(i, wide);
                    break;
                }
            }
        }
        // Kept only once every column was read. A failure in between leaves the row unkept, and
        // callers close the query.
        rows.keepRow();
        return true;
    }

    void describeColumns(const std::string& queryName) {
        SQLSMALLINT count = 0;
        if (!OdbcApi::succeeded(api->numResultCols(statement, &count))) {
            fail(queryName, "Could not read the columns of the result", SQL_HANDLE_STMT, statement);
        }
        // A statement that produces no columns, such as an UPDATE, is refused here, since no rows
        // can be read from it.
        if (count <= 0) throw std::runtime_error(queryName + " : The statement returned no rows");
        std::vector<SQLCHAR> name(256);
        for (SQLSMALLINT i = 1; i <= count; ++i) {
            SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            SQLRETURN rc = api->describeCol(statement, static_cast<SQLUSMALLINT>(i), name.data(),
                                            static_cast<SQLSMALLINT>(name.size()), &nameLength,
                                            &type, &size, &digits, &nullable);
            // A name longer than 255 bytes is read again into a buffer of its reported length plus
            // the NUL.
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
            SourceColumn column;
            // Named in the driver's code page, as its texts are.
            column.name = codePageToUtf8(
                std::string_view(reinterpret_cast<const char*>(name.data()),
                                 std::min<std::size_t>(
                                     static_cast<std::size_t>(std::max<SQLSMALLINT>(nameLength, 0)),
                                     name.size() - 1)),
                settings.codePage);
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

// Rows already held are in the old form, so the result is closed rather than left mixed.
void SourceQuery::setTextForm(SourceTextForm form) {
    State& s = *state_;
    if (form == s.form) return;
    close();
    s.form = form;
    s.textSettings = s.settings;
    if (form == SourceTextForm::Utf8) s.textSettings.codePage = "UTF-8";
}

HeldText holdWideText(std::u16string_view value, SourceTextForm form, std::string_view codePage) {
    HeldText out;
    const std::string utf8 = utf16ToUtf8(value);
    // With either UTF-8 form or a UTF-8 code page, the text is held as UTF-8 and nothing can be
    // lost.
    if (form == SourceTextForm::Utf8 || isUtf8CodePage(codePage)) {
        out.held = utf8;
    } else {
        out.held = utf8ToCodePage(utf8, codePage);
        // Round-trips the converted text back to UTF-8. Any difference means the code page lacked
        // a character, so the UTF-8 source is kept.
        if (codePageToUtf8(out.held, codePage) != utf8) out.lostSource = utf8;
    }
    // U+FFFD stands where the source held half a character: say so.
    if (hasUnpairedSurrogate(value)) out.lostSource = utf16ToUtf8Shown(value);
    return out;
}

SourceTextForm SourceQuery::textForm() const { return state_->form; }

const RegionalSettings& SourceQuery::textSettings() const { return state_->textSettings; }

bool SourceQuery::anyTextLost() const {
    const State& s = *state_;
    // Also false when the current row is no longer held, for instance past the end of an empty
    // result.
    return s.active && s.rows.holds(s.current) && !s.rows.lostTexts(s.current).empty();
}

std::vector<LostText> SourceQuery::lostTexts() const {
    const State& s = *state_;
    std::vector<LostText> lost;
    if (!anyTextLost()) return lost;
    for (const SourceRows::LostText& l : s.rows.lostTexts(s.current)) {
        lost.push_back({s.columns[l.column].name, l.source,
                        codePageToUtf8(s.rows.field(s.current, l.column, s.columns[l.column], s.textSettings).text,
                                       s.textSettings.codePage)});
    }
    return lost;
}

void SourceQuery::clearSql() {
    close();
    state_->lines.clear();
}

void SourceQuery::addLine(std::string_view line) {
    // Closed on each line added, so an open result never belongs to other text than sql() returns.
    close();  // a changed statement no longer describes the open result
    state_->lines.emplace_back(line);
}

std::string SourceQuery::sql() const {
    std::string text;
    for (std::size_t i = 0; i < state_->lines.size(); ++i) {
        // Lines are joined with the separator between them only, with none before the first or
        // after the last line.
        if (i > 0) text += lineBreak;
        text += state_->lines[i];
    }
    return text;
}

void SourceQuery::open() {
    close();
    State& s = *state_;
    // Closed first, so a failure here leaves the query inactive with no statement.
    SQLHDBC connection = s.connection.handle();  // throws when not connected
    s.api = &s.connection.api();

    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (!OdbcApi::succeeded(s.api->allocHandle(SQL_HANDLE_STMT, connection, &statement))) {
        s.fail(name_, "Could not prepare a statement", SQL_HANDLE_DBC, connection);
    }
    s.statement = statement;
    // Recorded with the statement, so freeStatement can tell whether a reconnect has already
    // released it.
    s.session = s.connection.session();
    try {
        s.sqlText = sql();
        // execDirect takes a non-const pointer, so it is given a copy and sqlText stays intact for
        // messages.
        std::string text = s.sqlText;
        const SQLRETURN rc = s.api->execDirect(s.statement, reinterpret_cast<SQLCHAR*>(text.data()),
                                               static_cast<SQLINTEGER>(text.size()));
        // SQL_NO_DATA passes here, and describeColumns then decides whether the statement produced
        // any columns.
        if (!OdbcApi::succeeded(rc) && rc != SQL_NO_DATA) {
            s.fail(name_, "Could not run the query", SQL_HANDLE_STMT, s.statement);
        }
        s.describeColumns(name_);
        s.rows.reset(s.columns.size());
        s.active = true;
        s.allFetched = false;
        s.current = 0;
        // Positions on the first row. An empty result opens active with eof set.
        s.eof = !s.fetchRow(name_);
    } catch (...) {
        // Frees the statement and clears whatever was described or fetched, before the error goes
        // on.
        close();
        throw;
    }
}

std::int64_t SourceQuery::countRows() {
    State& s = *state_;
    // Derived first, so a statement that cannot be counted throws before any handle is taken.
    const std::string text = countStatementOf(sql());
    SQLHDBC connection = s.connection.handle();  // throws when not connected
    s.api = &s.connection.api();
    OdbcApi& api = *s.api;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (!OdbcApi::succeeded(api.allocHandle(SQL_HANDLE_STMT, connection, &statement))) {
        s.fail(name_, "Could not prepare a statement", SQL_HANDLE_DBC, connection);
    }
    // Frees the count's statement on every way out, including the throws of fail. The open
    // result's own statement is left untouched.
    struct Free {
        OdbcApi& api;
        SQLHSTMT statement;
        ~Free() { api.freeHandle(SQL_HANDLE_STMT, statement); }
    } freeOnExit{api, statement};
    std::string command = text;
    SQLRETURN rc = api.execDirect(statement, reinterpret_cast<SQLCHAR*>(command.data()),
                                  static_cast<SQLINTEGER>(command.size()));
    if (!OdbcApi::succeeded(rc)) s.fail(name_, "Could not count the rows", SQL_HANDLE_STMT, statement);
    rc = api.fetch(statement);
    if (!OdbcApi::succeeded(rc)) s.fail(name_, "Could not count the rows", SQL_HANDLE_STMT, statement);
    SQLBIGINT count = 0;
    SQLLEN indicator = 0;
    rc = api.getData(statement, 1, SQL_C_SBIGINT, &count, sizeof count, &indicator);
    if (!OdbcApi::succeeded(rc)) s.fail(name_, "Could not count the rows", SQL_HANDLE_STMT, statement);
    // A NULL count is read as zero rows.
    return indicator == SQL_NULL_DATA ? 0 : static_cast<std::int64_t>(count);
}

bool SourceQuery::eof() const {
    return !state_->active || state_->eof;
}

void SourceQuery::next() {
    State& s = *state_;
    s.requireActive(name_);
    // A row already kept ahead of current, reached after moveTo went back, is stepped onto without
    // fetching.
    if (s.current + 1 < s.rows.end()) {
        ++s.current;
        s.eof = false;
    } else {
        bool fetched = false;
        try {
            fetched = s.fetchRow(name_);
        } catch (...) {
            // A failed fetch leaves the result unusable, so it is closed before the error goes on.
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
    // Run after every move, so a result read forward without a hold keeps only the current row.
    s.dropUnwanted();
}

void SourceQuery::close() noexcept {
    State& s = *state_;
    s.freeStatement();
    s.active = false;
    s.allFetched = false;
    s.eof = true;
    s.columns.clear();
    s.rows.reset(0);
    s.current = 0;
    s.hold.reset();
}

SourceQuery::Bookmark SourceQuery::bookmark() const {
    return {state_->current, state_->eof};
}

void SourceQuery::moveTo(const Bookmark& at) {
    State& s = *state_;
    s.requireActive(name_);
    // Checked only when rows exist, so on an empty result any bookmark is accepted.
    if (s.rows.end() > 0 && !s.rows.holds(at.row)) throw std::logic_error(name_ + ": no such row held");
    s.current = at.row;
    s.eof = at.eof;
}

void SourceQuery::holdFrom(const Bookmark& at) {
    State& s = *state_;
    s.requireActive(name_);
    if (s.rows.end() > 0 && !s.rows.holds(at.row)) throw std::logic_error(name_ + ": no such row held");
    s.hold = at.row;
    // The hold takes effect at once. Rows before both the hold and the current row are released.
    s.dropUnwanted();
}

void SourceQuery::releaseHold() {
    State& s = *state_;
    s.hold.reset();
    // When inactive, there are no rows to release.
    if (s.active) s.dropUnwanted();
}

bool SourceQuery::active() const {
    return state_->active;
}

Field SourceQuery::field(std::string_view columnName) const {
    const State& s = *state_;
    s.requireActive(name_);
    for (std::size_t i = 0; i < s.columns.size(); ++i) {
        // Names match as sameSqlName compares them. With two alike, the first column wins.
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
    const auto column = static_cast<std::size_t>(index);
    const SourceColumn& kind = s.columns.at(column);
    // With no rows there is no current row, so every field reads as NULL of its column's kind.
    if (s.rows.end() == 0) return SourceRows::nullField(kind, s.textSettings);  // an empty result reads as NULL
    return s.rows.field(s.current, column, kind, s.textSettings);
}

}  // namespace carrelo
