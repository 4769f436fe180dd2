// Numbers and dates as text under the regional settings, both ways: the
// general number form, currency amounts, the short date and long time (with
// the parts of the patterns that the column reads meet less often: quoted
// text, the day-half markers in either case, minutes after an hour and
// characters that are no format letter), and the readings of numbers.
#include "common/regional_format.h"
#include "tests/support/environment_skip.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace carrelo {
namespace {

const RegionalSettings brazil = RegionalSettings::brazilian();
const RegionalSettings point = RegionalSettings::decimalPoint();

TEST(FormatGeneral, FifteenSignificantDigitsThenExponent) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {12.5, "12,5"},
        {0.0, "0"},
        {-0.0, "0"},
        {100.0, "100"},
        {-1234.5, "-1234,5"},
        {0.1, "0,1"},
        {1.0 / 3, "0,333333333333333"},
        {2.0 / 3, "0,666666666666667"},
        {static_cast<double>(0.1f), "0,100000001490116"},
        {0.00001, "0,00001"},
        {0.000012, "0,000012"},
        {0.0000099, "9,9E-6"},
        {1e-6, "1E-6"},
        {-2.5e-10, "-2,5E-10"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1,23456789012346E15"},
        {999999999999999.9, "1E15"},  // rounding to 15 digits carries into a 16th
        {1e20, "1E20"},
        {1.5e300, "1,5E300"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatGeneral(c.value, ','), c.text) << c.value;
    }
    EXPECT_EQ(formatGeneral(12.5, '.'), "12.5");
    EXPECT_EQ(formatGeneral(1.5e-7, '.'), "1.5E-7");
}

// A window toolkit sets the C locale from the user's; the regional settings
// alone decide the separators all the same.
TEST(FormatGeneral, TheCLocaleOfTheProgramDoesNotMatter) {
#ifdef _WIN32
    // No toolkit there: the Windows programs never change the C locale, and
    // the number reading relies on that (readLongDouble).
    GTEST_SKIP() << "the Windows programs keep the C locale";
#endif
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "pt_BR.UTF-8"))
        CARRELO_SKIP_WITHOUT(OnTheMachine) << "no pt_BR.UTF-8 locale";
    EXPECT_EQ(formatGeneral(12.5, '.'), "12.5");
    EXPECT_EQ(formatGeneral(12.5, ','), "12,5");
    EXPECT_EQ(formatGeneral(1.5e-7, ','), "1,5E-7");
    long double value = 0;
    EXPECT_TRUE(parseNumber("1234.5", point, value));
    EXPECT_EQ(value, 1234.5L);
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(FormatCurrency, ExactTenThousandthsInGeneralForm) {
    struct Case {
        std::int64_t tenThousandths;
        const char* text;
    };
    const Case cases[] = {
        {125000, "12,5"},
        {0, "0"},
        {10000, "1"},
        {1, "0,0001"},
        {-1, "-0,0001"},
        {123456, "12,3456"},
        {-99999, "-9,9999"},
        {12345678901234567, "1234567890123,46"},  // more than 15 digits: rounded
        {12345678901234550, "1234567890123,46"},  // a tie goes to the even digit
        {12345678901234450, "1234567890123,44"},
        {std::numeric_limits<std::int64_t>::max(), "922337203685478"},
        {std::numeric_limits<std::int64_t>::min(), "-922337203685478"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatCurrency(c.tenThousandths, ','), c.text) << c.tenThousandths;
    }
    EXPECT_EQ(formatCurrency(125000, '.'), "12.5");
}

TEST(FormatTimestamp, ShortDateAndLongTimeOfTheSettings) {
    RegionalSettings dayMonth = brazil;
    dayMonth.shortDateFormat = "d/M/yyyy";
    dayMonth.longTimeFormat = "h:nn:ss";
    RegionalSettings german = brazil;
    german.dateSeparator = '.';
    german.shortDateFormat = "dd/MM/yy";
    RegionalSettings twelveHour = point;
    twelveHour.longTimeFormat = "h:mm:ss AM/PM";

    struct Case {
        const RegionalSettings* settings;
        DateTime t;
        const char* text;
    };
    const Case cases[] = {
        {&brazil, {2010, 12, 25}, "25/12/2010"},
        {&brazil, {2010, 12, 25, 14, 30, 0}, "25/12/2010 14:30:00"},
        {&brazil, {2010, 1, 5, 9, 5, 3}, "05/01/2010 09:05:03"},
        {&brazil, {2010, 1, 5, 0, 0, 1}, "05/01/2010 00:00:01"},
        {&brazil, {987, 3, 4}, "04/03/0987"},
        {&dayMonth, {2010, 1, 5}, "5/1/2010"},
        {&dayMonth, {2010, 1, 5, 9, 5, 3}, "5/1/2010 9:05:03"},
        {&german, {2010, 1, 5}, "05.01.10"},
        {&point, {2010, 1, 5, 14, 30, 0}, "1/5/2010 14:30:00"},
        {&twelveHour, {2010, 1, 5, 14, 30, 0}, "1/5/2010 2:30:00 PM"},
        {&twelveHour, {2010, 1, 5, 0, 30, 0}, "1/5/2010 12:30:00 AM"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatTimestamp(c.t, *c.settings), c.text);
    }
}

