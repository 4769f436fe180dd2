// File names for the narrow calls on Windows (the ODBC driver's DBQ): in the
// ANSI code page, never a best-fit look-alike that would name another file.
#include "platform/code_page.h"
#include "tests/support/environment_skip.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace carrelo;

TEST(CodePageWindows, NarrowFileNamesAreInTheAnsiCodePageWithoutLookAlikes) {
    const std::string codePage = systemCodePage();
    ASSERT_EQ(codePage, "windows-" + std::to_string(GetACP()));
    if (GetACP() != 1252)
        CARRELO_SKIP_WITHOUT(OnTheMachine) << "the ANSI code page is " << GetACP() << ", not 1252";
    struct Case {
        const char* utf8;
        const char* narrow;
    } cases[] = {
        {"C:\\Users\\Jo\xC3\xA3o\\TAROVE.MDB", "C:\\Users\\Jo\xE3o\\TAROVE.MDB"},
        {"C:\\Oficina \xE2\x82\xAC\\a.mdb", "C:\\Oficina \x80\\a.mdb"},  // the euro sign is in 1252
        // Hungarian o with double acute: best fit would give "o", another file.
        {"C:\\Users\\L\xC5\x91rinc\\a.mdb", "C:\\Users\\L?rinc\\a.mdb"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToCodePage(c.utf8, codePage), c.narrow) << c.utf8;
    }
}

// What Microsoft's Access driver hands a Brazilian user: texts in the ANSI
// code page, Windows-1252, whose letters and signs the program turns into
// UTF-8 for the target (the range 0x80..0x9F too, where Windows-1252 and
// Latin-1 part ways).
TEST(CodePageWindows, TextsInTheAnsiCodePageBecomeUtf8) {
    if (GetACP() != 1252)
        CARRELO_SKIP_WITHOUT(OnTheMachine) << "the ANSI code page is " << GetACP() << ", not 1252";
    const std::string codePage = systemCodePage();
    struct Case {
        const char* ansi;
        const char* utf8;
    } cases[] = {
        {"Jos\xE9 Concei\xE7\xE3o", "Jos\xC3\xA9 Concei\xC3\xA7\xC3\xA3o"},
        {"Av. S\xE3o Jo\xE3o, 1\xBA andar", "Av. S\xC3\xA3o Jo\xC3\xA3o, 1\xC2\xBA andar"},
        {"\x93Or\xE7" "amento\x94 de R\x80 12", "\xE2\x80\x9COr\xC3\xA7" "amento\xE2\x80\x9D de R\xE2\x82\xAC 12"},
        {"\x8C\x9C \x8A\x9A \x96 \x85", "\xC5\x92\xC5\x93 \xC5\xA0\xC5\xA1 \xE2\x80\x93 \xE2\x80\xA6"},
        {"plain ASCII", "plain ASCII"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(codePageToUtf8(c.ansi, codePage), c.utf8) << c.ansi;
        EXPECT_EQ(utf8ToCodePage(c.utf8, codePage), c.ansi) << c.utf8;
    }
}
