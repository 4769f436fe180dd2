// The value conversions the transfers share, as tables of cases.
#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/user_locale.h"
#include "transfer/conversions.h"
#include "transfer/converters.h"
#include "transfer/progress_bar.h"
#include "transfer/progress_record.h"
#include "transfer/row_guard.h"
#include "transfer/transfer_context.h"

namespace carrelo {
namespace {

#ifdef _WIN32
// On Windows the cases run under the settings that the locale of a Brazilian
// user gives (the tests run under one), as the program reads them.
const RegionalSettings kBrazil = userRegionalSettings();
#else
// Off Windows the cases use the fixed settings RegionalSettings::brazilian() gives, not the
// machine's locale, so they do not depend on the machine they run on.
const RegionalSettings kBrazil = RegionalSettings::brazilian();
#endif
// Decimal-point settings, used for the cases that must read, clean or fail differently from the
// Brazilian ones.
const RegionalSettings kPoint = RegionalSettings::decimalPoint();

// Gives the expected day count of a calendar date, so the tables can state an expectation as a
// date; it returns an optional so it fits DateCase::expected directly.
std::optional<std::int32_t> day(int y, int m, int d) {
    return dayCountOf(DateTime{y, m, d});
}

// Day 0 is 30 December 1899, so 31 December is 1 and 1 January 1900 is 2; a date before the anchor
// counts down, as 1 December 1899 is 29 days earlier and gives -29.
TEST(DayCount, KnownAnchors) {
    EXPECT_EQ(dayCountOf({1899, 12, 30}), 0);
    EXPECT_EQ(dayCountOf({1900, 1, 1}), 2);
    EXPECT_EQ(dayCountOf({1970, 1, 1}), 25569);
    EXPECT_EQ(dayCountOf({2000, 2, 29}), 36585);
    EXPECT_EQ(dayCountOf({2010, 12, 25}), 40537);
    EXPECT_EQ(dayCountOf({1899, 12, 1}), -29);
}

// One date case: the typed text, the date the converter takes as today (which fills a missing year
// or month and places the two-digit year window), and the expected day count.
struct DateCase {
    const char* text;
    DateTime today;
    std::optional<std::int32_t> expected;  // nullopt: no date (value 0)
};

class TextoParaDataBrazil : public ::testing::TestWithParam<DateCase> {};

// The clock passed to the converter returns the case's today, so the result never depends on the
// real date; after the call the converter must still hold the exact text it was given, even when
// that text gives no date.
TEST_P(TextoParaDataBrazil, ReadsUnderBrazilianSettings) {
    const DateCase& c = GetParam();
    DateConverter dtcadastro(kBrazil, [&] { return c.today; });
    const double value = TextoParaData(c.text, dtcadastro);
    // A refused text yields 0, so a case without a date is compared against 0.
    EXPECT_EQ(value, c.expected.value_or(0)) << '"' << c.text << '"';
    EXPECT_EQ(dtcadastro.text(), c.text);
}

// Mid-2015, so the two-digit year window runs from 1965 to 2064.
constexpr DateTime k2015{2015, 6, 15};

// With today in 2015 the window is 1965 to 2064, so 65 reads as 1965 and 64 as 2064; with today in
// 2059 it is 2009 to 2108 and 10 stays 2010; with today in 2061 it is 2011 to 2110 and 10 becomes
// 2110. The refused texts cover impossible days, a non-leap 29 February, other separators, empty
// or extra parts, a time, a trailing period, blanks only and a day too long to hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextoParaDataBrazil,
    ::testing::Values(
        DateCase{"25/12/2010", k2015, 40537}, DateCase{"5/1/2010", k2015, day(2010, 1, 5)},
        DateCase{"05/01/2010", k2015, day(2010, 1, 5)}, DateCase{" 25 / 12 / 2010 ", k2015, 40537},
        DateCase{"29/02/2012", k2015, day(2012, 2, 29)},
        // Two-digit years: a window of 100 years from 50 years before today.
        DateCase{"25/12/10", k2015, 40537}, DateCase{"25/12/70", k2015, day(1970, 12, 25)},
        DateCase{"25/12/65", k2015, day(1965, 12, 25)},
        DateCase{"25/12/64", k2015, day(2064, 12, 25)},
        DateCase{"25/12/10", DateTime{2059, 1, 1}, 40537},
        DateCase{"25/12/10", DateTime{2061, 1, 1}, day(2110, 12, 25)},
        DateCase{"1/1/0", k2015, day(2000, 1, 1)},
        // Written with more than two digits: taken as it is.
        DateCase{"25/12/0010", k2015, day(10, 12, 25)},
        // Fewer numbers: the current year, then the current month too.
        DateCase{"25/12", k2015, day(2015, 12, 25)}, DateCase{"25/12/", k2015, day(2015, 12, 25)},
        DateCase{"25", k2015, day(2015, 6, 25)},
        DateCase{"29/2", DateTime{2016, 1, 1}, day(2016, 2, 29)},
        // No date: 0, that is 30 December 1899.
        DateCase{"", k2015, std::nullopt}, DateCase{"31/02/2010", k2015, std::nullopt},
        DateCase{"29/02/2011", k2015, std::nullopt}, DateCase{"13/13/2010", k2015, std::nullopt},
        DateCase{"0/12/2010", k2015, std::nullopt}, DateCase{"janeiro", k2015, std::nullopt},
        DateCase{"25-12-2010", k2015, std::nullopt}, DateCase{"25//12/2010", k2015, std::nullopt},
        DateCase{"/25/12/2010", k2015, std::nullopt}, DateCase{"1/2/3/4", k2015, std::nullopt},
        DateCase{"25/12/2010 14:30:00", k2015, std::nullopt},
        DateCase{"25/12/2010.", k2015, std::nullopt}, DateCase{"   ", k2015, std::nullopt},
        DateCase{"30/2", k2015, std::nullopt},
        DateCase{"99999999999999999999/1/2010", k2015, std::nullopt}));

// Under decimal-point settings the short date is month first: 12/25/2010 is 40537, 12/25 takes the
// year from today, and 25/12/2010 gives 0 because 25 is no month.
TEST(TextoParaData, FollowsTheShortDateFormatOfADecimalPointUser) {
    DateConverter dtcadastro(kPoint, [] { return k2015; });
    EXPECT_EQ(TextoParaData("12/25/2010", dtcadastro), 40537);
    EXPECT_EQ(TextoParaData("12/25", dtcadastro), *day(2015, 12, 25));
    EXPECT_EQ(TextoParaData("25/12/2010", dtcadastro), 0);
}

// A new converter reads 0 with an empty text; putting the same text twice leaves the same value,
// and putting an empty text returns the value to 0 instead of keeping 40537.
TEST(TextoParaData, TheConverterKeepsItsLastPut) {
    DateConverter dtcadastro(kBrazil, [] { return k2015; });
    EXPECT_EQ(dtcadastro.value(), 0);
    EXPECT_EQ(dtcadastro.text(), "");
    dtcadastro.put("25/12/2010");
    dtcadastro.put("25/12/2010");
    EXPECT_EQ(dtcadastro.value(), 40537);
    // A read without a put: what the last put left.
    EXPECT_EQ(dtcadastro.value(), 40537);
    dtcadastro.put("");
    EXPECT_EQ(dtcadastro.value(), 0);
}

// One currency case: the text put into the converter, the settings it reads under, the expected
// number, and the text the converter must hold afterwards.
struct ValueCase {
    const char* text;
    const RegionalSettings* settings;
    std::optional<long double> value;  // nullopt: no number
    const char* converterText;
};

class TextoParaValorCases : public ::testing::TestWithParam<ValueCase> {};

// The converter keeps the text as it was put, except that an empty text becomes a zero in the
// settings' format. When it holds no number, value() must throw a runtime_error whose message
// quotes the text.
TEST_P(TextoParaValorCases, ValueAndConverterText) {
    const ValueCase& c = GetParam();
    CurrencyConverter maoobra(*c.settings);
    maoobra.put(c.text);
    EXPECT_EQ(maoobra.text(), c.converterText);
    if (c.value) {
        EXPECT_TRUE(maoobra.holdsNumber());
        // The comparison is made as double within 1e-12, because a decimal fraction such as
        // 1234.56 has no exact binary value.
        EXPECT_NEAR(static_cast<double>(maoobra.value()), static_cast<double>(*c.value), 1e-12) << c.text;
    } else {
        EXPECT_FALSE(maoobra.holdsNumber());
        try {
            (void)maoobra.value();
            FAIL() << "no error for " << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "\"" + std::string(c.text) + "\" is an invalid float");
        }
    }
}

