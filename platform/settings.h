#pragma once
// The settings, kept in a per-user INI file in the user's configuration
// folder ($XDG_CONFIG_HOME/carrelo/carrelo.ini on Linux,
// %APPDATA%\Carrelo\carrelo.ini on Windows). Created with the shipped
// defaults when absent. The two passwords are secrets: never print or log them.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace carrelo {

struct Settings {
    std::string defaultTargetPassword = "plumtrees";
    std::string sourceDatabasePassword = "KDX4630";
    // [transfer] commit_every: the window's commit interval, in rows (1: every
    // row on its own; more sends the rows in batches). The runner's options
    // override it.
    int commitEvery = 1;

    // The default file; CARRELO_SETTINGS names another one (tests use it).
    static std::filesystem::path defaultPath();
    // Reads the file, creating it with the defaults (mode 0600) when absent.
    // Keys and values are taken without the blanks and tabs around them.
    // A commit_every that is no whole number from 1 up is an error naming it.
    static Settings load(const std::filesystem::path& path = defaultPath());
};

// A number of rows per commit that is the whole of `text`: a whole number
// from 1 up (commit_every, and the runner's --commit-every); none otherwise.
std::optional<int> rowsPerCommitIn(std::string_view text);

}  // namespace carrelo
