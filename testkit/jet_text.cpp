#include "testkit/jet_text.h"

#include <stdexcept>

namespace carrelo::testkit::jet {

namespace {

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

[[noreturn]] void malformed() {
    throw std::runtime_error("Text is not valid UTF-8");
}

}  // namespace

void utf8ToUtf16(std::string_view text, std::u16string& out) {
    out.clear();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            out.push_back(b);
            ++p;
            continue;
        }
        int extra;
        char32_t c;
        char32_t minimum;
        if ((b & 0xE0) == 0xC0) {
            extra = 1, c = b & 0x1F, minimum = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, c = b & 0x0F, minimum = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, c = b & 0x07, minimum = 0x10000;
        } else {
            malformed();
        }
        if (end - p <= extra) malformed();
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) malformed();
            c = (c << 6) | (p[i] & 0x3F);
        }
        if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) malformed();
        p += extra + 1;
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
}

void appendJetText(std::vector<std::uint8_t>& out, std::u16string_view text, bool compress) {
    if (text.empty()) return;
    if (compress) {
        // A zero byte is the mode switch, so a character whose low byte is zero
        // cannot be written in either mode: such texts stay uncompressed.
        bool possible = true;
        std::size_t size = 2;
        bool single = true;
        for (char16_t c : text) {
            if ((c & 0xFF) == 0) {
                possible = false;
                break;
            }
            const bool narrow = c < 0x100;
            if (narrow != single) ++size, single = narrow;
            size += narrow ? 1 : 2;
        }
        if (possible && size < 2 * text.size()) {
            out.push_back(0xFF);
            out.push_back(0xFE);
            single = true;
            for (char16_t c : text) {
                const bool narrow = c < 0x100;
                if (narrow != single) out.push_back(0), single = narrow;
                out.push_back(static_cast<std::uint8_t>(c));
                if (!narrow) out.push_back(static_cast<std::uint8_t>(c >> 8));
            }
            return;
        }
    }
    for (char16_t c : text) {
        out.push_back(static_cast<std::uint8_t>(c));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
    }
}

std::string jetTextToUtf8(const std::uint8_t* data, std::size_t size) {
    std::u16string units;
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        bool single = true;
        for (std::size_t i = 2; i < size;) {
            if (data[i] == 0) {
                single = !single;
                ++i;
            } else if (single) {
                units.push_back(data[i++]);
            } else {
                if (i + 1 >= size) break;
                units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
                i += 2;
            }
        }
    } else {
        for (std::size_t i = 0; i + 1 < size; i += 2)
            units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    }
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        appendUtf8(out, c);
    }
    return out;
}

}  // namespace carrelo::testkit::jet
