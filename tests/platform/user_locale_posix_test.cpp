#include "platform/user_locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

using carrelo::RegionalSettings;
using carrelo::userRegionalSettings;

namespace {

RegionalSettings underLocale(const char* name) {
    ::setenv("LC_ALL", name, 1);
    return userRegionalSettings();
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

// Whether the numbers come from no user's settings: the C or POSIX locale,
// named or given by default when nothing is set.
TEST(RegionalSettings, TellsTheCLocaleFromAUsersLocale) {
    struct Case {
        const char* lcAll;
        const char* lcNumeric;
        const char* lang;
        bool cLocale;
    } cases[] = {
        {"C", nullptr, "pt_BR.UTF-8", true},      {"POSIX", nullptr, nullptr, true},
        {"C.UTF-8", nullptr, nullptr, true},      {nullptr, nullptr, nullptr, true},
        {"", "", "", true},                       {nullptr, "C", "pt_BR.UTF-8", true},
        {"pt_BR.UTF-8", nullptr, nullptr, false}, {"en_US.UTF-8", nullptr, nullptr, false},
        {nullptr, nullptr, "pt_BR.UTF-8", false}, {nullptr, "pt_BR.UTF-8", "C", false},
        {"pt_BR", nullptr, "C", false},
    };
    auto set = [](const char* name, const char* value) {
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    };
    const char* lcNumericBefore = std::getenv("LC_NUMERIC");
    const std::string numericBefore = lcNumericBefore ? lcNumericBefore : "";
    const char* langBefore = std::getenv("LANG");
    const std::string lang = langBefore ? langBefore : "";
    for (const Case& c : cases) {
        set("LC_ALL", c.lcAll);
        set("LC_NUMERIC", c.lcNumeric);
        set("LANG", c.lang);
        EXPECT_EQ(userRegionalSettings().cLocale, c.cLocale)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcNumeric ? c.lcNumeric : "-") << " " << (c.lang ? c.lang : "-");
    }
    set("LC_NUMERIC", lcNumericBefore ? numericBefore.c_str() : nullptr);
    set("LANG", langBefore ? lang.c_str() : nullptr);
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
    const std::string codePage = userRegionalSettings().codePage;
    std::setlocale(LC_CTYPE, "C");
    ::setenv("LC_ALL", "pt_BR.UTF-8", 1);
    EXPECT_EQ(codePage, "UTF-8");
}
