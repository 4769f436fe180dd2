/*
 * Turns the text forms a file stores into UTF-8 and turns UTF-8 back into a chosen character set.
 * Three sources are handled: plain UTF-16LE, Jet 4's compressed form, and any character set ICU
 * can open. UTF-16 units pass through a Utf16Writer, which holds at most one high surrogate
 * between calls. Code that appends ASCII to the same string directly must flush the writer first,
 * or a pending replacement would land after that text. CharacterSet keeps one open ICU converter
 * and resets its state before each conversion, so one object can serve many texts in turn.
 */
#include "accessdriver/text_codec.h"

#include <unicode/ucnv.h>
#include <unicode/stringoptions.h>
#include <unicode/unistr.h>

#include <vector>

#include "accessdriver/driver_error.h"
#include "common/sql_name.h"

namespace carrelo::accessdriver {

namespace {

// Picks one to four bytes by the code point's size. For example, U+00E9 is below 0x800, so it
// becomes 0xC0|0x03 = 0xC3 followed by 0x80|0x29 = 0xA9.
void appendCodePoint(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes UTF-16 code units one at a time, pairing surrogates.
class Utf16Writer {
public:
    explicit Utf16Writer(std::string& out) : out_(out) {}
    ~Utf16Writer() { flush(); }
    // A high surrogate waits in pendingHigh_. If the next unit is a low surrogate, the pair
    // becomes one code point. Otherwise U+FFFD stands for the lone high surrogate, and the new
    // unit is then handled on its own.
    void unit(char16_t u) {
        if (pendingHigh_) {
            char16_t high = pendingHigh_;
            pendingHigh_ = 0;
            if (u >= 0xDC00 && u <= 0xDFFF) {
                // For example, D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600.
                appendCodePoint(0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (u - 0xDC00), out_);
                return;
            }
            appendCodePoint(0xFFFD, out_);
        }
        if (u >= 0xD800 && u <= 0xDBFF) {
            pendingHigh_ = u;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            appendCodePoint(0xFFFD, out_);
        } else {
            appendCodePoint(u, out_);
        }
    }
    // The destructor also calls this, so a text that ends on a high surrogate still yields one
    // U+FFFD.
    void flush() {
        if (pendingHigh_) appendCodePoint(0xFFFD, out_);
        pendingHigh_ = 0;
    }

private:
    std::string& out_;
    char16_t pendingHigh_ = 0;
};

}  // namespace

void appendUtf16LeAsUtf8(std::span<const std::uint8_t> bytes, std::string& out) {
    // Every two input bytes give at least one output byte, hence room for half the input.
    out.reserve(out.size() + bytes.size() / 2);
    Utf16Writer writer(out);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // Little-endian: the second byte of each pair is the high byte.
        char16_t u = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (u < 0x80) {
            // ASCII skips the writer, so a waiting high surrogate is flushed first to keep its
            // U+FFFD ahead of this character.
            writer.flush();
            out += static_cast<char>(u);
        } else {
            writer.unit(u);
        }
    }
}

void appendJet4TextAsUtf8(std::span<const std::uint8_t> bytes, std::string& out) {
    // Without the FF FE mark, or when the value is shorter than two bytes, the whole value is
    // plain UTF-16LE.
    if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xFE) {
        appendUtf16LeAsUtf8(bytes, out);
        return;
    }
    Utf16Writer writer(out);
    bool compressed = true;
    std::size_t i = 2;
    while (i < bytes.size()) {
        if (compressed && bytes[i] < 0x80 && bytes[i] != 0) {
            // A run of ASCII, the usual case, copied as it is.
            std::size_t start = i;
            while (i < bytes.size() && bytes[i] < 0x80 && bytes[i] != 0) ++i;
            writer.flush();
            out.append(reinterpret_cast<const char*>(bytes.data() + start), i - start);
        } else if (bytes[i] == 0) {
            // A zero byte is not text; it only switches between one-byte and two-byte units, and
            // the value starts in one-byte mode after the mark.
            compressed = !compressed;
            ++i;
        } else if (compressed) {
            // In one-byte mode, a byte of 0x80 or above is a UTF-16 unit with a zero high byte, so
            // 0xE9 becomes U+00E9.
            writer.unit(bytes[i]);
            ++i;
        } else if (i + 1 < bytes.size()) {
            // In two-byte mode, ASCII too arrives as two-byte units and goes through the writer.
            writer.unit(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
            i += 2;
        } else {
            // A single byte left over in two-byte mode is dropped.
            break;
        }
    }
}

// Only when sameSqlName says no are both names converted to UTF-16 and compared under ICU's
// default full case folding.
bool sameName(std::string_view a, std::string_view b) {
    // Most names differ at most in the case of ASCII letters: no need for ICU.
    if (sameSqlName(a, b)) return true;
    icu::UnicodeString ua = icu::UnicodeString::fromUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())));
    icu::UnicodeString ub = icu::UnicodeString::fromUTF8(icu::StringPiece(b.data(), static_cast<int32_t>(b.size())));
    return ua.caseCompare(ub, U_FOLD_CASE_DEFAULT) == 0;
}

