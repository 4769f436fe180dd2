#pragma once
// Conversion between the user's narrow code page and UTF-8 (ICU converters
// on Linux, MultiByteToWideChar and WideCharToMultiByte on Windows).
#include <string>
#include <string_view>

namespace carrelo {

// Whether the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view text);

// True when the code page name denotes UTF-8 (then conversions are the identity).
bool isUtf8CodePage(std::string_view codePage);

// Reads `text` as characters of `codePage` (one byte each for single-byte code
// pages) and writes them as UTF-8. Never fails: an unmappable byte becomes U+FFFD.
std::string codePageToUtf8(std::string_view text, std::string_view codePage);

// The reverse, for tests and for the driver's narrow text; unmappable
// characters become "?".
std::string utf8ToCodePage(std::string_view text, std::string_view codePage);

// The code page in which the narrow entry points of the system's libraries
// (an ODBC driver's DBQ, for one) take a file name: the ANSI code page on
// Windows; UTF-8 elsewhere, where names are bytes and the program's are UTF-8.
std::string systemFileNameCodePage();

}  // namespace carrelo
