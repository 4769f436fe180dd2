#pragma once
// Which file a path names: its device and its number there, so that a file
// deleted or replaced under the same name is told from the one a run opened.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace carrelo {

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file `path` names; none when nothing is there.
// Throws std::system_error when the system cannot tell (no right to look).
std::optional<FileIdentity> fileIdentity(const std::filesystem::path& path);

}  // namespace carrelo
