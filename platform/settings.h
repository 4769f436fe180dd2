#pragma once
// The two password settings, kept in a per-user INI file in the user's
// configuration folder ($XDG_CONFIG_HOME/carrelo/carrelo.ini on Linux,
// %APPDATA%\Carrelo\carrelo.ini on Windows). Created with the shipped
// defaults when absent. The values are secrets: never print or log them.
#include <filesystem>
#include <string>

namespace carrelo {

struct Settings {
    std::string defaultTargetPassword = "plumtrees";
    std::string sourceDatabasePassword = "KDX4630";

    // The default file; CARRELO_SETTINGS names another one (tests use it).
    static std::filesystem::path defaultPath();
    // Reads the file, creating it with the defaults (mode 0600) when absent.
    static Settings load(const std::filesystem::path& path = defaultPath());
};

}  // namespace carrelo
