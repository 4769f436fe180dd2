#pragma once
// Texts as Jet 4 stores them: UCS-2 little-endian, or Jet's "compressed" form
// (FF FE, then one byte per character below U+0100, with a zero byte switching
// to and from two-byte characters).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace carrelo::testkit::jet {

// UTF-8 to UTF-16 code units (characters beyond U+FFFF become surrogate pairs,
// as UCS-2 readers expect). Throws std::runtime_error on malformed UTF-8.
void utf8ToUtf16(std::string_view text, std::u16string& out);

// Appends the stored form of `text`: compressed when `compress` allows it and the
// result is shorter, otherwise plain UCS-2LE. An empty text stores no bytes.
void appendJetText(std::vector<std::uint8_t>& out, std::u16string_view text, bool compress);

// Text back from its stored form (either form); for tests and the header reader.
std::string jetTextToUtf8(const std::uint8_t* data, std::size_t size);

}  // namespace carrelo::testkit::jet