// Under Brazilian settings only the comma separates decimals: a thousands period, a decimal point
// or a trailing blank makes the text no number, while leading blanks and an exponent are accepted.
// An empty text is 0, with the text "0,00" or "0.00" depending on the settings.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextoParaValorCases,
    ::testing::Values(ValueCase{"1234,56", &kBrazil, 1234.56L, "1234,56"},
                      ValueCase{"   1234,56", &kBrazil, 1234.56L, "   1234,56"},
                      ValueCase{"-12,5", &kBrazil, -12.5L, "-12,5"}, ValueCase{"", &kBrazil, 0.0L, "0,00"},
                      ValueCase{"0", &kBrazil, 0.0L, "0"}, ValueCase{"1,5E2", &kBrazil, 150.0L, "1,5E2"},
                      ValueCase{"1.234,56", &kBrazil, std::nullopt, "1.234,56"},
                      ValueCase{"1234,56 ", &kBrazil, std::nullopt, "1234,56 "},
                      ValueCase{"12.5", &kBrazil, std::nullopt, "12.5"},
                      ValueCase{"doze", &kBrazil, std::nullopt, "doze"},
                      ValueCase{"", &kPoint, 0.0L, "0.00"}, ValueCase{"12.5", &kPoint, 12.5L, "12.5"},
                      ValueCase{"1,234.56", &kPoint, std::nullopt, "1,234.56"}));

