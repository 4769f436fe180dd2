#pragma once
// Texts that name files are UTF-8 everywhere in the program. These turn them
// into paths and back as the system names files: on Windows through the wide
// names, never the narrow ("ANSI") code page, which cannot hold every name
// (C:\Users\João under a Greek code page, say) and would silently name
// another file; elsewhere in the system's code page, the locale's character
// set in which the user's files were named (ISO-8859-1 under pt_BR).
#include <filesystem>
#include <string>
#include <string_view>

namespace carrelo {

std::filesystem::path pathFromUtf8(std::string_view text);
std::string utf8FromPath(const std::filesystem::path& path);

}  // namespace carrelo
