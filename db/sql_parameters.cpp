/*
 * Scans a statement once, copying quoted runs and comments unchanged and replacing each :NAME with
 * "?". Each distinct name is stored upper case on first use, and every "?" records the index of
 * its name, so a repeated name reuses one entry.
 */
#include "db/sql_parameters.h"

#include "common/sql_name.h"

namespace carrelo {

namespace {

bool nameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool namePart(char c) {
    return nameStart(c) || (c >= '0' && c <= '9') || c == '$';
}

// Copies a quoted run ('...' or "..."; a doubled quote stays inside) and
// returns the position after it.
std::size_t copyQuoted(std::string_view sql, std::size_t i, std::string& out) {
    // An unterminated quote copies the rest of the text.
    char quote = sql[i];
    out += sql[i++];
    while (i < sql.size()) {
        out += sql[i];
        if (sql[i++] == quote) {
            if (i < sql.size() && sql[i] == quote) {
                out += sql[i++];
                continue;
            }
            break;
        }
    }
    return i;
}

}  // namespace

std::size_t findName(const std::vector<std::string>& names, std::string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (sameSqlName(names[i], name)) return i;
    }
    // Not found returns names.size(), which is the index a name pushed next receives.
    return names.size();
}

PositionalSql toPositional(std::string_view sql) {
    PositionalSql result;
    result.text.reserve(sql.size());
    std::size_t i = 0;
    while (i < sql.size()) {
        char c = sql[i];
        if (c == '\'' || c == '"') {
            i = copyQuoted(sql, i, result.text);
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            // The newline itself is left for the plain-character branch.
            auto end = sql.find('\n', i);
            end = end == std::string_view::npos ? sql.size() : end;
            result.text.append(sql.substr(i, end - i));
            i = end;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            auto end = sql.find("*/", i + 2);
            end = end == std::string_view::npos ? sql.size() : end + 2;
            result.text.append(sql.substr(i, end - i));
            i = end;
        } else if (c == ':' && i + 1 < sql.size() && nameStart(sql[i + 1])) {
            std::size_t end = i + 1;
            while (end < sql.size() && namePart(sql[end])) ++end;
            auto name = sql.substr(i + 1, end - i - 1);
            // "a = :x or b = :X" gives names ["X"], slots [0, 0] and text "a = ? or b = ?".
            auto index = findName(result.names, name);
            if (index == result.names.size()) {
                result.names.push_back(asciiUppercase(name));
            }
            result.slots.push_back(index);
            result.text += '?';
            i = end;
        } else {
            result.text += c;
            ++i;
        }
    }
    return result;
}

}  // namespace carrelo
