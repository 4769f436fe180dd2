#pragma once
// Where the client libraries are looked for besides the system's own folders.
#include <filesystem>
#include <vector>

namespace carrelo {

// The Firebird client's folders, in the order they are tried: on Windows the
// program's own folder, then the Firebird installation that the registry
// names (its default instance: `bin`, where a 2.5 server install puts the
// client, then the installation's own folder, where Firebird 3 puts it), as
// this process sees the registry (a 32-bit program the 32-bit view).
// Elsewhere none: the system's search finds the installed client.
std::vector<std::filesystem::path> firebirdClientFolders();

// The folder that the registry names for the default Firebird instance, empty
// when there is none (and always on systems without a registry).
std::filesystem::path firebirdInstallationFolder();

}  // namespace carrelo