// The value is taken to four decimal places: 1,23456 is 12345.6 ten-thousandths and reaches 12346.
// The text with a currency symbol is first cleaned to " 1234,56", which gives 12345600.
TEST(TextoParaValor, ReachesACurrencyParameterRoundedHalfToEven) {
    CurrencyConverter maoobra(kBrazil);
    EXPECT_EQ(toTenThousandths(TextoParaValor("1,23456", maoobra)), 12346);
    EXPECT_EQ(toTenThousandths(TextoParaValor(RemoveSimbolosMoeda("R$ 1.234,56", kBrazil), maoobra)), 12345600);
    // An empty amount is zero, never what an earlier column left in the converter.
    EXPECT_EQ(toTenThousandths(TextoParaValor("", maoobra)), 0);
}

// Before any put, a converter holds zero, with a text formatted for its settings.
TEST(TextoParaValor, ConvertersStartAtZero) {
    EXPECT_EQ(CurrencyConverter(kBrazil).text(), "0,00");
    EXPECT_EQ(CurrencyConverter(kBrazil).value(), 0);
    EXPECT_EQ(CurrencyConverter(kPoint).text(), "0.00");
}

// One cleaning case: the raw text, the settings whose separators decide what goes, and the
// expected result.
struct CleanCase {
    const char* text;
    const RegionalSettings* settings;
    const char* expected;
};

class RemoveSimbolosMoedaCases : public ::testing::TestWithParam<CleanCase> {};

TEST_P(RemoveSimbolosMoedaCases, Cleans) {
    EXPECT_EQ(RemoveSimbolosMoeda(GetParam().text, *GetParam().settings), GetParam().expected);
}

// Every capital R and every dollar sign is dropped wherever it stands, which turns "Rua Real" into
// "ua eal"; a lower-case r stays and blanks stay. The thousands separator is removed only where it
// splits the integer part into groups of three, so "1.23,45", "1.234." and "0,123.456" keep their
// periods. Under the decimal point "R$ 78,71" keeps its comma, because 71 is no group of three.
INSTANTIATE_TEST_SUITE_P(Cases, RemoveSimbolosMoedaCases,
                         ::testing::Values(CleanCase{"R$ 1.234,56", &kBrazil, " 1234,56"},
                                           CleanCase{"R$1.234.567,89", &kBrazil, "1234567,89"},
                                           CleanCase{"Rua Real", &kBrazil, "ua eal"},
                                           CleanCase{"r$ 5", &kBrazil, "r 5"}, CleanCase{"", &kBrazil, ""},
                                           CleanCase{"12,5", &kBrazil, "12,5"},
                                           // A thousands separator that splits no groups of three stays.
                                           CleanCase{"12.5", &kBrazil, "12.5"},
                                           CleanCase{"1.23,45", &kBrazil, "1.23,45"},
                                           CleanCase{"1234.567,8", &kBrazil, "1234.567,8"},
                                           CleanCase{"1.234.", &kBrazil, "1.234."},
                                           CleanCase{"0,123.456", &kBrazil, "0,123.456"},
                                           // A decimal point is kept; the thousands comma goes.
                                           CleanCase{"12.5", &kPoint, "12.5"},
                                           CleanCase{"R$ 1,234.56", &kPoint, " 1234.56"},
                                           CleanCase{"R$ 78,71", &kPoint, " 78,71"}));

