#include "platform/program_launcher.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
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
    std::vector<char> buffer(32768);
    DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    fs::path exe(std::string(buffer.data(), n));
#else
    std::error_code error;
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error) exe = fs::current_path() / "carrelo";
#endif
    std::string folder = exe.parent_path().string();
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) {
        folder += static_cast<char>(fs::path::preferred_separator);
    }
    return fs::path(folder);
}

bool fileExists(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::is_regular_file(fs::path(path), error);
}

#ifdef _WIN32

bool launchProgram(const std::string& bareName) {
    // The shell's own search: the program's folder, the current folder, the system folders, PATH.
    auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteA(nullptr, "open", bareName.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

#else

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
        // Started through an intermediate child that exits at once, so the
        // program is never left as a zombie of ours and we never wait for it.
        pid_t child = fork();
        if (child < 0) return false;
        if (child == 0) {
            setsid();
            pid_t grandchild = 0;
            std::string program = candidate.string();
            char* argv[] = {program.data(), nullptr};
            int rc = posix_spawn(&grandchild, program.c_str(), nullptr, nullptr, argv, environ);
            _exit(rc == 0 ? 0 : 1);
        }
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return false;
}

#endif

}  // namespace carrelo
