// The regional settings as the Windows locale gives them. The tests run under
// a Brazilian user (LC_ALL and LANG pt_BR.UTF-8 under Wine).
#include "platform/user_locale.h"
#include "tests/support/environment_skip.h"

#include <gtest/gtest.h>

#include <windows.h>

using carrelo::RegionalSettings;
using carrelo::userRegionalSettings;

TEST(RegionalSettingsWindows, ABrazilianUserHasTheBrazilianSettings) {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
    if (std::wstring(name) != L"pt-BR")
        CARRELO_SKIP_WITHOUT(OnTheMachine) << "the user's locale is not pt-BR";

    const RegionalSettings s = userRegionalSettings();
    const RegionalSettings brazil = RegionalSettings::brazilian();
    EXPECT_EQ(s.decimalSeparator, brazil.decimalSeparator);
    EXPECT_EQ(s.thousandsSeparator, brazil.thousandsSeparator);
    EXPECT_EQ(s.dateSeparator, brazil.dateSeparator);
    EXPECT_EQ(s.shortDateFormat, brazil.shortDateFormat);
    EXPECT_EQ(s.timeSeparator, brazil.timeSeparator);
    EXPECT_EQ(s.longTimeFormat, brazil.longTimeFormat);
    // The narrow calls' code page, in which the source driver hands over texts.
    EXPECT_EQ(s.codePage, "windows-" + std::to_string(GetACP()));
    EXPECT_EQ(s.codePage, "windows-1252");
}
