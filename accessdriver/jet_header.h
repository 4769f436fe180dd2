#pragma once
// Page 0 of a Jet database: the engine version, the code page and the
// database password. Read here, from the bytes, because the library under the
// driver neither checks passwords nor rejects foreign files clearly.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace carrelo::accessdriver {

enum class JetVersion { Jet3, Jet4 };

struct JetHeader {
    JetVersion version = JetVersion::Jet4;
    std::size_t pageSize = 4096;
    std::uint16_t codePage = 0;
    // The database password in UTF-8, when the file carries one.
    std::optional<std::string> password;
};

// The number of bytes to read before calling readJetHeader (one Jet 4 page).
inline constexpr std::size_t kJetHeaderBytes = 4096;

// Reads the header from the first bytes of a file of `fileSize` bytes.
// Throws DriverError naming `displayName` when the bytes are not a Jet 3 or
// Jet 4 database or the file is cut short.
JetHeader readJetHeader(std::span<const std::uint8_t> firstPage, std::uint64_t fileSize,
                        const std::string& displayName);

}  // namespace carrelo::accessdriver
