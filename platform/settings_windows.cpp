#include "platform/settings.h"

#include <cstdlib>

namespace carrelo {

namespace fs = std::filesystem;

fs::path Settings::defaultPath() {
    // The wide environment: a user folder such as C:\Users\João must not
    // pass through the narrow code page.
    if (const wchar_t* explicitPath = _wgetenv(L"CARRELO_SETTINGS"); explicitPath && *explicitPath) {
        return fs::path(explicitPath);
    }
    if (const wchar_t* appData = _wgetenv(L"APPDATA"); appData && *appData) {
        return fs::path(appData) / L"Carrelo" / L"carrelo.ini";
    }
    return fs::path(L"carrelo.ini");
}

}  // namespace carrelo
