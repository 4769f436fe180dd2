#pragma once
// Text as the file stores it (UTF-16, Jet 4's compressed form, or a Windows
// code page for Jet 3), UTF-8 inside the driver, and the narrow code page of
// the application on the way out.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

struct UConverter;

namespace carrelo::accessdriver {

// Appends UTF-16LE bytes as UTF-8 (an unpaired surrogate becomes U+FFFD; an
// odd last byte is ignored).
void appendUtf16LeAsUtf8(std::span<const std::uint8_t> bytes, std::string& out);

// Appends a Jet 4 text value: UTF-16LE, or the compressed form that begins
// with FF FE and switches between one-byte and two-byte runs at each 00 byte.
void appendJet4TextAsUtf8(std::span<const std::uint8_t> bytes, std::string& out);

// Case-insensitive comparison of two UTF-8 names (full Unicode case folding).
bool sameName(std::string_view a, std::string_view b);

struct ConverterCloser {
    void operator()(UConverter* converter) const;
};

// A character set of ICU, opened once and used for many texts.
class CharacterSet {
public:
    // Throws DriverError when ICU does not know the name.
    explicit CharacterSet(const std::string& name);
    // A Windows code page number ("1252"); an unknown one falls back to 1252.
    static CharacterSet windowsCodePage(std::uint16_t codePage);

    const std::string& name() const { return name_; }
    bool isUtf8() const { return utf8_; }

    // Bytes of this character set to UTF-8 (unmappable bytes become U+FFFD).
    void appendAsUtf8(std::string_view bytes, std::string& out) const;
    std::string toUtf8(std::string_view bytes) const;
    // UTF-8 to this character set (unmappable characters become "?").
    std::string fromUtf8(std::string_view utf8) const;

private:
    std::string name_;
    bool utf8_ = false;
    std::unique_ptr<UConverter, ConverterCloser> converter_;
};

}  // namespace carrelo::accessdriver
