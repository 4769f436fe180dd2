#include "platform/library_folders.h"

#include <windows.h>

#include <string>

#include "platform/program_launcher.h"

namespace carrelo {

namespace fs = std::filesystem;

fs::path firebirdInstallationFolder() {
    // Written by every Firebird server install, 2.5 and 3 alike. No
    // KEY_WOW64_64KEY: a 32-bit program sees the 32-bit installation, whose
    // client is the one it can load.
    const wchar_t* key = L"SOFTWARE\\Firebird Project\\Firebird Server\\Instances";
    DWORD bytes = 0;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key, L"DefaultInstance", RRF_RT_REG_SZ, nullptr, nullptr, &bytes) !=
            ERROR_SUCCESS ||
        bytes < sizeof(wchar_t)) {
        return {};
    }
    std::wstring folder(bytes / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key, L"DefaultInstance", RRF_RT_REG_SZ, nullptr, folder.data(), &bytes) !=
        ERROR_SUCCESS) {
        return {};
    }
    folder.resize(wcsnlen(folder.c_str(), folder.size()));
    if (folder.empty()) return {};
    // Only a full path: a relative one would be taken from the current folder.
    fs::path path(folder);
    if (!path.is_absolute()) return {};
    return path / "";
}

std::vector<fs::path> firebirdClientFolders() {
    std::vector<fs::path> folders{programFolder()};
    const fs::path installation = firebirdInstallationFolder();
    if (!installation.empty()) {
        folders.push_back(installation / "bin" / "");
        folders.push_back(installation);
    }
    return folders;
}

}  // namespace carrelo
