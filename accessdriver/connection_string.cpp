/*
 * Splits an ODBC connection string into key/value pairs, one part at a time from left to right.
 * The pairs are stored under upper-cased keys, so get finds them whatever the letter case. A value
 * that starts with a brace runs to its closing brace, with "}}" standing for one "}", so it may
 * contain ";" and "=". Any other value runs to the next ";" and is kept unchanged, blanks
 * included. Every failure throws through malformed, which names the key but never the value.
 */
#include "accessdriver/connection_string.h"

#include <cctype>

#include "accessdriver/driver_error.h"

namespace carrelo::accessdriver {

namespace {

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

[[noreturn]] void malformed(std::string_view key) {
    // Only the key is named: the value may be the password.
    throw DriverError(state::kGeneral, key.empty()
                                           ? std::string("The connection string is malformed.")
                                           : "The connection string is malformed at the attribute '" +
                                                 std::string(key) + "'.");
}

}  // namespace

ConnectionAttributes ConnectionAttributes::parse(std::string_view text) {
    ConnectionAttributes result;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t equals = text.find('=', pos);
        std::size_t semicolon = text.find(';', pos);
        // There is no "=" before the next ";". In "A=1;;B=2" the middle part is empty and is
        // skipped, while a part such as " x ;" throws.
        if (equals == std::string_view::npos || (semicolon != std::string_view::npos && semicolon < equals)) {
            // A part without "=": only blanks (an empty part) are accepted.
            std::size_t end = semicolon == std::string_view::npos ? text.size() : semicolon;
            if (!trimmed(text.substr(pos, end - pos)).empty()) malformed("");
            pos = end + 1;
            continue;
        }
        std::string_view key = trimmed(text.substr(pos, equals - pos));
        if (key.empty()) malformed("");
        std::size_t valueStart = equals + 1;
        std::string value;
        std::size_t next;
        // Blanks between "=" and an opening brace are not part of the value.
        std::size_t brace = valueStart;
        while (brace < text.size() && (text[brace] == ' ' || text[brace] == '\t')) ++brace;
        if (brace < text.size() && text[brace] == '{') {
            std::size_t i = brace + 1;
            bool closed = false;
            while (i < text.size()) {
                if (text[i] == '}') {
                    // A doubled brace is a literal one, so "{a}}b}" yields the value "a}b".
                    if (i + 1 < text.size() && text[i + 1] == '}') {
                        value += '}';
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                value += text[i++];
            }
            if (!closed) malformed(key);
            while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
            // After the closing brace only blanks may come before ";" or the end of the text, so
            // "K={a}b" is rejected as malformed at K.
            if (i < text.size() && text[i] != ';') malformed(key);
            // next may land one past the end of the text when no ";" follows, and that ends the
            // loop.
            next = i + 1;
        } else {
            std::size_t end = semicolon == std::string_view::npos ? text.size() : semicolon;
            // Unbraced values keep their blanks: "K= v ;" stores " v " under "K".
            value = std::string(text.substr(valueStart, end - valueStart));
            next = end + 1;
        }
        result.values_.emplace(upper(key), std::move(value));  // the first occurrence wins
        pos = next;
    }
    return result;
}

std::optional<std::string> ConnectionAttributes::get(std::string_view key) const {
    auto it = values_.find(upper(key));
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

}  // namespace carrelo::accessdriver
