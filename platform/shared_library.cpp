/*
 * Holds one dynamically loaded library and owns its handle. loadFirst walks the given folders and
 * then the system's own search, trying every name in each place, and keeps the first that opens.
 * The move operations hand the handle over, so only one object closes it. Opening, closing and
 * symbol lookup are the per-system calls openLibrary, closeLibrary and findSymbol.
 */
#include "platform/shared_library.h"

#include <stdexcept>
#include <utility>

#include "platform/utf8_path.h"

namespace carrelo {

namespace {

namespace fs = std::filesystem;

// Example: folders {/opt/a, /opt/b} give "/opt/a, /opt/b and the system's library path"; with no
// folders, the system places stand alone.
std::string placesTried(const std::vector<fs::path>& folders, const char* systemPlaces) {
    std::string places;
    for (const auto& folder : folders) places += (places.empty() ? "" : ", ") + utf8FromPath(folder);
    places += places.empty() ? systemPlaces : std::string(" and ") + systemPlaces;
    return places;
}

}  // namespace

SharedLibrary SharedLibrary::loadFirst(const std::vector<std::string>& names, const std::string& what,
                                       const std::vector<fs::path>& folders) {
    std::vector<fs::path> places = folders;
    // An empty path means the system's own search, which is tried last.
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
    throw std::runtime_error("Could not load the " + what + "; tried: " + tried + " (in " +
                             placesTried(folders, systemPlaces()) + ")");
}

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), name_(std::move(other.name_)) {}

// Closes any library this object held before taking the other's; self-assignment is skipped so the
// handle is not closed under itself.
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

void* SharedLibrary::symbol(const char* entryPoint) const {
    void* address = findSymbol(entryPoint);
    if (!address) {
        throw std::runtime_error(std::string("The entry point ") + entryPoint +
                                 " is missing from " + name_);
    }
    return address;
}

}  // namespace carrelo
