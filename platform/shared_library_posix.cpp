/*
 * Opens, closes and searches libraries with dlopen and dlsym. Given a folder, only an existing
 * regular file there is opened, by its path; without a folder, the bare name goes to the dynamic
 * linker's own search.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>
#if defined(__GLIBC__)
#include <link.h>
#endif

#include <system_error>

#include "platform/utf8_path.h"

namespace carrelo {

namespace fs = std::filesystem;

void* SharedLibrary::openLibrary(const fs::path& folder, const std::string& name, std::string& file) {
    std::error_code error;
    std::string path = name;
    if (!folder.empty()) {
        const fs::path candidate = folder / pathFromUtf8(name);
        if (!fs::is_regular_file(candidate, error)) return nullptr;
        path = candidate.string();
    }
    // RTLD_NOW resolves every symbol at once, so a library missing a dependency fails here rather
    // than at a later call.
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
}

void SharedLibrary::closeLibrary(void* handle) { dlclose(handle); }

const char* SharedLibrary::systemPlaces() { return "the system's library path"; }

void* SharedLibrary::findSymbol(const char* entryPoint) const {
    if (!handle_) return nullptr;
    return dlsym(handle_, entryPoint);
}

}  // namespace carrelo
