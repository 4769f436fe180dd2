#pragma once
// Run-time loading of the client libraries (Firebird, ODBC driver manager).
#include <string>
#include <vector>

// The calling convention of the entry points that system libraries export
// (WINAPI, SQL_API): __stdcall on Windows, the default elsewhere. A pointer to
// such an entry point is declared with it.
#ifdef _WIN32
#define CARRELO_LIBRARY_CALL __stdcall
#else
#define CARRELO_LIBRARY_CALL
#endif

namespace carrelo {

class SharedLibrary {
public:
    SharedLibrary() = default;
    // Tries each name in order and keeps the first that loads. Throws
    // std::runtime_error whose message lists every name tried.
    static SharedLibrary loadFirst(const std::vector<std::string>& names, const std::string& what);

    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    ~SharedLibrary();

    bool loaded() const { return handle_ != nullptr; }
    const std::string& name() const { return name_; }
    // The address of an entry point; throws naming the symbol and the library when absent.
    void* symbol(const char* entryPoint) const;
    // The same, but nullptr when absent.
    void* findSymbol(const char* entryPoint) const;

private:
    void* handle_ = nullptr;
    std::string name_;
};

}  // namespace carrelo