// A money text as the transfers take it: the amount it gives (in
// ten-thousandths) and the converter's text, or the refusal of its row.
// Before, a thousands separator went wherever it stood: "78,71" under a
// decimal point reached the target as 7871, "12.5" under a decimal comma as 125.
struct AmountCase {
    // The text as it comes from the source, before any cleaning.
    const char* typed;
    const RegionalSettings* settings;
    std::optional<std::int64_t> tenThousandths;  // nullopt: the row fails
    // Checked only for the cases that succeed.
    const char* converterText = "";
};

class PutAmountCases : public ::testing::TestWithParam<AmountCase> {};

// A failing case must throw a runtime_error that quotes the typed text; the message on failure
// also shows the text the converter was left with. A succeeding case must leave the cleaned text
// in the converter and the amount in ten-thousandths.
TEST_P(PutAmountCases, GivesTheAmountTheSourceMeantOrFailsTheRow) {
    const AmountCase& c = GetParam();
    CurrencyConverter maoobra(*c.settings);
    if (!c.tenThousandths) {
        try {
            putAmount(c.typed, maoobra, *c.settings);
            FAIL() << "no error for \"" << c.typed << "\", which gave the text \"" << maoobra.text() << "\"";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "\"" + std::string(c.typed) + "\" is an invalid float");
        }
        return;
    }
    putAmount(c.typed, maoobra, *c.settings);
    EXPECT_EQ(maoobra.text(), c.converterText) << c.typed;
    EXPECT_EQ(toTenThousandths(maoobra.value()), *c.tenThousandths) << c.typed;
}

// Under the decimal point "1,234" loses its thousands comma and gives 12340000, while "R$ 78,71"
// keeps its comma and fails. Under Brazilian settings "1.2345" keeps a period that splits no group
// of three, and "R$ 12,50 " keeps its trailing blank, so both fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, PutAmountCases,
    ::testing::Values(
        // Brazilian settings: every well-formed amount as before.
        AmountCase{"R$ 1.234,56", &kBrazil, 12345600, " 1234,56"},
        AmountCase{"1234,56", &kBrazil, 12345600, "1234,56"}, AmountCase{" 12,5", &kBrazil, 125000, " 12,5"},
        AmountCase{"R$78,71", &kBrazil, 787100, "78,71"},
        AmountCase{"R$ 1.234.567,89", &kBrazil, 12345678900, " 1234567,89"},
        AmountCase{"-1.234,56", &kBrazil, -12345600, "-1234,56"}, AmountCase{"R$ 1.234", &kBrazil, 12340000, " 1234"},
        AmountCase{"", &kBrazil, 0, "0,00"},
        // ... and what is no amount under them fails.
        AmountCase{"12.5", &kBrazil, std::nullopt}, AmountCase{"R$ 1.23,45", &kBrazil, std::nullopt},
        AmountCase{"1.2345", &kBrazil, std::nullopt}, AmountCase{"R$ 12,50 ", &kBrazil, std::nullopt},
        AmountCase{"doze reais", &kBrazil, std::nullopt},
        // Decimal-point settings (en_US, and the C locale of a headless run).
        AmountCase{"12.5", &kPoint, 125000, "12.5"}, AmountCase{"R$ 1,234.56", &kPoint, 12345600, " 1234.56"},
        AmountCase{"1,234", &kPoint, 12340000, "1234"}, AmountCase{"", &kPoint, 0, "0.00"},
        AmountCase{"R$ 78,71", &kPoint, std::nullopt}, AmountCase{"R$ 115,00", &kPoint, std::nullopt},
        AmountCase{"R$ 1.234,56", &kPoint, std::nullopt}, AmountCase{"1234,5", &kPoint, std::nullopt}));

