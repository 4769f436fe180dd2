#include "common/sql_name.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace carrelo {
namespace {

TEST(SqlName, OnlyAsciiLettersMatchEitherCase) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"valortotal", "VALORTOTAL", true},
        {"ValorTotal", "vALORtOTAL", true},
        {"CODIGO_1$", "codigo_1$", true},
        {"", "", true},
        {"valor", "valores", false},
        {"a", "b", false},
        {"@", "`", false},  // one below 'A' and one below 'a': no letters
        {"[", "{", false},  // the bytes after 'Z' and 'z'
        {"pre\xC3\xA7o", "pre\xC3\xA7o", true},   // the same bytes
        {"pre\xC3\xA7o", "PRE\xC3\x87O", false},  // "ç" and "Ç": not ASCII
        {"\xC7", "\xE7", false},                  // "Ç" and "ç" in ISO-8859-1
    };
    // Under a single-byte locale, tolower() would take the last pair for one
    // letter; the rule must not.
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    for (const char* locale : {"C", "pt_BR", "pt_BR.ISO-8859-1", "pt_BR.UTF-8"}) {
        if (!std::setlocale(LC_CTYPE, locale)) continue;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(locale) + ": " + c.a + " / " + c.b);
            EXPECT_EQ(sameSqlName(c.a, c.b), c.same);
            EXPECT_EQ(sameSqlName(c.b, c.a), c.same);
        }
    }
    std::setlocale(LC_CTYPE, before.c_str());
    EXPECT_EQ(asciiUppercase("valor_Total$1 pre\xC3\xA7o"), "VALOR_TOTAL$1 PRE\xC3\xA7O");
}

}  // namespace
}  // namespace carrelo
