#pragma once
// Files that only their owner may read: the settings (passwords) and the run
// reports (names, CPF numbers, phones and addresses of the workshop's
// clients). On Linux they are made mode 0600 and the folders made for them
// 0700, whatever the umask; on Windows the user's profile folders already
// keep other users out, and these calls change nothing there.
#include <filesystem>
#include <fstream>

namespace carrelo {

// Creates `folder` and every missing folder above it, each reachable by its
// owner only. Folders that exist are left as they are. Throws
// std::runtime_error naming the folder that could not be made.
void createPrivateFolders(const std::filesystem::path& folder);

// Makes an existing folder of the program's own reachable by its owner only.
void makeFolderPrivate(const std::filesystem::path& folder, std::error_code& error);

// Opens `path` for writing from its start (made or emptied), readable and
// writable by its owner only before anything is written into it. The stream
// is not open when that failed.
std::ofstream openPrivateFile(const std::filesystem::path& path, std::ios::openmode mode = std::ios::binary);

}  // namespace carrelo
