#include "accessdriver/value_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace carrelo::accessdriver {

namespace {

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

const std::int64_t kAccessEpoch = daysFromCivil(1899, 12, 30);

}  // namespace

double chronologicalDays(double dayCount) {
    if (dayCount >= 0 || std::isnan(dayCount)) return dayCount;
    double whole = std::trunc(dayCount);
    return whole + (whole - dayCount);
}

std::optional<DateTimeParts> dateTimeParts(double dayCount) {
    // 1 January 100 and 31 December 9999, Access's limits, with a day's slack.
    if (!std::isfinite(dayCount) || dayCount < -657435.0 || dayCount > 2958466.0) return std::nullopt;
    double whole = std::trunc(dayCount);
    double fraction = std::fabs(dayCount - whole);
    auto days = static_cast<std::int64_t>(whole);
    auto seconds = static_cast<std::int64_t>(std::llround(fraction * 86400.0));
    if (seconds >= 86400) {  // rounded up to the next midnight
        seconds -= 86400;
        days += 1;
    }
    DateTimeParts parts;
    civilFromDays(kAccessEpoch + days, parts.year, parts.month, parts.day);
    if (parts.year < 100 || parts.year > 9999) return std::nullopt;
    parts.hour = static_cast<int>(seconds / 3600);
    parts.minute = static_cast<int>(seconds / 60 % 60);
    parts.second = static_cast<int>(seconds % 60);
    return parts;
}

std::string formatDateTime(const DateTimeParts& p) {
    // Written by hand: this runs once per date cell of every result.
    std::string text = "0000-00-00 00:00:00";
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

std::optional<DateTimeParts> parseDateTime(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    DateTimeParts p;
    p.year = p.month = p.day = 0;
    int consumed = 0;
    std::string s(text);
    if (std::sscanf(s.c_str(), "%4d-%2d-%2d%n", &p.year, &p.month, &p.day, &consumed) != 3) return std::nullopt;
    if (static_cast<std::size_t>(consumed) < s.size()) {
        int more = 0;
        if (std::sscanf(s.c_str() + consumed, " %2d:%2d:%2d%n", &p.hour, &p.minute, &p.second, &more) != 3 ||
            static_cast<std::size_t>(consumed + more) != s.size()) {
            return std::nullopt;
        }
    }
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (p.month < 1 || p.month > 12 || p.day < 1 || p.day > kDays[p.month - 1] || p.hour > 23 || p.minute > 59 ||
        p.second > 59 || p.hour < 0 || p.minute < 0 || p.second < 0) {
        return std::nullopt;
    }
    bool leap = (p.year % 4 == 0 && p.year % 100 != 0) || p.year % 400 == 0;
    if (p.month == 2 && p.day == 29 && !leap) return std::nullopt;
    return p;
}

std::string formatDouble(double value) {
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string formatSingle(float value) {
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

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
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace carrelo::accessdriver
