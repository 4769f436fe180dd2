#include "platform/program_launcher.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/utf8_path.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace carrelo {

namespace fs = std::filesystem;

fs::path programFolder() {
#ifdef _WIN32
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    fs::path exe(buffer);
#else
    std::error_code error;
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error) exe = fs::current_path() / "carrelo";
#endif
    // Appending an empty name leaves the trailing separator.
    return exe.parent_path() / "";
}

bool fileExists(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::is_regular_file(pathFromUtf8(path), error);
}

#ifndef _WIN32

// Launching on Windows: program_launcher_windows.cpp.

namespace {

bool isExecutable(const fs::path& candidate) {
    struct stat info {};
    return ::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(candidate.c_str(), X_OK) == 0;
}

std::vector<fs::path> searchOrder(const std::string& bareName) {
    std::vector<fs::path> candidates{programFolder() / bareName};
    std::error_code error;
    candidates.push_back(fs::current_path(error) / bareName);
    if (const char* path = std::getenv("PATH")) {
        std::string entries(path);
        std::size_t start = 0;
        while (start <= entries.size()) {
            std::size_t end = entries.find(':', start);
            if (end == std::string::npos) end = entries.size();
            if (end > start) candidates.push_back(fs::path(entries.substr(start, end - start)) / bareName);
            start = end + 1;
        }
    }
    return candidates;
}

}  // namespace

bool launchProgram(const std::string& bareName) {
    if (bareName.empty() || bareName.find('/') != std::string::npos) return false;
    for (const auto& candidate : searchOrder(bareName)) {
        if (!isExecutable(candidate)) continue;
        // posix_spawn alone, with everything built beforehand: the window's
        // process has other threads, and a forked copy of such a process may
        // not allocate before it execs (another thread may hold the lock).
        std::string program = candidate.string();
        char* argv[] = {program.data(), nullptr};
        posix_spawnattr_t attributes;
        if (posix_spawnattr_init(&attributes) != 0) return false;
        // A session of its own, as if started from the desktop.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        pid_t child = 0;
        const int failed =
            posix_spawn(&child, program.c_str(), nullptr, &attributes, argv, environ);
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
    return false;
}

#endif

}  // namespace carrelo
