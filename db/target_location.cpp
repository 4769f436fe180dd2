#include "db/target_location.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/utf8_path.h"

namespace carrelo {

namespace {

std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// "127.x.y.z", four numbers up to 255: the whole block is the loopback.
bool loopbackV4(std::string_view address) {
    int parts = 0;
    const char* at = address.data();
    const char* end = at + address.size();
    int first = -1;
    while (at < end) {
        int value = 0;
        const auto [next, ec] = std::from_chars(at, end, value);
        if (ec != std::errc() || next == at || next - at > 3 || value > 255) return false;
        if (parts == 0) first = value;
        ++parts;
        at = next;
        if (at == end) break;
        if (*at != '.') return false;
        ++at;
        if (at == end) return false;
    }
    return parts == 4 && first == 127;
}

}  // namespace

bool serverOnThisMachine(std::string_view host) {
    if (host.empty()) return true;
    // Firebird writes a port (or service name) after the host and a slash;
    // an IPv6 address may stand in brackets, which keeps its colons apart.
    std::string_view name = host;
    if (name.front() == '[') {
        const auto close = name.find(']');
        if (close == std::string_view::npos) return false;
        const std::string_view rest = name.substr(close + 1);
        if (!rest.empty() && rest.front() != '/') return false;
        name = name.substr(1, close - 1);
    } else if (const auto slash = name.find('/'); slash != std::string_view::npos) {
        name = name.substr(0, slash);
    }
    const std::string address = lowered(name);
    return address == "localhost" || address == "::1" || address == "0:0:0:0:0:0:0:1" ||
           loopbackV4(address) ||
           (address.rfind("::ffff:", 0) == 0 && loopbackV4(std::string_view(address).substr(7)));
}

std::string databasePathToSend(std::string_view host, const std::string& database) {
    if (!serverOnThisMachine(host)) return database;
    const std::filesystem::path path = pathFromUtf8(database);
    // "/dados/x.fdb" on Windows has no drive but is no relative path either:
    // it is the server's to read (under Wine, a Linux server's own path).
    if (path.empty() || path.is_absolute() || path.has_root_directory() ||
        (!path.has_parent_path() && !path.has_extension())) {
        return database;
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) {
        throw std::runtime_error("The relative path " + database +
                                 " cannot be made absolute: the current folder cannot be read (" +
                                 error.message() + ")");
    }
    return utf8FromPath(absolute.lexically_normal());
}

}  // namespace carrelo