void ConverterCloser::operator()(UConverter* converter) const { ucnv_close(converter); }

// Opens the named converter and records whether ICU's canonical name for it is UTF-8. It also sets
// "?" as the substitute for characters the set cannot hold.
CharacterSet::CharacterSet(const std::string& name) : name_(name) {
    UErrorCode status = U_ZERO_ERROR;
    converter_.reset(ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status) || !converter_) {
        throw DriverError(state::kGeneral, "The character set '" + name + "' is not known.");
    }
    status = U_ZERO_ERROR;
    const char* canonical = ucnv_getName(converter_.get(), &status);
    // Comparing the canonical name lets any alias of UTF-8 take the copying shortcuts below.
    utf8_ = U_SUCCESS(status) && std::string_view(canonical) == "UTF-8";
    status = U_ZERO_ERROR;
    ucnv_setSubstChars(converter_.get(), "?", 1, &status);
}

CharacterSet CharacterSet::windowsCodePage(std::uint16_t codePage) {
    try {
        // Code page 0 means 1252. A number ICU does not know as "windows-N" also ends on
        // windows-1252, and an error from that second attempt is passed on.
        return CharacterSet("windows-" + std::to_string(codePage ? codePage : 1252));
    } catch (const DriverError&) {
        return CharacterSet("windows-1252");
    }
}

void CharacterSet::appendAsUtf8(std::string_view bytes, std::string& out) const {
    if (bytes.empty()) return;
    if (utf8_) {
        out.append(bytes);
        return;
    }
    // Gives room for two UTF-16 units per input byte, plus two.
    std::vector<UChar> wide(bytes.size() * 2 + 2);
    UErrorCode status = U_ZERO_ERROR;
    // Clears any state left by the previous text so that it cannot change the decoding of this
    // one.
    ucnv_resetToUnicode(converter_.get());
    int32_t length = ucnv_toUChars(converter_.get(), wide.data(), static_cast<int32_t>(wide.size()), bytes.data(),
                                   static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status)) throw DriverError(state::kGeneral, "A text could not be read in " + name_ + ".");
    Utf16Writer writer(out);
    // Routing ICU's units through the writer turns surrogate pairs into single four-byte UTF-8
    // sequences.
    for (int32_t i = 0; i < length; ++i) writer.unit(wide[static_cast<std::size_t>(i)]);
}

std::string CharacterSet::toUtf8(std::string_view bytes) const {
    std::string out;
    appendAsUtf8(bytes, out);
    return out;
}

std::string CharacterSet::fromUtf8(std::string_view utf8) const {
    // Empty text, and any text for a UTF-8 set, is returned as it is.
    if (utf8_ || utf8.empty()) return std::string(utf8);
    bool ascii = true;
    for (char c : utf8) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    // Pure ASCII is copied without ICU when the set's smallest character is one byte.
    if (ascii && ucnv_getMinCharSize(converter_.get()) == 1) return std::string(utf8);
    icu::UnicodeString wide =
        icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    // Gives four bytes per UTF-16 unit plus four; the result is then cut to the length ICU
    // reports.
    std::string out(static_cast<std::size_t>(wide.length()) * 4 + 4, '\0');
    UErrorCode status = U_ZERO_ERROR;
    ucnv_resetFromUnicode(converter_.get());
    int32_t length = ucnv_fromUChars(converter_.get(), out.data(), static_cast<int32_t>(out.size()),
                                     wide.getBuffer(), wide.length(), &status);
    if (U_FAILURE(status)) throw DriverError(state::kGeneral, "A text could not be written in " + name_ + ".");
    out.resize(static_cast<std::size_t>(length));
    return out;
}

}  // namespace carrelo::accessdriver