// Only commas, backquotes, apostrophes and periods go; other punctuation, blanks and accented
// letters stay as they are.
TEST(RemovePontuacao, DropsCommasBackquotesApostrophesAndPeriods) {
    const std::pair<const char*, const char*> cases[] = {
        {"L.G. Eletrônicos, Ltda", "LG Eletrônicos Ltda"},
        {"D'Ávila`s", "DÁvilas"},
        {"  Philips  ", "  Philips  "},
        {"", ""},
        {"a;b-c", "a;b-c"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(RemovePontuacao(text), expected) << text;
}

// The text is re-encoded from the code page of the settings: in Latin-1 the accented letter is one
// byte and becomes two in UTF-8, so four bytes grow to five. ASCII and empty texts come back
// unchanged.
TEST(TextoParaUtf8, ReEncodesFromTheUsersCodePage) {
    RegionalSettings latin1 = kBrazil;
    latin1.codePage = "ISO-8859-1";
    RegionalSettings windows = kBrazil;
    windows.codePage = "windows-1252";
    const std::string caca = "ca\xE7" "a";  // four bytes in Latin-1
    EXPECT_EQ(TextoParaUtf8(caca, latin1), "ca\xC3\xA7" "a");
    EXPECT_EQ(TextoParaUtf8(caca, latin1).size(), 5u);
    EXPECT_EQ(TextoParaUtf8("Philips", latin1), "Philips");
    EXPECT_EQ(TextoParaUtf8("", latin1), "");
    EXPECT_EQ(TextoParaUtf8("\x80", windows), "\xE2\x82\xAC");  // the euro sign
    // Under a UTF-8 user the text is already UTF-8.
    RegionalSettings utf8 = kBrazil;
    utf8.codePage = "UTF-8";
    EXPECT_EQ(TextoParaUtf8("caça", utf8), "caça");
    // The re-encoded text, passed through lookupKey, gives the punctuation-free UTF-8 form shown.
    EXPECT_EQ(lookupKey(TextoParaUtf8("L.G. Eletr\xF4nicos", latin1)), "LG Eletrônicos");
}

// Empty text counts as valid; a lone Latin-1 byte, a truncated sequence, an overlong encoding and
// an encoded surrogate do not.
TEST(IsValidUtf8, TellsWellFormedText) {
    EXPECT_TRUE(isValidUtf8(""));
    EXPECT_TRUE(isValidUtf8("caça €"));
    EXPECT_FALSE(isValidUtf8("ca\xE7" "a"));
    EXPECT_FALSE(isValidUtf8("\xC3"));
    EXPECT_FALSE(isValidUtf8("\xC0\xAF"));  // overlong
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80"));  // a surrogate
}

// Builds a text field under Brazilian settings; nullptr gives a NULL field with an empty text, so
// tests can tell NULL from empty.
Field textField(const char* text) {
    Field f;
    f.kind = ColumnKind::Text;
    f.null = text == nullptr;
    f.text = text ? text : "";
    f.settings = &kBrazil;
    return f;
}

// Builds a yes/no field; nullopt gives a NULL field whose integer is false.
Field yesNo(std::optional<bool> value) {
    Field f;
    f.kind = ColumnKind::YesNo;
    f.null = !value;
    f.integer = value.value_or(false);
    f.settings = &kBrazil;
    return f;
}

// dateTextOf gives only the date part of a DateTime column, in the short date format of the
// settings it is given, while asText keeps the time. A NULL field gives an empty text, and a text
// column is passed through unchanged.
TEST(DateTextOf, ADateTimeColumnGivesItsDateWithoutTheTime) {
    Field at;
    at.kind = ColumnKind::DateTime;
    at.null = false;
    at.timestamp = DateTime{2010, 12, 25, 14, 30, 0};
    at.settings = &kBrazil;
    EXPECT_EQ(at.asText(), "25/12/2010 14:30:00");
    EXPECT_EQ(dateTextOf(at, kBrazil), "25/12/2010");
    EXPECT_EQ(dateTextOf(at, kPoint), "12/25/2010");
    at.timestamp = DateTime{2010, 12, 25};
    EXPECT_EQ(dateTextOf(at, kBrazil), "25/12/2010");
    at.null = true;
    EXPECT_EQ(dateTextOf(at, kBrazil), "");
    // A text column is read as it is: with a time it is no date.
    EXPECT_EQ(dateTextOf(textField("25/12/2010 14:30:00"), kBrazil), "25/12/2010 14:30:00");
}

// 1 only for a true yes/no field or a text exactly "True"; another case, a trailing blank, an
// empty text, NULL or false gives 0.
TEST(Flag, OneOnlyForExactlyTrue) {
    EXPECT_EQ(flagOf(yesNo(true)), 1);
    EXPECT_EQ(flagOf(yesNo(false)), 0);
    EXPECT_EQ(flagOf(yesNo(std::nullopt)), 0);
    EXPECT_EQ(flagOf(textField("True")), 1);
    for (const char* other : {"true", "TRUE", "False", "", "True "}) EXPECT_EQ(flagOf(textField(other)), 0) << other;
    EXPECT_EQ(flagOf(textField(nullptr)), 0);
}

// NULL and empty texts give nullopt; a blank text is kept, and an integer zero is the text "0",
// not empty.
TEST(NonEmptyGuard, EmptyAndNullTextsLeaveTheParameterUnset) {
    EXPECT_EQ(nonEmptyText(textField(nullptr)), std::nullopt);
    EXPECT_EQ(nonEmptyText(textField("")), std::nullopt);
    EXPECT_EQ(nonEmptyText(textField(" ")), " ");
    Field zero;
    zero.kind = ColumnKind::Integer;
    zero.null = false;
    zero.integer = 0;
    EXPECT_EQ(nonEmptyText(zero), "0");
    Field null = zero;
    null.null = true;
    EXPECT_EQ(nonEmptyText(null), std::nullopt);
}

// The target's own reading (checked against the target in the target adapter's
// tests); here: the same value whatever the regional settings, and the error text.
TEST(LookupNumberOrThrow, ReadsAsTheTargetDoesOrNamesTheText) {
    // Whatever the settings, the number is read with a decimal point: surrounding spaces are
    // accepted, while an empty text, trailing letters, a decimal comma or a tab throw a
    // runtime_error that quotes the text.
    EXPECT_EQ(lookupNumberOrThrow("12", kBrazil), 12);
    EXPECT_EQ(lookupNumberOrThrow(" 12 ", kBrazil), 12);
    EXPECT_EQ(lookupNumberOrThrow("12.5", kBrazil), 12.5);
    for (const char* bad : {"", "12a", "12,5", "12\t"}) {
        try {
            lookupNumberOrThrow(bad, kBrazil);
            FAIL() << bad;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "\"" + std::string(bad) + "\" is an invalid float");
        }
    }
}

// The message and the row part are joined with nothing between them inside quotes, after "ERRO"
// and two blanks; an empty row part leaves only the message.
TEST(RowErrorText, JoinsTheMessageAndTheRowPartInQuotes) {
    EXPECT_EQ(rowErrorText("violation", "CODCLI:12"), "ERRO  : \"violationCODCLI:12\" ;");
    EXPECT_EQ(rowErrorText("violation", ""), "ERRO  : \"violation\" ;");
}

// An operator port that keeps only the progress reports, as (maximum, position) pairs in order of
// arrival, and ignores every other call.
struct ProgressRecorder : OperatorPort {
    std::vector<std::pair<int, int>> reports;
    void AdicionaStatus(const std::string&) override {}
    void progressChanged(int maximum, int position) override { reports.emplace_back(maximum, position); }
    void showRowError(const std::string&, const std::string&) override {}
    void processPendingMessages() override {}
    void showGeneralError(const std::string&) override {}
    void rowsGoOneByOne(const std::string&, const std::string&) override {}
};

// Each change is reported to the port, and the position is held between 0 and the maximum. Setting
// the maximum reports (3,0). An advance at the maximum still reports (3,3) again. A smaller
// maximum pulls the position down to 2, a larger one keeps it, and a negative position becomes 0,
// which makes eight reports in all.
TEST(ProgressBar, PositionStaysWithinTheRange) {
    ProgressRecorder port;
    ProgressBar bar(port);
    bar.setMaximum(3);
    bar.advance();
    bar.advance();
    bar.advance();
    bar.advance();  // held at the maximum
    EXPECT_EQ(bar.position(), 3);
    bar.setMaximum(2);  // pulls the position down
    EXPECT_EQ(bar.position(), 2);
    bar.setMaximum(10);  // keeps it
    EXPECT_EQ(bar.position(), 2);
    bar.setPosition(-5);
    EXPECT_EQ(bar.position(), 0);
    const std::vector<std::pair<int, int>> expected = {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 3},
                                                       {2, 2}, {10, 2}, {10, 0}};
    EXPECT_EQ(port.reports, expected);
}

