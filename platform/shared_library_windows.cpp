#include "platform/shared_library.h"

#include <windows.h>

#include <system_error>

#include "platform/utf8_path.h"
#include "platform/wide_text_windows.h"

namespace carrelo {

namespace fs = std::filesystem;

namespace {

// The file of a loaded module, as the system names it.
std::string moduleFile(HMODULE module, const std::string& fallback) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return fallback;
        if (n < buffer.size()) {
            buffer.resize(n);
            return windows::utf8FromWide(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Loads the DLL at `path` (a full path), its own DLLs from its folder or the
// system folder. Windows 7 without its update KB2533623 knows no
// LOAD_LIBRARY_SEARCH_* flag; there the altered search does the same, with
// the current folder taken out of every search of the process first.
HMODULE loadFile(const fs::path& path) {
    HMODULE module =
        LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module && GetLastError() == ERROR_INVALID_PARAMETER) {
        SetDllDirectoryW(L"");
        module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    }
    return module;
}

fs::path systemFolder() {
    std::wstring buffer(MAX_PATH, L'\0');
    const UINT n = GetSystemDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
    if (n == 0 || n >= buffer.size()) return {};
    buffer.resize(n);
    return fs::path(buffer);
}

}  // namespace

void* SharedLibrary::openLibrary(const fs::path& folder, const std::string& name, std::string& file) {
    // No system box for a library that is missing a library of its own: the
    // caller tries the next name and reports them all.
    DWORD previousMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
    const fs::path named = pathFromUtf8(name);
    HMODULE module = nullptr;
    std::error_code error;
    if (named.is_absolute()) {
        module = loadFile(named);
    } else if (!folder.empty()) {
        // Only a file that is there: a missing one is not looked for elsewhere.
        if (fs::is_regular_file(folder / named, error)) module = loadFile(folder / named);
    } else if (const fs::path system = systemFolder(); !system.empty() && named.has_filename() &&
                                                          named == named.filename()) {
        // Windows' own DLLs (odbc32.dll) are known to the loader and come
        // from the system folder whatever the search; a full path says so
        // for every other.
        if (fs::is_regular_file(system / named, error)) module = loadFile(system / named);
        if (!module) module = LoadLibraryExW(named.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
    SetThreadErrorMode(previousMode, nullptr);
    if (module) file = moduleFile(module, name);
    return reinterpret_cast<void*>(module);
}

void SharedLibrary::closeLibrary(void* handle) { FreeLibrary(reinterpret_cast<HMODULE>(handle)); }

const char* SharedLibrary::systemPlaces() { return "the system folder"; }

void* SharedLibrary::findSymbol(const char* entryPoint) const {
    if (!handle_) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(handle_), entryPoint));
}

}  // namespace carrelo
