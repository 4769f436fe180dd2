/*
 * Reads the per-user settings file, a small INI of sections and key=value lines, and creates it
 * with private defaults when it is absent. load scans the file line by line, remembering the
 * current section, and fills a Settings from the keys it knows. rowsPerCommitIn checks the commit
 * interval for this file and for other callers, and a bad value in the file is an error naming it.
 */
#include "platform/settings.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/private_files.h"
#include "platform/utf8_path.h"

namespace carrelo {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSection = "passwords";
constexpr const char* kTargetKey = "default_target_password";
constexpr const char* kSourceKey = "source_database_password";
constexpr const char* kTransferSection = "transfer";
constexpr const char* kCommitEveryKey = "commit_every";
// As many rows as the runner's --commit-every takes.
constexpr long kMostRowsPerCommit = 1'000'000'000;

// Strips spaces, tabs and carriage returns from both ends; a text that is all blanks gives an
// empty string.
std::string trimmed(const std::string& text) {
    auto begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return {};
    auto end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// Writes the defaults in the layout load reads back, with comments explaining each key.
void writeDefaults(const fs::path& path, const Settings& settings) {
    // The file holds secrets: its folders and itself are its owner's only.
    if (path.has_parent_path()) createPrivateFolders(path.parent_path());
    std::ofstream out = openPrivateFile(path);
    if (!out) throw std::runtime_error("Could not create the settings file " + utf8FromPath(path));
    out << "; Carrelo settings. The passwords below are secrets: keep this file private.\n"
        << "[" << kSection << "]\n"
        << kTargetKey << "=" << settings.defaultTargetPassword << "\n"
        << kSourceKey << "=" << settings.sourceDatabasePassword << "\n"
        << "\n"
        << "; Rows per commit of the window's runs: 1 commits every row on its own; a larger\n"
        << "; number (1000, say) sends the rows in batches and commits every that many rows,\n"
        << "; much faster where each commit waits for the disk.\n"
        << "[" << kTransferSection << "]\n"
        << kCommitEveryKey << "=" << settings.commitEvery << "\n";
    out.close();
}

// A whole number of rows from 1 up, all of `text`.
int rowsPerCommit(const std::string& text, const fs::path& path) {
    if (const auto rows = rowsPerCommitIn(text)) return *rows;
    throw std::runtime_error("The setting " + std::string(kCommitEveryKey) + " under [" + kTransferSection + "] in " +
                             utf8FromPath(path) + " must be a whole number of rows from 1 up, not \"" + text + "\"");
}

}  // namespace

std::optional<int> rowsPerCommitIn(std::string_view text) {
    const std::string whole(text);
    std::size_t used = 0;
    long rows = 0;
    // A text with no number at its start, or one beyond long's range, gives none instead of an
    // exception.
    try {
        rows = std::stol(whole, &used);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // stol stops at the first character it cannot use, so `used` must reach the end: "12x" stops
    // at 2 and is refused, "0" fails the lower bound, and "2000000000" fails the upper one.
    if (whole.empty() || used != whole.size() || rows < 1 || rows > kMostRowsPerCommit) return std::nullopt;
    return static_cast<int>(rows);
}

Settings Settings::load(const fs::path& path) {
    Settings settings;
    std::error_code error;
    // A failed existence check counts as absent: the defaults are written and returned.
    if (!fs::exists(path, error)) {
        writeDefaults(path, settings);
        return settings;
    }
    // Binary mode keeps the CR bytes, which the loop strips itself, so CRLF and LF files read
    // alike.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Could not read the settings file " + utf8FromPath(path));
    std::string line;
    std::string section;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string t = trimmed(line);
        if (t.empty() || t[0] == ';' || t[0] == '#') continue;
        // A bracketed line sets the section for the lines after it; keys before any header fall
        // under an empty section and are ignored.
        if (t.front() == '[' && t.back() == ']') {
            section = trimmed(t.substr(1, t.size() - 2));
            continue;
        }
        auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string key = trimmed(line.substr(0, equals));
        if (section == kTransferSection && key == kCommitEveryKey) {
            settings.commitEvery = rowsPerCommit(trimmed(line.substr(equals + 1)), path);
            continue;
        }
        if (section != kSection) continue;
        // Blanks around the "=" are the file's layout, on either side: a
        // password never begins or ends with one here.
        std::string value = trimmed(line.substr(equals + 1));
        if (key == kTargetKey) settings.defaultTargetPassword = value;
        else if (key == kSourceKey) settings.sourceDatabasePassword = value;
    }
    return settings;
}

}  // namespace carrelo
