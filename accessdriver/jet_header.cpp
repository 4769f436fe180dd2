/*
 * Parses page 0 of a Jet file into a JetHeader. It checks the signature and engine string, then
 * takes Jet 3 or Jet 4 and its page size from the version byte, and checks the file length against
 * that page size. It then unmasks a copy of the settings area with rc4 and reads the code page and
 * password from that copy. The Jet 4 password is masked again by the creation date, which dateMask
 * turns into an integer. Each rejection throws DriverError naming displayName.
 */
#include "accessdriver/jet_header.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "accessdriver/driver_error.h"
#include "accessdriver/text_codec.h"

namespace carrelo::accessdriver {

namespace {

// Page 0 keeps its settings behind a fixed RC4 key stream, from 0x18 on.
constexpr std::size_t kMaskedStart = 0x18;
constexpr std::array<std::uint8_t, 4> kHeaderKey = {0xC7, 0xDA, 0x39, 0x6B};
constexpr std::size_t kCodePageOffset = 0x3C;
constexpr std::size_t kPasswordOffset = 0x42;
constexpr std::size_t kJet4DateOffset = 0x72;  // creation date; it masks the Jet 4 password

// The first loop builds the 256-byte state from key, cycling through it. The second XORs each data
// byte with the next key-stream byte, so one call both masks and unmasks. Key must not be empty,
// because i % key.size() divides by its size.
void rc4(std::span<const std::uint8_t> key, std::span<std::uint8_t> data) {
    std::array<std::uint8_t, 256> s{};
    for (int i = 0; i < 256; ++i) s[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    std::uint8_t j = 0;
    for (std::size_t i = 0; i < 256; ++i) {
        j = static_cast<std::uint8_t>(j + s[i] + key[i % key.size()]);
        std::swap(s[i], s[j]);
    }
    std::uint8_t a = 0, b = 0;
    for (std::uint8_t& byte : data) {
        a = static_cast<std::uint8_t>(a + 1);
        b = static_cast<std::uint8_t>(b + s[a]);
        std::swap(s[a], s[b]);
        byte ^= s[static_cast<std::uint8_t>(s[a] + s[b])];
    }
}

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Reads the 8-byte double at p. NaN gives 0, and other values are truncated toward zero and
// clamped to the int32 range so the cast cannot overflow: 36892.75 becomes 36892, and 1e12 becomes
// INT32_MAX.
std::int32_t dateMask(const std::uint8_t* p) {
    double date;
    std::memcpy(&date, p, sizeof date);
    if (std::isnan(date)) return 0;
    date = std::trunc(date);
    if (date >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (date <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(date);
}

[[noreturn]] void notAccess(const std::string& displayName) {
    throw DriverError(state::kGeneral, "Unrecognized database format '" + displayName +
                                           "': the file is not an Access database.");
}

}  // namespace

JetHeader readJetHeader(std::span<const std::uint8_t> firstPage, std::uint64_t fileSize,
                        const std::string& displayName) {
    static constexpr std::uint8_t kMagic[4] = {0x00, 0x01, 0x00, 0x00};
    // 0x98 bytes is the least that holds the whole masked area, since 0x18 + 128 = 0x98.
    if (firstPage.size() < 0x98 || std::memcmp(firstPage.data(), kMagic, 4) != 0) notAccess(displayName);
    std::string_view engine(reinterpret_cast<const char*>(firstPage.data()) + 4, 16);
    bool ace = engine == std::string_view("Standard ACE DB\0", 16);
    if (engine != std::string_view("Standard Jet DB\0", 16) && !ace) notAccess(displayName);

    JetHeader header;
    std::uint8_t version = firstPage[0x14];
    // An ACE engine string is refused whatever its version byte, as is any version byte other than
    // 0 or 1.
    if (version == 0 && !ace) {
        header.version = JetVersion::Jet3;
        header.pageSize = 2048;
    } else if (version == 1 && !ace) {
        header.version = JetVersion::Jet4;
        header.pageSize = 4096;
    } else {
        throw DriverError(state::kGeneral, "Unrecognized database format '" + displayName +
                                               "': it is an Access 2007 or later database, and this driver "
                                               "reads Access 97 to 2003 (.mdb) files.");
    }
    // The catalog lives on page 2, so a database has at least three pages,
    // and Access always writes whole pages.
    if (fileSize < 3 * header.pageSize || fileSize % header.pageSize != 0) {
        // For example, a Jet 4 file of 10,000 bytes fails here because that is not a multiple of
        // 4096.
        throw DriverError(state::kGeneral, "The database '" + displayName +
                                               "' is damaged: the file is cut short or padded (" +
                                               std::to_string(fileSize) + " bytes).");
    }

    // Jet 3 masks 126 bytes and Jet 4 masks 128. The copy is decoded so firstPage stays untouched,
    // and at() maps a file offset into the copy: the code page at 0x3C lands at index 0x24.
    std::array<std::uint8_t, 128> masked{};
    std::size_t maskedLength = header.version == JetVersion::Jet3 ? 126 : 128;
    std::memcpy(masked.data(), firstPage.data() + kMaskedStart, maskedLength);
    rc4(kHeaderKey, std::span<std::uint8_t>(masked.data(), maskedLength));
    auto at = [&](std::size_t offset) { return masked.data() + (offset - kMaskedStart); };

    header.codePage = le16(at(kCodePageOffset));

    if (header.version == JetVersion::Jet4) {
        std::array<std::uint8_t, 40> password{};
        std::memcpy(password.data(), at(kPasswordOffset), password.size());
        std::int32_t mask = dateMask(at(kJet4DateOffset));
        // Each byte is XORed with one byte of the mask, low byte first, repeating every four
        // bytes: byte 5 takes bits 8 to 15.
        for (std::size_t i = 0; i < password.size(); ++i) {
            password[i] ^= static_cast<std::uint8_t>(static_cast<std::uint32_t>(mask) >> (8 * (i % 4)));
        }
        // Up to 20 UTF-16LE code units, ending at the first all-zero unit. With none,
        // header.password stays unset.
        std::size_t units = 0;
        while (units < 20 && (password[2 * units] | password[2 * units + 1]) != 0) ++units;
        if (units > 0) {
            std::string text;
            appendUtf16LeAsUtf8(std::span<const std::uint8_t>(password.data(), units * 2), text);
            header.password = std::move(text);
        }
    } else {
        // Jet 3 keeps up to 20 single-byte characters, ending at the first zero byte, and converts
        // them from the file's code page to UTF-8.
        const std::uint8_t* password = at(kPasswordOffset);
        std::size_t length = 0;
        while (length < 20 && password[length] != 0) ++length;
        if (length > 0) {
            header.password = CharacterSet::windowsCodePage(header.codePage)
                                  .toUtf8(std::string_view(reinterpret_cast<const char*>(password), length));
        }
    }
    return header;
}

}  // namespace carrelo::accessdriver
