#include "platform/program_launcher.h"

#include <windows.h>

#include <cwchar>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/wide_text_windows.h"

namespace carrelo {

namespace fs = std::filesystem;

std::optional<fs::path> programFile() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return std::nullopt;
        if (n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    return fs::path(buffer);
}

namespace {

bool isFile(const fs::path& candidate) {
    std::error_code error;
    return fs::is_regular_file(candidate, error);
}

bool safeName(const std::string& bareName) {
    return !bareName.empty() && bareName.find_first_of("/\\:") == std::string::npos && bareName != "." &&
           bareName != "..";
}

std::wstring systemFolder(UINT(WINAPI* ask)(LPWSTR, UINT)) {
    std::wstring folder(MAX_PATH, L'\0');
    const UINT n = ask(folder.data(), static_cast<UINT>(folder.size()));
    if (n == 0 || n >= folder.size()) return {};
    folder.resize(n);
    return folder;
}

// The program's folder, the system's folders, then the absolute folders of
// PATH. Never the current folder, nor a relative entry of PATH (".", "bin",
// "C:bin") that would lead back to it: anyone may have left a file there.
std::optional<fs::path> findProgram(const std::wstring& name) {
    std::vector<fs::path> folders{programFolder(), systemFolder(GetSystemDirectoryW),
                                  systemFolder(GetWindowsDirectoryW)};
    if (const wchar_t* searchPath = _wgetenv(L"PATH")) {
        std::wstring entries(searchPath);
        std::size_t start = 0;
        while (start <= entries.size()) {
            std::size_t end = entries.find(L';', start);
            if (end == std::wstring::npos) end = entries.size();
            std::wstring entry = entries.substr(start, end - start);
            if (entry.size() >= 2 && entry.front() == L'"' && entry.back() == L'"') entry = entry.substr(1, entry.size() - 2);
            if (!entry.empty()) folders.emplace_back(entry);
            start = end + 1;
        }
    }
    for (const fs::path& folder : folders) {
        if (folder.empty() || !folder.is_absolute()) continue;
        if (isFile(folder / name)) return folder / name;
    }
    return std::nullopt;
}

bool start(const fs::path& program) {
    // The command line is the program's quoted path alone; CreateProcessW may
    // write into it, so it is a buffer of our own.
    std::wstring commandLine = L"\"" + program.native() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // A process group of its own, so that a Ctrl+C meant for the runner does
    // not reach it; its handles are closed at once: nobody waits for it.
    const BOOL started =
        CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                       CREATE_NEW_PROCESS_GROUP | CREATE_DEFAULT_ERROR_MODE, nullptr, nullptr, &startup, &process);
    if (!started) return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

}  // namespace

bool launchProgram(const std::string& bareName) {
    if (!safeName(bareName)) return false;
    const std::optional<fs::path> program = findProgram(windows::wideFromUtf8(bareName));
    return program && start(*program);
}

bool launchProgramFrom(const fs::path& folder, const std::string& bareName) {
    if (!safeName(bareName) || folder.empty() || !folder.is_absolute()) return false;
    const fs::path program = folder / windows::wideFromUtf8(bareName);
    return isFile(program) && start(program);
}

}  // namespace carrelo