// A continued run puts back what the converters held at the last commit: the
// saved point must give back every value bit for bit, on every build (the
// Windows ones' long double included), and every text byte for byte.
TEST(ProgressText, GivesBackTheConvertersAndCountsExactly) {
    // Besides the value and text of a converter, whether it holds a number. The cases include
    // values with no short decimal form, the smallest subnormal and the largest long double, and
    // texts that do not match their values, so value and text must come back separately.
    struct Held {
        long double value;
        const char* text;
        bool number;
    };
    const Held cases[] = {
        {0.1L, "0,10", true},
        {-1234.5678L, "-R$ 1.234,5678", true},
        {1.0L / 3.0L, "1/3 \xe9 ", false},  // spaces and a Windows-1252 byte in the text
        {std::numeric_limits<long double>::denorm_min(), "", true},
        {LDBL_MAX, "x", false},
        {0.0L, "0,00", true},
    };
    for (const Held& c : cases) {
        SCOPED_TRACE(c.text);
        // The date converter has no clock because restore sets its text and value directly. The
        // second currency converter gets the negated value and the opposite flag, so the two
        // cannot be mixed up unnoticed.
        RowConverters held{DateConverter(kBrazil, nullptr), CurrencyConverter(kBrazil), CurrencyConverter(kBrazil)};
        held.dtcadastro.restore("25/12/2010 ", 40537.25);
        held.maoobra.restore(c.text, c.value, c.number);
        held.totalpagar.restore("7,5", -c.value, !c.number);
        held.ContadorCodigo = 4711;
        RunPoint point;
        point.position = 123;
        point.tables = {TableSummary("Clientes", 10, 8, 1, 1, 0.1), TableSummary("Ordem Servico", 5, 5, 0, 0, 2.0 / 3)};
        // The point and the converters are written to one text, which readProgressText must turn
        // back into both; the seconds are compared exactly, 0.1 and 2/3 included.
        const std::string text = progressText(point, held);

        const std::optional<SavedPoint> saved = readProgressText(text);
        ASSERT_TRUE(saved.has_value()) << text;
        EXPECT_EQ(saved->point.position, 123);
        ASSERT_EQ(saved->point.tables.size(), 2u);
        EXPECT_EQ(saved->point.tables[1].table, "Ordem Servico");
        EXPECT_EQ(saved->point.tables[0].written, 8);
        EXPECT_EQ(saved->point.tables[0].seconds, 0.1);
        EXPECT_EQ(saved->point.tables[1].seconds, 2.0 / 3);
        RowConverters back{DateConverter(kBrazil, nullptr), CurrencyConverter(kBrazil), CurrencyConverter(kBrazil)};
        restoreConverters(saved->converters, back);
        EXPECT_EQ(back.dtcadastro.text(), "25/12/2010 ");
        EXPECT_EQ(back.dtcadastro.value(), 40537.25);
        EXPECT_EQ(back.maoobra.text(), c.text);
        EXPECT_EQ(back.maoobra.heldValue(), c.value);
        EXPECT_EQ(back.maoobra.holdsNumber(), c.number);
        EXPECT_EQ(back.totalpagar.heldValue(), -c.value);
        EXPECT_EQ(back.totalpagar.holdsNumber(), !c.number);
        EXPECT_EQ(back.ContadorCodigo, 4711);
    }
    // A text the program did not write gives nullopt, not a partial point.
    EXPECT_FALSE(readProgressText("not a point this program wrote").has_value());
}

}  // namespace
}  // namespace carrelo
