/*
 * Turns the answer buffer of isc_database_info into a TargetServer. serverFromInfo walks the
 * items, each a tag byte, a two-byte little-endian length and then the value. It keeps the
 * engine's version text and the two ODS numbers, and skips unknown items by their length.
 * readNumbers then derives the major and minor version from the kept text.
 */
#include "db/target_server.h"

#include <ibase.h>

#include <charconv>

namespace carrelo {

namespace {

int littleEndian(std::string_view bytes) {
    unsigned value = 0;
    // Reads the bytes lowest first: the two bytes 0x0b, 0x00 give 11, and an empty view gives 0.
    for (std::size_t i = bytes.size(); i-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return static_cast<int>(value);
}

// "LI-V2.5.9.27156 Firebird 2.5": the numbers after the platform, the dash
// and the kind of build (V, T, B, ...).
void readNumbers(TargetServer& server) {
    const std::string& v = server.version;
    const auto dash = v.find('-');
    // For "LI-V2.5.9.27156" the dash is at index 2, so parsing starts at index 4, after the build
    // letter. It reads 2, the point and then 5. Any text that breaks this shape leaves both
    // numbers at 0.
    if (dash == std::string::npos || dash + 2 >= v.size()) return;
    const char* at = v.data() + dash + 2;
    const char* end = v.data() + v.size();
    int major = 0, minor = 0;
    auto first = std::from_chars(at, end, major);
    if (first.ec != std::errc() || first.ptr == end || *first.ptr != '.') return;
    auto second = std::from_chars(first.ptr + 1, end, minor);
    if (second.ec != std::errc()) return;
    server.major = major;
    server.minor = minor;
}

}  // namespace

std::string TargetServer::describe() const {
    std::string text = version.empty() ? std::string("unknown version") : version;
    // The ODS is added only once known, as in ", ODS 11.2".
    if (odsMajor > 0) text += ", ODS " + std::to_string(odsMajor) + "." + std::to_string(odsMinor);
    return text;
}

TargetServer serverFromInfo(std::string_view buffer) {
    TargetServer server;
    while (buffer.size() >= 3) {
        const auto item = static_cast<unsigned char>(buffer[0]);
        // The end mark, the truncation mark and an item whose length runs past the buffer all stop
        // the walk; what was read before that is kept.
        if (item == isc_info_end || item == isc_info_truncated) break;
        const auto length = static_cast<std::size_t>(littleEndian(buffer.substr(1, 2)));
        if (3 + length > buffer.size()) break;
        const std::string_view value = buffer.substr(3, length);
        buffer.remove_prefix(3 + length);
        switch (item) {
            case isc_info_firebird_version:
                // A count, then texts each after its length: the first is the engine's.
                if (value.size() >= 2 && static_cast<unsigned char>(value[0]) > 0) {
                    const auto first = static_cast<std::size_t>(static_cast<unsigned char>(value[1]));
                    if (2 + first <= value.size()) server.version = std::string(value.substr(2, first));
                }
                break;
            case isc_info_ods_version: server.odsMajor = littleEndian(value); break;
            case isc_info_ods_minor_version: server.odsMinor = littleEndian(value); break;
            default: break;
        }
    }
    readNumbers(server);
    return server;
}

}  // namespace carrelo
