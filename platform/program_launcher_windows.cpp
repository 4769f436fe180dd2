#include "platform/program_launcher.h"

#include <windows.h>

#include <cwchar>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/wide_text_windows.h"

namespace carrelo {

namespace fs = std::filesystem;

namespace {

bool isFile(const fs::path& candidate) {
    std::error_code error;
    return fs::is_regular_file(candidate, error);
}

// The program's folder, the current folder, then the folders of PATH.
std::optional<fs::path> findProgram(const std::wstring& name) {
    std::error_code error;
    for (const fs::path& folder : {programFolder(), fs::current_path(error)}) {
        if (!folder.empty() && isFile(folder / name)) return folder / name;
    }
    const wchar_t* searchPath = _wgetenv(L"PATH");
    if (!searchPath || !*searchPath) return std::nullopt;
    std::wstring found(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = SearchPathW(searchPath, name.c_str(), nullptr, static_cast<DWORD>(found.size()),
                                    found.data(), nullptr);
        if (n == 0) return std::nullopt;
        if (n < found.size()) {
            found.resize(n);
            break;
        }
        found.resize(n);
    }
    if (!isFile(found)) return std::nullopt;
    return fs::path(found);
}

}  // namespace

bool launchProgram(const std::string& bareName) {
    if (bareName.empty() || bareName.find_first_of("/\\:") != std::string::npos) return false;
    const std::optional<fs::path> program = findProgram(windows::wideFromUtf8(bareName));
    if (!program) return false;

    // The command line is the program's quoted path alone; CreateProcessW may
    // write into it, so it is a buffer of our own.
    std::wstring commandLine = L"\"" + program->native() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // A process group of its own, so that a Ctrl+C meant for the runner does
    // not reach it; its handles are closed at once: nobody waits for it.
    const BOOL started =
        CreateProcessW(program->c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                       CREATE_NEW_PROCESS_GROUP | CREATE_DEFAULT_ERROR_MODE, nullptr, nullptr, &startup, &process);
    if (!started) return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

}  // namespace carrelo
