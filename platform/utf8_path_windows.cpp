#include "platform/utf8_path.h"

namespace carrelo {

// Through char8_t the standard library converts UTF-8 to the native wide form.
std::filesystem::path pathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace carrelo
