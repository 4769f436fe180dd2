#include "platform/code_page.h"

#include <gtest/gtest.h>

using namespace carrelo;

TEST(CodePage, ConvertsSingleByteCodePagesToUtf8) {
    struct Case {
        std::string text, codePage, utf8;
    } cases[] = {
        {"Gra\xE7" "a", "ISO-8859-1", "Gra\xC3\xA7" "a"},     // c with cedilla: one byte, then two
        {"Jo\xE3o", "windows-1252", "Jo\xC3\xA3o"},
        {"\x80", "windows-1252", "\xE2\x82\xAC"},             // the euro sign takes three bytes
        {"plain ascii", "ISO-8859-1", "plain ascii"},
        {"", "windows-1252", ""},
        {"Jo\xC3\xA3o", "UTF-8", "Jo\xC3\xA3o"},              // identity on UTF-8 systems
    };
    for (const auto& c : cases) {
        EXPECT_EQ(codePageToUtf8(c.text, c.codePage), c.utf8) << c.codePage << " " << c.text;
        EXPECT_EQ(utf8ToCodePage(c.utf8, c.codePage), c.text) << c.codePage << " " << c.utf8;
    }
    // A four-letter word with one c with cedilla: four bytes in, five out.
    EXPECT_EQ(codePageToUtf8("la\xE7o", "windows-1252").size(), 5u);
}

TEST(CodePage, RecognisesUtf8Names) {
    for (const char* name : {"UTF-8", "utf8", "UTF8", "utf-8"}) EXPECT_TRUE(isUtf8CodePage(name)) << name;
    for (const char* name : {"ISO-8859-1", "windows-1252", "ANSI_X3.4-1968"}) EXPECT_FALSE(isUtf8CodePage(name)) << name;
}

TEST(CodePage, UnknownCodePageIsAClearError) {
    EXPECT_THROW(codePageToUtf8("\xE7", "no-such-code-page"), std::runtime_error);
}

// A wide ODBC text: a character beyond U+FFFF comes as two surrogates and is
// one four-byte character; a surrogate without its partner is no character.
TEST(CodePage, ConvertsUtf16ToUtf8) {
    struct Case {
        std::u16string wide;
        std::string utf8;
    } cases[] = {
        {u"", ""},
        {u"Oficina", "Oficina"},
        {u"Jo\u00E3o", "Jo\xC3\xA3o"},
        {u"\u20AC 10 \u2013 \u201Cok\u201D", "\xE2\x82\xAC 10 \xE2\x80\x93 \xE2\x80\x9C" "ok\xE2\x80\x9D"},
        {u"\u4E2D", "\xE4\xB8\xAD"},
        {u"\U0001D11E", "\xF0\x9D\x84\x9E"},
        {std::u16string(1, u'\xD834') + u"a", "\xEF\xBF\xBD" "a"},  // a high surrogate alone
        {std::u16string(1, u'\xDD1E'), "\xEF\xBF\xBD"},            // a low surrogate alone
        {std::u16string(u"x\0y", 3), std::string("x\0y", 3)},
    };
    for (const auto& c : cases) EXPECT_EQ(utf16ToUtf8(c.wide), c.utf8) << c.utf8;
}
