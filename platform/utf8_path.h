#pragma once
// Texts that name files are UTF-8 everywhere in the program. These turn them
// into paths and back without passing through the narrow ("ANSI") code page,
// which on Windows cannot hold every name (C:\Users\João under a Greek code
// page, say) and would silently name another file.
#include <filesystem>
#include <string>
#include <string_view>

namespace carrelo {

std::filesystem::path pathFromUtf8(std::string_view text);
std::string utf8FromPath(const std::filesystem::path& path);

}  // namespace carrelo
