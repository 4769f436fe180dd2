#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace carrelo {

// Starts a program by its bare file name without waiting for it, only from
// where nobody else could have put it: the running program's own folder (on
// Windows, then the system's folders and the absolute folders of the search
// path; never the current folder). On other systems a file that anyone but
// this user or the administrator could write, or that lies in a folder they
// could write, is not started. Returns whether a process was started;
// callers that must ignore failures do.
bool launchProgram(const std::string& bareName);

// The same, from `folder` alone.
bool launchProgramFrom(const std::filesystem::path& folder, const std::string& bareName);

// The running program's own file; none when the system does not say.
std::optional<std::filesystem::path> programFile();

// The folder of the running program's own file, with a trailing separator.
std::filesystem::path programFolder();

// True when `path` (UTF-8) names an existing regular file (a folder does not count).
bool fileExists(const std::string& path);

}  // namespace carrelo
