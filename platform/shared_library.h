#pragma once
// Run-time loading of the client libraries (Firebird, ODBC driver manager).
#include <filesystem>
#include <string>
#include <vector>

// CARRELO_LIBRARY_CALL, the calling convention of the entry points that
// system libraries export (WINAPI, SQL_API), is defined by the build for every
// user of this library (platform/CMakeLists.txt): __stdcall on Windows, the
// default elsewhere. A pointer to such an entry point is declared with it.

namespace carrelo {

class SharedLibrary {
public:
    SharedLibrary() = default;
    // Tries each name in order and keeps the first that loads. Throws
    // std::runtime_error whose message lists every name tried.
    //
    // On Windows a bare name is looked for in `folders`, in order, and then in
    // the system folder only: never in the current folder nor on PATH, where
    // anyone may leave a DLL of that name for the program to run. Every name
    // is tried in one folder before the next folder. A DLL that needs DLLs of
    // its own finds them beside it or in the system folder. Elsewhere
    // `folders` are tried the same way, then the system's own search.
    static SharedLibrary loadFirst(const std::vector<std::string>& names, const std::string& what,
                                   const std::vector<std::filesystem::path>& folders = {});

    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    ~SharedLibrary();

    bool loaded() const { return handle_ != nullptr; }
    // The file that was loaded, as the system names it (a full path where the
    // system tells it), in UTF-8.
    const std::string& name() const { return name_; }
    // The address of an entry point; throws naming the symbol and the library when absent.
    void* symbol(const char* entryPoint) const;
    // The same, but nullptr when absent.
    void* findSymbol(const char* entryPoint) const;

private:
    // The system's half (shared_library_windows.cpp, shared_library_posix.cpp).
    // The library `name` in `folder` (empty: the system's folder or search),
    // with the file loaded; null when it does not load.
    static void* openLibrary(const std::filesystem::path& folder, const std::string& name, std::string& file);
    static void closeLibrary(void* handle);
    // Where a bare name is looked for after the given folders, for the error.
    static const char* systemPlaces();

    void* handle_ = nullptr;
    std::string name_;
};

}  // namespace carrelo
