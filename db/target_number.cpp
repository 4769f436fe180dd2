#include "db/target_number.h"

#include <charconv>
#include <cmath>
#include <string>

namespace carrelo {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Moves `at` past a run of digits; how many there were.
std::size_t skipDigits(std::string_view text, std::size_t& at) {
    const std::size_t begin = at;
    while (at < text.size() && isDigit(text[at])) ++at;
    return at - begin;
}

}  // namespace

std::optional<double> targetNumber(std::string_view text) {
    // Only the space is a blank to the target: a tab or a line end is refused.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);

    std::size_t at = 0;
    if (text[at] == '+' || text[at] == '-') ++at;
    const std::size_t mantissaBegin = at;
    std::size_t digits = skipDigits(text, at);
    if (at < text.size() && text[at] == '.') {
        ++at;
        digits += skipDigits(text, at);
    }
    if (digits == 0) return std::nullopt;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        if (skipDigits(text, at) == 0) return std::nullopt;
    }
    if (at != text.size()) return std::nullopt;

    // from_chars takes neither a '+' nor a bare point at either end of the digits.
    std::string plain(text.substr(0, mantissaBegin) == "-" ? "-" : "");
    std::string_view rest = text.substr(mantissaBegin);
    if (rest.front() == '.') plain += '0';
    for (std::size_t k = 0; k < rest.size(); ++k) {
        plain += rest[k];
        if (rest[k] == '.' && (k + 1 == rest.size() || !isDigit(rest[k + 1]))) plain += '0';
    }
    double value = 0;
    const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (result.ec != std::errc() || result.ptr != plain.data() + plain.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace carrelo
