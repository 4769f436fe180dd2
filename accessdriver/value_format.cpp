/*
 * Converts cell values to and from the text forms the driver hands out. It maps Access day counts
 * to calendar parts, an ordering key and "YYYY-MM-DD HH:MM:SS" text, and reads that text back. It
 * also writes doubles, singles and currency as decimal text and reads decimal numbers. The
 * functions share no state; dateTimeParts leaves the calendar arithmetic to fromAccessSerial.
 */
#include "accessdriver/value_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace carrelo::accessdriver {

double chronologicalDays(double dayCount) {
    // Before day 0, the whole days count backward but the fraction counts forward, so the fraction
    // is mirrored. For -1.25, trunc gives -1 and the result is -1 + (-1 + 1.25) = -0.75, which
    // comes after -1.0, as 06:00 should.
    if (dayCount >= 0 || std::isnan(dayCount)) return dayCount;
    double whole = std::trunc(dayCount);
    return whole + (whole - dayCount);
}

std::optional<DateTime> dateTimeParts(double dayCount) {
    // 1 January 100 and 31 December 9999, Access's limits, with a day's slack.
    if (!std::isfinite(dayCount) || dayCount < -657435.0 || dayCount > 2958466.0) return std::nullopt;
    const DateTime parts = fromAccessSerial(dayCount);
    if (parts.year < 100 || parts.year > 9999) return std::nullopt;
    return parts;
}

std::string formatDateTime(const DateTime& p) {
    // Written by hand: this runs once per date cell of every result.
    std::string text = "0000-00-00 00:00:00";
    // Fills the given number of places from the right and keeps leading zeros, so put(0, 7, 4)
    // writes "0007".
    auto put = [&](std::size_t at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i) {
            text[at + static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
    };
    put(0, p.year, 4);
    put(5, p.month, 2);
    put(8, p.day, 2);
    put(11, p.hour, 2);
    put(14, p.minute, 2);
    put(17, p.second, 2);
    return text;
}

std::optional<DateTime> parseDateTime(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    DateTime p;
    p.year = p.month = p.day = 0;
    int consumed = 0;
    std::string s(text);
    // %n records how much the date used. Any rest must be a time that ends exactly at the end of
    // the text, so "2024-01-05x" and trailing text after the time both fail.
    if (std::sscanf(s.c_str(), "%4d-%2d-%2d%n", &p.year, &p.month, &p.day, &consumed) != 3) return std::nullopt;
    if (static_cast<std::size_t>(consumed) < s.size()) {
        int more = 0;
        if (std::sscanf(s.c_str() + consumed, " %2d:%2d:%2d%n", &p.hour, &p.minute, &p.second, &more) != 3 ||
            static_cast<std::size_t>(consumed + more) != s.size()) {
            return std::nullopt;
        }
    }
    // Any numbers sscanf accepted are still checked here, so "2023-02-30" or a minute of 60 give
    // nothing.
    if (!isValidDate(p.year, p.month, p.day) || p.hour < 0 || p.hour > 23 || p.minute < 0 ||
        p.minute > 59 || p.second < 0 || p.second > 59) {
        return std::nullopt;
    }
    return p;
}

std::string formatDouble(double value) {
    char text[64];
    // to_chars with no format writes the shortest text that reads back exactly; 64 places are more
    // than any double needs.
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string formatSingle(float value) {
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Writes four fraction digits first, then at least one whole digit. For -5000, the magnitude is
// 5000, the fraction is "5000", the whole part is "0", and the result is "-0.5000".
std::string formatCurrency(std::int64_t tenThousandths) {
    bool negative = tenThousandths < 0;
    // Work in unsigned to take the most negative value too.
    std::uint64_t magnitude = negative ? ~static_cast<std::uint64_t>(tenThousandths) + 1
                                       : static_cast<std::uint64_t>(tenThousandths);
    char digits[32];
    char* end = digits + sizeof digits;
    char* p = end;
    for (int i = 0; i < 4; ++i) {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    }
    *--p = '.';
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) *--p = '-';
    return std::string(p, end);
}

std::optional<double> parseNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // from_chars takes no leading "+", so one is removed here; only one is allowed.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole trimmed text must be the number. Empty text, trailing characters or a value out of
    // range all give nothing.
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace carrelo::accessdriver
