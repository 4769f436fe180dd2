#pragma once
// Folders of the user that the operating system names: where the run reports go.
#include <filesystem>

namespace carrelo {

// The user's documents folder. Linux: $XDG_DOCUMENTS_DIR, else the
// XDG_DOCUMENTS_DIR line of user-dirs.dirs in the configuration folder, else
// ~/Documents. Windows: the Documents known folder. Not created here.
std::filesystem::path documentsFolder();

}  // namespace carrelo
