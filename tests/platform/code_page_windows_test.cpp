// File names for the narrow calls on Windows (the ODBC driver's DBQ): in the
// ANSI code page, never a best-fit look-alike that would name another file.
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace carrelo;

TEST(CodePageWindows, NarrowFileNamesAreInTheAnsiCodePageWithoutLookAlikes) {
    const std::string codePage = systemCodePage();
    ASSERT_EQ(codePage, "windows-" + std::to_string(GetACP()));
    if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not 1252";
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
