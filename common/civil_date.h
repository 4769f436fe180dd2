#pragma once
// Calendar dates and the day counts the program meets: Access's (days since
// 30 December 1899, the OLE automation date), the Julian day number and
// Firebird's (ISC_DATE, days since 17 November 1858). Header only, so that the
// Access driver and the test kit use it without linking the engine.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>

namespace carrelo {

// A date of the proleptic Gregorian calendar and a time of day to the second.
// The defaults are day 0 of Access's day count, midnight.
struct DateTime {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
    friend constexpr bool operator==(const DateTime&, const DateTime&) = default;
};

constexpr std::chrono::year_month_day yearMonthDay(int year, int month, int day) {
    return std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
           std::chrono::day{static_cast<unsigned>(day)};
}

// A day past the end of its month counts on into the next (31 April is 1 May),
// as sys_days defines it; the month must lie in 1..12.
constexpr std::chrono::sys_days sysDaysOf(int year, int month, int day) {
    return std::chrono::sys_days{yearMonthDay(year, month, day)};
}
constexpr std::chrono::sys_days sysDaysOf(const DateTime& t) {
    return sysDaysOf(t.year, t.month, t.day);
}

// The date of a day, at midnight.
constexpr DateTime dateOf(std::chrono::sys_days days) {
    const std::chrono::year_month_day ymd{days};
    return DateTime{static_cast<int>(ymd.year()),
                    static_cast<int>(static_cast<unsigned>(ymd.month())),
                    static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

constexpr bool isValidDate(int year, int month, int day) {
    if (month < 1 || month > 12 || day < 1 || day > 31) return false;
    return yearMonthDay(year, month, day).ok();
}

constexpr int daysInMonth(int year, int month) {
    const std::chrono::year_month_day_last last{std::chrono::year{year} /
                                                std::chrono::month{static_cast<unsigned>(month)} /
                                                std::chrono::last};
    return static_cast<int>(static_cast<unsigned>(last.day()));
}

namespace civil_epochs {
inline constexpr std::chrono::sys_days access = sysDaysOf(1899, 12, 30);
inline constexpr std::chrono::sys_days firebird = sysDaysOf(1858, 11, 17);
// Julian day 0 began at noon of 24 November 4714 BC (proleptic Gregorian,
// astronomical year -4713); a Julian day number names the day whose noon it is.
inline constexpr std::chrono::sys_days julian = sysDaysOf(-4713, 11, 24);
}  // namespace civil_epochs

// Whole days since 30 December 1899, negative before it.
constexpr std::int64_t accessDayNumber(std::chrono::sys_days d) {
    return (d - civil_epochs::access).count();
}
constexpr std::chrono::sys_days fromAccessDayNumber(std::int64_t n) {
    return civil_epochs::access + std::chrono::days{n};
}

// Days since 17 November 1858 (Firebird's ISC_DATE).
constexpr std::int64_t firebirdDayNumber(std::chrono::sys_days d) {
    return (d - civil_epochs::firebird).count();
}
constexpr std::chrono::sys_days fromFirebirdDayNumber(std::int64_t n) {
    return civil_epochs::firebird + std::chrono::days{n};
}

constexpr std::int64_t julianDayNumber(std::chrono::sys_days d) {
    return (d - civil_epochs::julian).count();
}
constexpr std::chrono::sys_days fromJulianDayNumber(std::int64_t n) {
    return civil_epochs::julian + std::chrono::days{n};
}

constexpr int secondsOfDay(const DateTime& t) {
    return t.hour * 3600 + t.minute * 60 + t.second;
}

// A day, month, hour, minute or second written with at least two digits.
inline std::string twoDigits(int value) {
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

// Access's serial of a date and time: the day number plus the time as a
// fraction of a day. Before day 0 the time still counts forward from midnight,
// so its fraction goes away from zero (29/12/1899 06:00 is -1.25).
inline double accessSerial(const DateTime& t) {
    const auto days = static_cast<double>(accessDayNumber(sysDaysOf(t)));
    const double time = secondsOfDay(t) / 86400.0;
    return days < 0 ? days - time : days + time;
}

// The date and time of an Access serial, rounded to the second (a time that
// rounds up to midnight is the next day's). The serial must lie within the
// years std::chrono::year holds.
inline DateTime fromAccessSerial(double serial) {
    const double whole = std::trunc(serial);
    auto days = static_cast<std::int64_t>(whole);
    auto seconds = static_cast<std::int64_t>(std::llround(std::fabs(serial - whole) * 86400.0));
    if (seconds >= 86400) {
        seconds -= 86400;
        days += 1;
    }
    DateTime t = dateOf(fromAccessDayNumber(days));
    t.hour = static_cast<int>(seconds / 3600);
    t.minute = static_cast<int>(seconds / 60 % 60);
    t.second = static_cast<int>(seconds % 60);
    return t;
}

}  // namespace carrelo
