/*
 * Chooses the settings path: CARRELO_SETTINGS when it is set and not empty, else
 * $XDG_CONFIG_HOME/carrelo/carrelo.ini, else ~/.config/carrelo/carrelo.ini, with the current
 * folder used when HOME is unset or empty.
 */
#include "platform/settings.h"

#include <cstdlib>

namespace carrelo {

namespace fs = std::filesystem;

fs::path Settings::defaultPath() {
    if (const char* explicitPath = std::getenv("CARRELO_SETTINGS"); explicitPath && *explicitPath) {
        return fs::path(explicitPath);
    }
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) {
        return fs::path(config) / "carrelo" / "carrelo.ini";
    }
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : ".") / ".config" / "carrelo" / "carrelo.ini";
}

}  // namespace carrelo
