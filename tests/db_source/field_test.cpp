// The three reads of a column and the number helpers behind them.
#include "db/field.h"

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

Field valueOf(ColumnKind kind) {
    Field field;
    field.kind = kind;
    field.null = false;
    return field;
}
Field text(std::string_view value) {
    Field field = valueOf(ColumnKind::Text);
    field.text = value;
    return field;
}
Field integer(std::int64_t value) {
    Field field = valueOf(ColumnKind::Integer);
    field.integer = value;
    return field;
}
Field floating(double value) {
    Field field = valueOf(ColumnKind::Floating);
    field.floating = value;
    return field;
}
Field currency(std::int64_t tenThousandths) {
    Field field = valueOf(ColumnKind::Currency);
    field.integer = tenThousandths;
    return field;
}
Field yesNo(bool value) {
    Field field = valueOf(ColumnKind::YesNo);
    field.integer = value ? 1 : 0;
    return field;
}
Field dateTime(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    Field field = valueOf(ColumnKind::DateTime);
    field.timestamp = {y, mo, d, h, mi, s};
    return field;
}
Field nullOf(ColumnKind kind) {
    Field field;
    field.kind = kind;
    return field;
}

Field under(Field field, const RegionalSettings& settings) {
    field.settings = &settings;
    return field;
}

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
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "pt_BR.UTF-8")) GTEST_SKIP() << "no pt_BR.UTF-8 locale";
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

TEST(DayCount, ADateColumnAsANumberIsDaysSinceTheEndOf1899WithTheTimeAsAFraction) {
    struct Case {
        DateTime t;
        double days;
    };
    const Case cases[] = {
        {{1899, 12, 30}, 0},
        {{1900, 1, 1}, 2},
        {{2000, 2, 29}, 36585},
        {{2010, 12, 25}, 40537},
        {{2010, 12, 25, 12, 0, 0}, 40537.5},
        {{2010, 12, 25, 18, 0, 0}, 40537.75},
        {{1899, 12, 29, 6, 0, 0}, -1.25},  // before the epoch the time counts away from zero
        {{1800, 1, 1}, -36522},
    };
    for (const auto& c : cases) {
        const Field field =
            dateTime(c.t.year, c.t.month, c.t.day, c.t.hour, c.t.minute, c.t.second);
        EXPECT_DOUBLE_EQ(under(field, brazil).asNumber(), c.days)
            << c.t.year << "-" << c.t.month << "-" << c.t.day;
    }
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

TEST(ParseNumber, TheRulesOfTheCurrencyEditor) {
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

struct TextCase {
    const char* what;
    Field field;
    const char* text;
};

TEST(FieldTextValue, EveryKindUnderBrazilianSettings) {
    const TextCase cases[] = {
        {"text kept byte for byte", text(" Oficina  S\xe3o "), " Oficina  S\xe3o "},
        {"empty text", text(""), ""},
        {"null text", nullOf(ColumnKind::Text), ""},
        {"integer", integer(42), "42"},
        {"negative integer", integer(-7), "-7"},
        {"null integer", nullOf(ColumnKind::Integer), ""},
        {"floating", floating(12.5), "12,5"},
        {"floating zero", floating(0), "0"},
        {"tiny floating", floating(1e-6), "1E-6"},
        {"null floating", nullOf(ColumnKind::Floating), ""},
        {"currency", currency(125000), "12,5"},
        {"currency with four decimals", currency(12345678), "1234,5678"},
        {"currency zero", currency(0), "0"},
        {"null currency", nullOf(ColumnKind::Currency), ""},
        {"yes", yesNo(true), "True"},
        {"no", yesNo(false), "False"},
        {"null yes/no", nullOf(ColumnKind::YesNo), ""},
        {"date at midnight", dateTime(2010, 12, 25), "25/12/2010"},
        {"date with a time", dateTime(2010, 12, 25, 14, 30), "25/12/2010 14:30:00"},
        {"null date", nullOf(ColumnKind::DateTime), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(under(c.field, brazil).asText(), c.text) << c.what;
    }
}

TEST(FieldTextValue, DecimalPointSettings) {
    const TextCase cases[] = {
        {"floating", floating(12.5), "12.5"},
        {"currency", currency(125000), "12.5"},
        {"date", dateTime(2010, 12, 25), "12/25/2010"},
        {"date with a time", dateTime(2010, 1, 5, 9, 5, 3), "1/5/2010 9:05:03"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(under(c.field, point).asText(), c.text) << c.what;
    }
}

TEST(FieldNumberValue, EveryKindUnderBrazilianSettings) {
    struct Case {
        const char* what;
        Field field;
        double number;
    };
    const Case cases[] = {
        {"integer", integer(42), 42},
        {"null integer", nullOf(ColumnKind::Integer), 0},
        {"floating", floating(12.5), 12.5},
        {"null floating", nullOf(ColumnKind::Floating), 0},
        {"currency", currency(123456), 12.3456},
        {"null currency", nullOf(ColumnKind::Currency), 0},
        {"date", dateTime(2010, 12, 25), 40537},
        {"date with a time", dateTime(2010, 12, 25, 18), 40537.75},
        {"null date", nullOf(ColumnKind::DateTime), 0},
        {"number text", text("1234,56"), 1234.56},
        {"number text with leading blanks", text("  -3"), -3},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(under(c.field, brazil).asNumber(), c.number) << c.what;
    }
    EXPECT_DOUBLE_EQ(under(text("1234.56"), point).asNumber(), 1234.56);
}

TEST(FieldNumberValue, TextThatIsNoNumberIsAnInvalidFloat) {
    struct Case {
        Field field;
        const char* message;
    };
    const Case cases[] = {
        {text("1.234,56"), "\"1.234,56\" is an invalid float"},
        {text("12 "), "\"12 \" is an invalid float"},
        {text("abc"), "\"abc\" is an invalid float"},
        {text(""), "\"\" is an invalid float"},
        {nullOf(ColumnKind::Text), "\"\" is an invalid float"},
        {text("1e400"), "\"1e400\" is an invalid float"},  // beyond a double
    };
    for (const auto& c : cases) {
        try {
            under(c.field, brazil).asNumber();
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_THROW(under(c.field, brazil).asCurrency(), std::runtime_error) << c.message;
    }
}

TEST(FieldCurrencyValue, ExactForCurrencyRoundedHalfEvenOtherwise) {
    struct Case {
        const char* what;
        Field field;
        std::int64_t tenThousandths;
    };
    const Case cases[] = {
        {"currency stays exact", currency(123456), 123456},
        {"largest currency", currency(std::numeric_limits<std::int64_t>::max()),
         std::numeric_limits<std::int64_t>::max()},
        {"null currency", nullOf(ColumnKind::Currency), 0},
        {"floating", floating(1.23456), 12346},
        {"floating tie down to even", floating(0.03125), 312},
        {"floating tie up to even", floating(0.09375), 938},
        {"negative floating", floating(-1.23456), -12346},
        {"null floating", nullOf(ColumnKind::Floating), 0},
        {"integer", integer(3), 30000},
        {"date", dateTime(2010, 12, 25, 12), 405375000},
        {"number text", text("1,23456"), 12346},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(under(c.field, brazil).asCurrency(), c.tenThousandths) << c.what;
    }
}

}  // namespace
}  // namespace carrelo
