#include "platform/program_launcher.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>
#include <thread>

extern char** environ;

namespace carrelo {

namespace fs = std::filesystem;

std::optional<fs::path> programFile() {
    std::error_code error;
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error || !exe.is_absolute()) return std::nullopt;
    return exe;
}

namespace {

// Nobody but this user and the administrator may change what a path names:
// its owner is one of them, and neither its group nor others may write it.
// A folder that others may write is safe only with its sticky bit, which
// keeps them from renaming or deleting what they do not own.
bool ownedSafely(const struct stat& info, bool folder) {
    if (info.st_uid != 0 && info.st_uid != ::geteuid()) return false;
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) == 0) return true;
    return folder && (info.st_mode & S_ISVTX) != 0;
}

// The program that `candidate` names, with every link resolved, when it is an
// executable file that only this user and the administrator could have put
// there: the file, its folder and every folder above.
std::optional<fs::path> safeProgram(const fs::path& candidate) {
    std::error_code error;
    const fs::path program = fs::canonical(candidate, error);
    if (error) return std::nullopt;
    struct stat info {};
    if (::stat(program.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !ownedSafely(info, false) ||
        ::access(program.c_str(), X_OK) != 0) {
        return std::nullopt;
    }
    for (fs::path folder = program.parent_path();; folder = folder.parent_path()) {
        if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || !ownedSafely(info, true)) {
            return std::nullopt;
        }
        if (folder == folder.root_path() || folder.parent_path() == folder) break;
    }
    return program;
}

bool spawn(const fs::path& found) {
    // posix_spawn alone, with everything built beforehand: the window's
    // process has other threads, and a forked copy of such a process may
    // not allocate before it execs (another thread may hold the lock).
    std::string program = found.string();
    char* argv[] = {program.data(), nullptr};
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) return false;
    // A session of its own, as if started from the desktop.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t child = 0;
    const int failed = posix_spawn(&child, program.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (failed) return false;
    // Reaped when it ends, so it never stays a zombie of ours; nobody waits
    // for it here.
    try {
        std::thread([child] {
            int status = 0;
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the program runs all the same.
    }
    return true;
}

}  // namespace

bool launchProgramFrom(const fs::path& folder, const std::string& bareName) {
    if (bareName.empty() || bareName.find('/') != std::string::npos || bareName == "." || bareName == "..")
        return false;
    if (folder.empty() || !folder.is_absolute()) return false;
    const std::optional<fs::path> program = safeProgram(folder / bareName);
    return program && spawn(*program);
}

// Only the program's own folder: the current folder and the search path
// are where anyone may have left a file of that name.
bool launchProgram(const std::string& bareName) {
    const std::optional<fs::path> own = programFile();
    return own && launchProgramFrom(own->parent_path(), bareName);
}

}  // namespace carrelo
