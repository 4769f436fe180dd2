/*
 * Writes the EXECUTE BLOCK text that carries many rows and sizes it to a server's limits.
 * Described parameter types become PSQL declarations. blockText names every row's parameters with
 * shortName, copies them into the statements' own variables, resets the locals, and appends the
 * row's body (usually from rowBody) and the text recordOutcome gives it. rowsThatFit caps the rows
 * by message bytes, by the contexts contextsNamedIn counts, and by the measured text length.
 * parseOutcomes reads back the "row:outcome;" entries that the recorded text builds.
 */
#include "db/execute_block.h"

#include <ibase.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "common/sql_name.h"

namespace carrelo {

namespace {

std::string characterSetClause(int id, const CharacterSets& sets) {
    // The database's default set is left unsaid; an id absent from the map throws rather than
    // being declared wrongly.
    if (id == sets.defaultId) return {};
    auto found = sets.byId.find(id);
    if (found == sets.byId.end())
        throw std::runtime_error("the character set " + std::to_string(id) + " is not in the database");
    return " CHARACTER SET " + found->second.name;
}

// The low byte of the subtype is the character-set id. For example, UTF8 at 4 bytes with a length
// of 1020 gives 255 characters. An unknown set counts as 1 byte, and the result is never below 1.
int charactersOf(const DescribedType& t, const CharacterSets& sets) {
    auto found = sets.byId.find(t.subtype & 0xFF);
    const int bytes = found == sets.byId.end() ? 1 : std::max(found->second.bytesPerCharacter, 1);
    return std::max(t.length / bytes, 1);
}

// Exact numbers keep their storage, so that they overflow where the column does.
std::string exact(const char* integer, int digits, int scale) {
    // Firebird scales are negative: BIGINT with scale -4 gives NUMERIC(18,4).
    if (scale == 0) return integer;
    return "NUMERIC(" + std::to_string(digits) + "," + std::to_string(-scale) + ")";
}

bool nameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool namePart(char c) {
    return nameStart(c) || (c >= '0' && c <= '9') || c == '$';
}

// A whole number that is all of `text`.
template <typename Number>
bool readWhole(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// "0:1;" and its like, as the row's outcome is added to OUTCOMES.
std::string recordOutcome(int row, bool stopsAtFailure) {
    const std::string number = std::to_string(row);
    // Outcomes above 1 are failures. With stopsAtFailure the block records the failed row, then
    // SUSPEND hands back OUTCOMES as it stands and EXIT skips every later row. Nonzero marks below
    // 0 are only recorded.
    return stopsAtFailure ? "IF(OUTCOME<>0)THEN BEGIN OUTCOMES=OUTCOMES||'" + number +
                                ":'||OUTCOME||';';IF(OUTCOME>1)THEN BEGIN SUSPEND;EXIT;END END\n"
                          : "IF(OUTCOME<>0)THEN OUTCOMES=OUTCOMES||'" + number + ":'||OUTCOME||';';\n";
}

}  // namespace

std::string blockText(const BlockRow& row, int rows) {
    const std::size_t n = row.inputs.size();
    std::string text = "EXECUTE BLOCK (";
    for (int j = 0; j < rows; ++j) {
        for (std::size_t i = 0; i < n; ++i) {
            if (j || i) text += ",";
            // Parameter index is row times inputs plus input: with 3 inputs, row 1's third input
            // is index 5, "q5".
            text += shortName(static_cast<std::size_t>(j) * n + i) + " " + row.inputs[i].declaration + "=?";
        }
    }
    // A row's entry is at most its number, a colon, ten digits and a semicolon.
    text += ")RETURNS(OUTCOMES VARCHAR(" + std::to_string(std::max(rows, 1) * 17) +
            "))AS\nDECLARE OUTCOME INTEGER;\n";
    for (const auto& input : row.inputs) text += "DECLARE " + input.name + " " + input.declaration + ";\n";
    std::string reset;  // every local NULL again for every row
    for (const std::string& local : row.locals) {
        text += "DECLARE " + local + ";\n";
        // A local is written "NAME <type>", so the text before the first space is its name.
        reset += local.substr(0, local.find(' ')) + "=NULL;";
    }
    text += "BEGIN\nOUTCOMES='';\n";
    for (int j = 0; j < rows; ++j) {
        // Reset for each row so a previous row's outcome cannot carry over.
        text += "OUTCOME=0;";
        for (std::size_t i = 0; i < n; ++i)
            text += row.inputs[i].name + "=:" + shortName(static_cast<std::size_t>(j) * n + i) + ";";
        text += reset + "\n" + row.body + recordOutcome(j, row.stopsAtFailure);
    }
    // One SUSPEND after all rows, so the block answers a single row.
    return text + "SUSPEND;\nEND";
}

BlockLimits blockLimitsOf(int serverMajor) {
    BlockLimits limits;
    // Firebird 2.5 keeps a message's length in 16 bits.
    if (serverMajor < 3) limits.message = 65535;
    return limits;
}

DescribedType narrowedForMessage(const DescribedType& t, const CharacterSets& sets) {
    if (t.type != SQL_VARYING) return t;
    const auto found = sets.byId.find(t.subtype & 0xFF);
    // Only multi-byte VARCHARs change. A UTF8 one of 400 bytes becomes VARYING 100 in subtype 0,
    // with scale 0.
    if (found == sets.byId.end() || found->second.bytesPerCharacter <= 1) return t;
    return {SQL_VARYING, 0, charactersOf(t, sets), 0};
}

std::size_t messageBytesOf(const DescribedType& t) {
    // A negative length counts as 0, and VARYING adds its 2-byte length prefix: VARCHAR of 100
    // bytes gives 100+2+2+8 = 112.
    std::size_t data = static_cast<std::size_t>(std::max(t.length, 0));
    if (t.type == SQL_VARYING) data += 2;
    // The NULL indicator, and room to align what follows.
    return data + 2 + 8;
}

int contextsNamedIn(std::string_view sql) {
    static constexpr std::string_view kWords[] = {"FROM", "JOIN", "INSERT", "UPDATE", "DELETE", "MERGE"};
    int contexts = 0;
    std::size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        // An unterminated quote swallows the rest of the text, so nothing after it is counted.
        if (c == '\'' || c == '"') {
            // A doubled quote stays inside.
            for (++i; i < sql.size(); ++i) {
                if (sql[i] != c) continue;
                if (i + 1 < sql.size() && sql[i + 1] == c) {
                    ++i;
                    continue;
                }
                ++i;
                break;
            }
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            // The newline itself is then read as an ordinary character; with no newline the scan
            // ends.
            i = std::min(sql.find('\n', i), sql.size());
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            const auto end = sql.find("*/", i + 2);
            i = end == std::string_view::npos ? sql.size() : end + 2;
        } else if (nameStart(c) || c == ':') {
            const std::size_t start = i;
            // The whole word is consumed, so FROM inside a longer name is not counted, and a
            // parameter such as ":FROM" never matches its keyword.
            for (++i; i < sql.size() && namePart(sql[i]);) ++i;
            const std::string_view word = sql.substr(start, i - start);
            for (std::string_view k : kWords)
                if (sameSqlName(word, k)) ++contexts;
        } else {
            ++i;
        }
    }
    return contexts;
}

std::string declarationOf(const DescribedType& t, const CharacterSets& sets) {
    switch (t.type) {
        case SQL_VARYING:
            return "VARCHAR(" + std::to_string(charactersOf(t, sets)) + ")" +
                   characterSetClause(t.subtype & 0xFF, sets);
        case SQL_TEXT:
            return "CHAR(" + std::to_string(charactersOf(t, sets)) + ")" +
                   characterSetClause(t.subtype & 0xFF, sets);
        case SQL_SHORT: return exact("SMALLINT", 4, t.scale);
        case SQL_LONG: return exact("INTEGER", 9, t.scale);
        case SQL_INT64: return exact("BIGINT", 18, t.scale);
        case SQL_FLOAT: return "FLOAT";
        case SQL_DOUBLE:
        case SQL_D_FLOAT: return "DOUBLE PRECISION";
        case SQL_TYPE_DATE: return "DATE";
        case SQL_TYPE_TIME: return "TIME";
        case SQL_TIMESTAMP: return "TIMESTAMP";
        case SQL_BOOLEAN: return "BOOLEAN";
        case SQL_BLOB:
            // A text blob's character set travels in the scale.
            return "BLOB SUB_TYPE " + std::to_string(t.subtype) +
                   (t.subtype == 1 ? characterSetClause(t.scale & 0xFF, sets) : std::string());
        default:
            throw std::runtime_error("a parameter of type " + std::to_string(t.type) +
                                     " cannot be declared in a block");
    }
}

std::string shortName(std::size_t index) {
    // No reserved word of Firebird begins with a q.
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string digits;
    // do-while so that index 0 still yields one digit; digits come out most significant first: 35
    // gives "qz", 36 gives "q10".
    do {
        digits.insert(digits.begin(), kDigits[index % 36]);
        index /= 36;
    } while (index > 0);
    return "q" + digits;
}

std::string rowBody(std::string_view lookup, std::string_view into, std::string_view prelude,
                    const std::vector<std::string>& inserts, std::string_view afterWrite) {
    std::string body;
    if (!lookup.empty()) {
        body += "FOR ";
        body += lookup;
        body += "\nINTO ";
        body += into;
        // DO LEAVE stops after the lookup's first row, so only that row's values reach `into`.
        body += " DO LEAVE;\n";
    }
    body += prelude;
    body += "\n";
    for (std::size_t kind = 0; kind < inserts.size(); ++kind) {
        body += "IF (OUTCOME = 0";
        // The ROW_KIND test appears only with several inserts; a single insert runs for every row
        // not left out.
        if (inserts.size() > 1) body += " AND ROW_KIND = " + std::to_string(kind);
        // A failed statement is undone by the guard's own savepoint; the
        // error's GDSCODE says the row failed (never 0 or 1).
        body += ") THEN\nBEGIN\n" + inserts[kind] + ";\nWHEN ANY DO OUTCOME = MAXVALUE(GDSCODE, 2);\nEND\n";
    }
    if (!afterWrite.empty()) {
        // afterWrite runs only while OUTCOME is still 0, that is, for a row that was written.
        body += "IF (OUTCOME = 0) THEN\nBEGIN\n";
        body += afterWrite;
        body += "\nEND\n";
    }
    return body;
}

int rowsThatFit(const BlockRow& row, int wanted, const BlockLimits& limits) {
    int rows = std::max(wanted, 1);
    if (limits.message > 0) {
        std::size_t perRow = 0;
        for (const auto& input : row.inputs) perRow += input.bytes;
        if (perRow > 0)
            rows = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(rows), limits.message / perRow));
    }
    const int contexts = contextsNamedIn(row.body);
    // For example, a body naming 3 tables allows 255 / 3 = 85 rows.
    if (contexts > 0) rows = std::min(rows, limits.contexts / contexts);
    rows = std::max(rows, 1);
    // The text grows by about the same for every row.
    const std::size_t one = blockText(row, 1).size();
    const std::size_t two = blockText(row, 2).size();
    // The growth between one and two rows estimates the cost of each further row; at least 1 keeps
    // the division defined.
    const std::size_t perRow = std::max<std::size_t>(two - one, 1);
    // Returns 1 even when one row's text alone exceeds the limit, keeping the promise of at least
    // one row.
    if (one > limits.statementText) return 1;
    // For example, one = 2000 and perRow = 300 against 65535 allow 1 + 63535 / 300 = 212 rows.
    rows = static_cast<int>(std::min(static_cast<std::size_t>(rows), 1 + (limits.statementText - one) / perRow));
    while (rows > 1 && blockText(row, rows).size() > limits.statementText) --rows;
    return rows;
}

std::vector<RowAnswer> parseOutcomes(std::string_view outcomes) {
    std::vector<RowAnswer> answers;
    while (!outcomes.empty()) {
        const auto colon = outcomes.find(':');
        const auto end = outcomes.find(';');
        RowAnswer a;
        // "3:1;7:335544349;" gives {3,1} then {7,335544349}; an empty text gives no answers. A
        // colon after the semicolon means the entry is malformed.
        if (colon == std::string_view::npos || end == std::string_view::npos || colon > end ||
            !readWhole(outcomes.substr(0, colon), a.row) ||
            !readWhole(outcomes.substr(colon + 1, end - colon - 1), a.outcome))
            throw std::runtime_error("unexpected outcome of a block: " + std::string(outcomes.substr(0, 80)));
        answers.push_back(a);
        // Drops the entry through its semicolon.
        outcomes.remove_prefix(end + 1);
    }
    return answers;
}

}  // namespace carrelo
