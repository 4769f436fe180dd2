#pragma once
// The one rule for comparing SQL names (columns, parameters, connection
// string keys): ASCII letters match either case, every other byte only
// itself. It never asks the process locale, which a window toolkit changes.
// Header only, for the Access driver too.
#include <algorithm>
#include <string>
#include <string_view>

namespace carrelo {

constexpr char asciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool sameSqlName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return asciiUpper(x) == asciiUpper(y);
           });
}

inline std::string asciiUppercase(std::string_view name) {
    std::string upper(name);
    for (char& c : upper) c = asciiUpper(c);
    return upper;
}

}  // namespace carrelo
