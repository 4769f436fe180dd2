#pragma once
// UTF-8 <-> UTF-16 for the wide Win32 calls, of platform/ and of the Win32
// window (app/win32/).
#include <string>
#include <string_view>

namespace carrelo::windows {

std::wstring wideFromUtf8(std::string_view text);
std::string utf8FromWide(std::wstring_view text);

// Code page `codePage` (a Win32 code page number) <-> UTF-16.
std::wstring wideFromCodePage(std::string_view text, unsigned codePage);
std::string codePageFromWide(std::wstring_view text, unsigned codePage);

}  // namespace carrelo::windows
