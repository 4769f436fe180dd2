#include "platform/program_launcher.h"

#include <system_error>

#include "platform/utf8_path.h"

namespace carrelo {

namespace fs = std::filesystem;

fs::path programFolder() {
    std::error_code error;
    const fs::path exe = programFile().value_or(fs::current_path(error) / "carrelo");
    // Appending an empty name leaves the trailing separator.
    return exe.parent_path() / "";
}

bool fileExists(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::is_regular_file(pathFromUtf8(path), error);
}

}  // namespace carrelo
