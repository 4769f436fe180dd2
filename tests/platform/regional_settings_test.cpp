#include "platform/regional_settings.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

using carrelo::RegionalSettings;

namespace {

RegionalSettings underLocale(const char* name) {
    ::setenv("LC_ALL", name, 1);
    return RegionalSettings::fromUserLocale();
}

}  // namespace

TEST(RegionalSettings, ReadsTheUsersLocale) {
    struct Case {
        const char* locale;
        char decimal, thousands, date;
        const char* shortDate;
        const char* codePage;
    } cases[] = {
        {"pt_BR.UTF-8", ',', '.', '/', "dd/MM/yyyy", "UTF-8"},
        {"pt_BR", ',', '.', '/', "dd/MM/yyyy", "ISO-8859-1"},
        {"en_US.UTF-8", '.', ',', '/', "MM/dd/yyyy", "UTF-8"},
    };
    for (const auto& c : cases) {
        RegionalSettings s = underLocale(c.locale);
        EXPECT_EQ(s.decimalSeparator, c.decimal) << c.locale;
        EXPECT_EQ(s.thousandsSeparator, c.thousands) << c.locale;
        EXPECT_EQ(s.dateSeparator, c.date) << c.locale;
        EXPECT_EQ(s.shortDateFormat, c.shortDate) << c.locale;
        EXPECT_EQ(s.codePage, c.codePage) << c.locale;
    }
    ::setenv("LC_ALL", "pt_BR.UTF-8", 1);
}

TEST(RegionalSettings, CLocaleStillHasDistinctSeparators) {
    RegionalSettings s = underLocale("C");
    EXPECT_EQ(s.decimalSeparator, '.');
    EXPECT_NE(s.thousandsSeparator, s.decimalSeparator);
    // Plain ASCII would lose every accent: UTF-8, as the Access driver takes it.
    EXPECT_EQ(s.codePage, "UTF-8");
    ::setenv("LC_ALL", "pt_BR.UTF-8", 1);
}

// A program that chose its own character type (the window's toolkit switches
// to UTF-8) gets its source texts in it from the driver: the code page
// follows the program, not the environment.
TEST(RegionalSettings, TheCodePageIsTheOneTheProgramRunsUnder) {
    ::setenv("LC_ALL", "pt_BR", 1);
    ASSERT_NE(std::setlocale(LC_CTYPE, "pt_BR.UTF-8"), nullptr);
    const std::string codePage = RegionalSettings::fromUserLocale().codePage;
    std::setlocale(LC_CTYPE, "C");
    ::setenv("LC_ALL", "pt_BR.UTF-8", 1);
    EXPECT_EQ(codePage, "UTF-8");
}
