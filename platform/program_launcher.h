#pragma once
#include <filesystem>
#include <string>

namespace carrelo {

// Starts a program by its bare file name without waiting for it: the running
// program's own folder first, then the current folder, then the search path.
// Returns whether a process was started; callers that must ignore failures do.
bool launchProgram(const std::string& bareName);

// The folder of the running program's own file, with a trailing separator.
std::filesystem::path programFolder();

// True when `path` (UTF-8) names an existing regular file (a folder does not count).
bool fileExists(const std::string& path);

}  // namespace carrelo
