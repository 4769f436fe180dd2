#include "platform/shared_library.h"

#include <stdexcept>
#include <system_error>
#include <utility>

#include "platform/utf8_path.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/wide_text_windows.h"
#else
#include <dlfcn.h>
#if defined(__GLIBC__)
#include <link.h>
#endif
#endif

namespace carrelo {

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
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
#endif

// The library `name` in `folder` (empty: the system's folder or search), and
// the file loaded.
void* openLibrary(const fs::path& folder, const std::string& name, std::string& file) {
#ifdef _WIN32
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
#else
    std::error_code error;
    std::string path = name;
    if (!folder.empty()) {
        const fs::path candidate = folder / pathFromUtf8(name);
        if (!fs::is_regular_file(candidate, error)) return nullptr;
        path = candidate.string();
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    file = name;
#if defined(__GLIBC__)
    // The file the system's search found.
    link_map* map = nullptr;
    if (handle && dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && *map->l_name) {
        file = map->l_name;
    }
#endif
    return handle;
#endif
}

void closeLibrary(void* handle) {
#ifdef _WIN32
    FreeLibrary(reinterpret_cast<HMODULE>(handle));
#else
    dlclose(handle);
#endif
}

std::string placesTried(const std::vector<fs::path>& folders) {
    std::string places;
    for (const auto& folder : folders) places += (places.empty() ? "" : ", ") + utf8FromPath(folder);
#ifdef _WIN32
    places += places.empty() ? "the system folder" : " and the system folder";
#else
    places += places.empty() ? "the system's library path" : " and the system's library path";
#endif
    return places;
}

}  // namespace

SharedLibrary SharedLibrary::loadFirst(const std::vector<std::string>& names, const std::string& what,
                                       const std::vector<fs::path>& folders) {
    std::vector<fs::path> places = folders;
    places.emplace_back();  // the system's own
    for (const auto& folder : places) {
        for (const auto& name : names) {
            std::string file;
            if (void* handle = openLibrary(folder, name, file)) {
                SharedLibrary library;
                library.handle_ = handle;
                library.name_ = file;
                return library;
            }
        }
    }
    std::string tried;
    for (const auto& name : names) tried += tried.empty() ? name : ", " + name;
    throw std::runtime_error("Could not load the " + what + "; tried: " + tried + " (in " + placesTried(folders) +
                             ")");
}

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), name_(std::move(other.name_)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
    if (this != &other) {
        if (handle_) closeLibrary(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
        name_ = std::move(other.name_);
    }
    return *this;
}

SharedLibrary::~SharedLibrary() {
    if (handle_) closeLibrary(handle_);
}

void* SharedLibrary::findSymbol(const char* entryPoint) const {
    if (!handle_) return nullptr;
#ifdef _WIN32
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(handle_), entryPoint));
#else
    return dlsym(handle_, entryPoint);
#endif
}

void* SharedLibrary::symbol(const char* entryPoint) const {
    void* address = findSymbol(entryPoint);
    if (!address) {
        throw std::runtime_error(std::string("The entry point ") + entryPoint +
                                 " is missing from " + name_);
    }
    return address;
}

}  // namespace carrelo
