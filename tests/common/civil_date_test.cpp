/*
 * Checks the civil-date helpers against hand-checked tables. A date goes through sysDaysOf to
 * three day numbers, and each number comes back through its own from-function and dateOf to the
 * same date. isValidDate and daysInMonth follow the Gregorian leap rule, year 0 and negative years
 * included. accessSerial and fromAccessSerial carry the time of day as a day fraction, rounded to
 * the second.
 */
#include "common/civil_date.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace carrelo {
namespace {

// Builds a trace label only, not a tested format, and pads nothing: {2024, 2, 29} prints as
// 2024-2-29 0:0:0 because the time fields left out of the braces are zero.
std::string text(const DateTime& t) {
    return std::to_string(t.year) + "-" + std::to_string(t.month) + "-" + std::to_string(t.day) +
           " " + std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" +
           std::to_string(t.second);
}

TEST(CivilDate, TheThreeDayNumbersOfADateAndBack) {
    struct Case {
        DateTime date;
        std::int64_t access, firebird, julian;
    };
    // The three numbers in a row always differ by fixed offsets, which lets a new row be checked
    // by hand: firebird is access + 15018 and julian is access + 2415019. So 1970-01-01, at access
    // 25569, gives 40587 and 2440588.
    const Case cases[] = {
        {{1899, 12, 30}, 0, 15018, 2415019},  // Access's day 0
        {{1899, 12, 29}, -1, 15017, 2415018},
        {{1858, 11, 17}, -15018, 0, 2400001},  // Firebird's day 0
        {{1970, 1, 1}, 25569, 40587, 2440588},
        {{1900, 1, 1}, 2, 15020, 2415021},
        {{1900, 2, 28}, 60, 15078, 2415079},  // 1900 is no leap year: 1 March follows
        {{1900, 3, 1}, 61, 15079, 2415080},
        {{1600, 2, 29}, -109512, -94494, 2305507},  // divisible by 400: leap
        {{2000, 2, 29}, 36585, 51603, 2451604},
        {{2024, 2, 29}, 45351, 60369, 2460370},
        {{2024, 3, 1}, 45352, 60370, 2460371},
        {{100, 1, 1}, -657434, -642416, 1757585},  // the range Access holds
        {{9999, 12, 31}, 2958465, 2973483, 5373484},
        {{1, 1, 1}, -693593, -678575, 1721426},
        {{-4713, 11, 24}, -2415019, -2400001, 0},  // Julian day 0, astronomical year -4713
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text(c.date));
        const auto days = sysDaysOf(c.date);
        EXPECT_EQ(accessDayNumber(days), c.access);
        EXPECT_EQ(firebirdDayNumber(days), c.firebird);
        EXPECT_EQ(julianDayNumber(days), c.julian);
        // Each number is turned back on its own, so an error in one reverse conversion cannot be
        // hidden by the others.
        EXPECT_EQ(dateOf(fromAccessDayNumber(c.access)), c.date);
        EXPECT_EQ(dateOf(fromFirebirdDayNumber(c.firebird)), c.date);
        EXPECT_EQ(dateOf(fromJulianDayNumber(c.julian)), c.date);
    }
}

TEST(CivilDate, ValidDatesAndMonthLengths) {
    struct Case {
        int year, month, day;
        bool valid;
    };
    // Year 0 and the negative years follow the same leap rule as the positive ones: 0 and -400 are
    // leap years, and -100 is not.
    const Case checked[] = {
        {2023, 2, 28, true}, {2023, 2, 29, false}, {2024, 2, 29, true},  {1900, 2, 29, false},
        {2000, 2, 29, true}, {2100, 2, 29, false}, {2023, 4, 31, false}, {2023, 12, 31, true},
        {2023, 0, 1, false}, {2023, 13, 1, false}, {2023, 1, 0, false},  {2023, 1, 32, false},
        {0, 2, 29, true},    {-100, 2, 29, false}, {-400, 2, 29, true},
    };
    for (const Case& c : checked) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                     std::to_string(c.day));
        EXPECT_EQ(isValidDate(c.year, c.month, c.day), c.valid);
    }
    EXPECT_EQ(daysInMonth(1900, 2), 28);
    EXPECT_EQ(daysInMonth(2000, 2), 29);
    EXPECT_EQ(daysInMonth(2023, 4), 30);
    EXPECT_EQ(daysInMonth(2023, 12), 31);
    // A day past the month's end counts on into the next month.
    EXPECT_EQ(dateOf(sysDaysOf(2023, 2, 31)), (DateTime{2023, 3, 3}));
}

TEST(CivilDate, AccessSerialsCountTheTimeForwardFromMidnightOnBothSidesOfDayZero) {
    struct Case {
        DateTime when;
        double serial;
    };
    // The whole part counts days from 1899-12-30, and the fraction is the time since that day's
    // midnight. Before day 0 the fraction is therefore subtracted: 29 December at 06:00 is day -1
    // plus a quarter, written -1.25.
    const Case cases[] = {
        {{1899, 12, 30}, 0.0},
        {{1899, 12, 31, 12, 0, 0}, 1.5},
        {{1899, 12, 30, 18, 0, 0}, 0.75},
        {{1899, 12, 29, 6, 0, 0}, -1.25},  // the fraction goes away from zero before day 0
        {{1899, 12, 29}, -1.0},
        {{1899, 1, 1}, -363.0},
        {{2024, 2, 29, 23, 59, 59}, 45351 + 86399 / 86400.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text(c.when));
        // The serial is compared within a few units in the last place, while the date read back
        // must match exactly because it is rounded to the second.
        EXPECT_DOUBLE_EQ(accessSerial(c.when), c.serial);
        EXPECT_EQ(fromAccessSerial(c.serial), c.when);
    }
    // Day 0's own fraction is on its own side: -0.5 is noon of 30 December, too.
    EXPECT_EQ(fromAccessSerial(-0.5), (DateTime{1899, 12, 30, 12, 0, 0}));
    // Rounded to the second; a time that rounds up to midnight is the next day.
    EXPECT_EQ(fromAccessSerial(1.0 + 0.4 / 86400), (DateTime{1899, 12, 31}));
    EXPECT_EQ(fromAccessSerial(1.0 + 86399.6 / 86400), (DateTime{1900, 1, 1}));
    // -1 - 86399.6/86400 is day -1 at 23:59:59.6, which rounds up to midnight of day 0.
    EXPECT_EQ(fromAccessSerial(-1.0 - 86399.6 / 86400), (DateTime{1899, 12, 30}));
}

}  // namespace
}  // namespace carrelo
