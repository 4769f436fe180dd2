#include "platform/shared_library.h"

#include <stdexcept>
#include <utility>

#ifdef _WIN32
#include <windows.h>

#include "platform/wide_text_windows.h"
#else
#include <dlfcn.h>
#endif

namespace carrelo {

namespace {

void* openLibrary(const std::string& name) {
#ifdef _WIN32
    // No system box for a library that is missing a library of its own: the
    // caller tries the next name and reports them all.
    DWORD previousMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
    HMODULE module = LoadLibraryW(windows::wideFromUtf8(name).c_str());
    SetThreadErrorMode(previousMode, nullptr);
    return reinterpret_cast<void*>(module);
#else
    return dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
}

void closeLibrary(void* handle) {
#ifdef _WIN32
    FreeLibrary(reinterpret_cast<HMODULE>(handle));
#else
    dlclose(handle);
#endif
}

}  // namespace

SharedLibrary SharedLibrary::loadFirst(const std::vector<std::string>& names,
                                       const std::string& what) {
    std::string tried;
    for (const auto& name : names) {
        if (void* handle = openLibrary(name)) {
            SharedLibrary library;
            library.handle_ = handle;
            library.name_ = name;
            return library;
        }
        tried += tried.empty() ? name : ", " + name;
    }
    throw std::runtime_error("Could not load the " + what + "; tried: " + tried);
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