TEST(ParseNumber, TheRulesOfTheCurrencyConverter) {
    struct Case {
        const char* text;
        bool number;
        long double value;
    };
    const Case brazilCases[] = {
        {"1234,56", true, 1234.56L},
        {"  1234,56", true, 1234.56L},
        {"\t 1234,56", true, 1234.56L},
        {"-5", true, -5},
        {"+5", true, 5},
        {",5", true, 0.5L},
        {"5,", true, 5},
        {"1e3", true, 1000},
        {"1,5E+2", true, 150},
        {"25E-2", true, 0.25L},
        {"0,1", true, 0.1L},  // read in extended precision, not as a double
        {"", false, 0},
        {" ", false, 0},
        {",", false, 0},
        {"-", false, 0},
        {"1.234,56", false, 0},  // holds the thousands separator
        {"1.5", false, 0},
        {"1234,56 ", false, 0},  // a trailing blank
        {"- 5", false, 0},
        {"1,2,3", false, 0},
        {"1e", false, 0},
        {"1e+", false, 0},
        {"12a", false, 0},
        {"R$ 5", false, 0},
        {"1e99999", false, 0},
    };
    for (const auto& c : brazilCases) {
        long double value = -1;
        EXPECT_EQ(parseNumber(c.text, brazil, value), c.number) << '"' << c.text << '"';
        if (c.number) {
            EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        }
    }
    const Case pointCases[] = {
        {"1234.5", true, 1234.5L},
        {"1,234.5", false, 0},
        {"1234,5", false, 0},
    };
    for (const auto& c : pointCases) {
        long double value = -1;
        EXPECT_EQ(parseNumber(c.text, point, value), c.number) << '"' << c.text << '"';
        if (c.number) {
            EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        }
    }
}

TEST(RoundHalfEven, TiesGoToTheEvenNeighbour) {
    struct Case {
        long double value;
        std::int64_t rounded;
    };
    const Case cases[] = {
        {0.5L, 0},    {1.5L, 2},    {2.5L, 2},   {-0.5L, 0},        {-1.5L, -2}, {-2.5L, -2},
        {2.4999L, 2}, {2.5001L, 3}, {-2.6L, -3}, {12345.6L, 12346}, {0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roundHalfEven(c.value), c.rounded) << static_cast<double>(c.value);
    }
    EXPECT_THROW(roundHalfEven(1e19L), std::runtime_error);
    EXPECT_THROW(roundHalfEven(std::numeric_limits<long double>::quiet_NaN()), std::runtime_error);
}


TEST(FormatTimestamp, PatternLettersQuotesAndMarkers) {
    struct Case {
        const char* shortDate;
        const char* longTime;
        DateTime t;
        const char* text;
    };
    const Case cases[] = {
        {"yyyy-MM-dd", "hh:nn:ss", {2010, 1, 5}, "2010-01-05"},
        {"d 'de' MM", "hh:nn:ss", {2010, 1, 5}, "5 de 01"},
        {"d \"h/m\" M", "hh:nn:ss", {2010, 1, 5}, "5 h/m 1"},  // quoted letters are no fields
        {"d 'de", "hh:nn:ss", {2010, 1, 5}, "5 de"},             // an unclosed quote runs to the end
        {"DD/mm/YY", "HH:NN:SS", {2010, 1, 5, 9, 5, 3}, "05/01/10 09:05:03"},
        {"d/M/y", "h:nn", {2010, 1, 5, 9, 5}, "5/1/10 9:05"},
        {"d/M/yyyy", "h:nn:ss am/pm", {2010, 1, 5, 9, 5, 3}, "5/1/2010 9:05:03 am"},
        {"d/M/yyyy", "h:nn:ss a/p", {2010, 1, 5, 23, 5, 3}, "5/1/2010 11:05:03 p"},
        {"d/M/yyyy", "h:nn A/P", {2010, 1, 5, 12, 5}, "5/1/2010 12:05 P"},
        {"d/M/yyyy", "AM/PM h:nn", {2010, 1, 5, 0, 5}, "5/1/2010 AM 12:05"},
        {"d/M/yyyy", "h m", {2010, 1, 5, 9, 7}, "5/1/2010 9 7"},  // a blank keeps the hour's minute
        {"d/M/yyyy", "h/m", {2010, 1, 5, 9, 7}, "5/1/2010 9/1"},  // a separator does not
        {"d/M/yyyy", "h:nn ax", {2010, 1, 5, 9, 7}, "5/1/2010 9:07 ax"},
    };
    for (const auto& c : cases) {
        RegionalSettings settings = RegionalSettings::brazilian();
        settings.shortDateFormat = c.shortDate;
        settings.longTimeFormat = c.longTime;
        EXPECT_EQ(formatTimestamp(c.t, settings), c.text) << c.shortDate << " " << c.longTime;
    }
}

}  // namespace
}  // namespace carrelo
