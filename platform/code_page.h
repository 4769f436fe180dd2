#pragma once
// Conversion between the system's narrow code page and UTF-8 (ICU converters
// on Linux, MultiByteToWideChar and WideCharToMultiByte on Windows).
#include <string>
#include <string_view>

#include "common/regional_settings.h"

namespace carrelo {

// Whether the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view text);

// True when the code page name denotes UTF-8 (then conversions are the identity).
bool isUtf8CodePage(std::string_view codePage);

// Reads `text` as characters of `codePage` (one byte each for single-byte code
// pages) and writes them as UTF-8. Never fails: an unmappable byte becomes U+FFFD.
std::string codePageToUtf8(std::string_view text, std::string_view codePage);

// The reverse; unmappable characters become "?", never a look-alike that
// would name another file.
std::string utf8ToCodePage(std::string_view text, std::string_view codePage);

// UTF-16 code units (a wide ODBC text) as UTF-8: pairs of surrogates become
// the one character they encode, an unpaired surrogate U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);
// True when some surrogate of `text` has no partner: a text no character set
// carries as it is (a pair cut in two by a length limit, for one).
bool hasUnpairedSurrogate(std::u16string_view text);
// As utf16ToUtf8, with an unpaired surrogate shown as "<U+D834>" instead of
// U+FFFD, so that a reader sees what the text held.
std::string utf16ToUtf8Shown(std::u16string_view text);

// The code page of the narrow texts that the system and its libraries
// exchange with the program: the ANSI code page on Windows; elsewhere the
// character set of the process's character type locale, or of the user's
// locale (LC_ALL, LC_CTYPE, LANG) while the program still runs in the C
// locale, with UTF-8 standing in for plain ASCII, which would lose every
// accent. The source driver delivers its texts in it (Microsoft's driver in
// the ANSI code page, ours by the same rule), file names and program
// arguments come in it, and a terminal shows it.
std::string systemCodePage();

// The "is an invalid float" error (common/regional_format.h) of a text of the
// source, which is in the code page of `settings`: the message is the
// program's UTF-8.
[[noreturn]] void throwInvalidFloat(std::string_view text, const RegionalSettings& settings);

}  // namespace carrelo
