// Client libraries on Windows: the adapters' names tried in order, the first
// that loads kept, and an error that lists them all when none does; where
// they are looked for, and never in the current folder.
#include "platform/shared_library.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/library_folders.h"
#include "platform/program_launcher.h"
#include "tests/support/temp_folder.h"

#include "db/odbc_api.h"
#include "db/target_connection.h"

using namespace carrelo;

TEST(ClientLibrariesWindows, NoFirebirdClientIsAnErrorListingEveryNameInOrder) {
    // No Firebird client for Windows is installed where these tests run.
    TargetConnection connection;
    connection.parameters.database = "C:\\TAROVE\\Dados\\BancoTarove.fdb";
    connection.parameters.password = "not-shown";
    try {
        connection.connect();
        FAIL() << "a Firebird client library loaded";
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("Could not load the Firebird client library; tried: "
                               "fbclientd25.dll, fbclientd.dll, fbclient25.dll, fbclient.dll"),
                  std::string::npos)
            << message;
        EXPECT_EQ(message.find("not-shown"), std::string::npos) << message;
    }
}

TEST(ClientLibrariesWindows, TheFirstNameThatLoadsIsKeptAndItsEntryPointsResolve) {
    EXPECT_EQ(OdbcApi::defaultNames(), std::vector<std::string>{"odbc32.dll"});
    SharedLibrary library =
        SharedLibrary::loadFirst({"no-such-library.dll", "odbc32.dll", "kernel32.dll"}, "ODBC driver manager");
    // The system's own, named by its full path.
    EXPECT_TRUE(std::filesystem::path(library.name()).is_absolute()) << library.name();
    EXPECT_EQ(std::filesystem::path(library.name()).filename().string(), "odbc32.dll") << library.name();
    EXPECT_NE(library.symbol("SQLDriverConnect"), nullptr);
    EXPECT_EQ(library.findSymbol("NoSuchEntryPoint"), nullptr);
    EXPECT_THROW(library.symbol("NoSuchEntryPoint"), std::runtime_error);
}

namespace {

namespace fs = std::filesystem;

bool sameFile(const std::string& loaded, const fs::path& expected) {
    std::error_code error;
    return fs::equivalent(fs::path(loaded), expected, error);
}

// The registry value that names the default Firebird instance, set for one
// test and put back as it was.
class ScopedFirebirdInstance {
public:
    explicit ScopedFirebirdInstance(const std::wstring& folder) {
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_, nullptr);
        DWORD bytes = 0;
        if (RegGetValueW(key_, nullptr, L"DefaultInstance", RRF_RT_REG_SZ, nullptr, nullptr, &bytes) ==
            ERROR_SUCCESS) {
            std::wstring old(bytes / sizeof(wchar_t), L'\0');
            RegGetValueW(key_, nullptr, L"DefaultInstance", RRF_RT_REG_SZ, nullptr, old.data(), &bytes);
            old_ = old.c_str();
        }
        set(folder);
    }
    ~ScopedFirebirdInstance() {
        if (old_) {
            set(*old_);
        } else {
            RegDeleteValueW(key_, L"DefaultInstance");
        }
        RegCloseKey(key_);
    }

private:
    void set(const std::wstring& folder) {
        RegSetValueExW(key_, L"DefaultInstance", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                       static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
    }
    static constexpr const wchar_t* kKey = L"SOFTWARE\\Firebird Project\\Firebird Server\\Instances";
    HKEY key_ = nullptr;
    std::optional<std::wstring> old_;
};

}  // namespace

// A DLL planted in the current folder (where the user unzipped or started the
// program) is never loaded; one in a folder given is, by its full path.
TEST(ClientLibrariesWindows, TheCurrentFolderIsNeverSearchedTheFoldersGivenAreInOrder) {
    const fs::path probe = carrelo::programFolder() / "carrelo-probe.dll";
    ASSERT_TRUE(fs::is_regular_file(probe)) << probe;
    const carrelo::test::TempFolder planted("carrelo-planted"), first("carrelo-libs"), second("carrelo-libs");
    fs::copy_file(probe, planted.file("carrelo-probe.dll"));
    fs::copy_file(probe, first.file("carrelo-probe.dll"));
    fs::copy_file(probe, second.file("carrelo-probe.dll"));
    fs::copy_file(probe, second.file("carrelo-other.dll"));
    const fs::path current = fs::current_path();
    fs::current_path(planted.path());

    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::vector<fs::path> folders;
        std::optional<fs::path> expected;  // the file loaded; none: an error
    };
    const std::vector<Case> cases = {
        {"only in the current folder", {"carrelo-probe.dll"}, {}, std::nullopt},
        {"the first folder given that has it", {"carrelo-probe.dll"}, {planted.path() / "none", first.path(),
         second.path()}, first.file("carrelo-probe.dll")},
        {"every name in one folder before the next", {"carrelo-other.dll", "carrelo-probe.dll"},
         {first.path(), second.path()}, first.file("carrelo-probe.dll")},
        {"a name no folder has", {"carrelo-other.dll"}, {first.path()}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            carrelo::SharedLibrary library = carrelo::SharedLibrary::loadFirst(c.names, "probe library", c.folders);
            ASSERT_TRUE(c.expected) << "loaded " << library.name();
            EXPECT_TRUE(sameFile(library.name(), *c.expected)) << library.name();
            EXPECT_NE(library.symbol("carrelo_probe"), nullptr);
        } catch (const std::runtime_error& e) {
            EXPECT_FALSE(c.expected) << e.what();
            EXPECT_NE(std::string(e.what()).find("the system folder"), std::string::npos) << e.what();
        }
    }
    fs::current_path(current);
}

// The Firebird client is looked for beside the program, then in the
// installation the registry names (its bin, then its own folder).
TEST(ClientLibrariesWindows, TheFirebirdClientIsLookedForBesideTheProgramThenInTheRegisteredInstallation) {
    const carrelo::test::TempFolder installation("carrelo-firebird");
    struct Case {
        const char* what;
        std::wstring registered;
        std::vector<fs::path> expected;
    };
    const std::vector<Case> cases = {
        {"an installation with a trailing separator", installation.path().native() + L"\\",
         {carrelo::programFolder(), installation.path() / "bin" / "", installation.path() / ""}},
        {"and without", installation.path().native(),
         {carrelo::programFolder(), installation.path() / "bin" / "", installation.path() / ""}},
        {"a relative folder would be the current folder's: not taken", L"Firebird_2_5", {carrelo::programFolder()}},
        {"an empty value", L"", {carrelo::programFolder()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedFirebirdInstance registered(c.registered);
        EXPECT_EQ(carrelo::firebirdClientFolders(), c.expected);
    }
}
