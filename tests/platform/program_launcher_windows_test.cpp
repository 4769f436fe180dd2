// The launcher on Windows: the creation tool is found in the program's
// folder (Tavelin.exe is built beside this test program), started without
// waiting, and a missing program is only reported.
#include "platform/program_launcher.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
using namespace carrelo;

TEST(ProgramLauncherWindows, StartsTheToolInTheProgramsFolderWithoutWaiting) {
    ASSERT_TRUE(fs::is_regular_file(programFolder() / L"Tavelin.exe")) << programFolder();
    const fs::path folder = fs::temp_directory_path() / L"carrelo lan\u00e7ador";
    fs::create_directories(folder);
    const fs::path marker = folder / L"iniciado";
    fs::remove(marker);
    _wputenv_s(L"CARRELO_LAUNCH_MARKER", marker.c_str());
    // Another current folder: the program's own folder is what counts.
    const fs::path before = fs::current_path();
    fs::current_path(fs::temp_directory_path());

    EXPECT_TRUE(launchProgram("Tavelin.exe"));
    // The tool waits a second before it writes: the launcher did not wait.
    EXPECT_FALSE(fs::exists(marker));
    for (int i = 0; i < 200 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(fs::exists(marker));
    fs::current_path(before);
    fs::remove_all(folder);
}

// A program of the name in the current folder, or found there through a
// relative entry of PATH, is where anyone may have left it: never started.
TEST(ProgramLauncherWindows, AProgramInTheCurrentFolderIsNeverStarted) {
    const fs::path folder = fs::temp_directory_path() / L"carrelo plantado";
    fs::create_directories(folder);
    const fs::path name = L"Carrelo-Planted-Probe.exe";
    ASSERT_FALSE(fs::exists(programFolder() / name));
    fs::copy_file(programFolder() / L"Tavelin.exe", folder / name, fs::copy_options::overwrite_existing);
    const fs::path marker = folder / L"iniciado";
    fs::remove(marker);
    _wputenv_s(L"CARRELO_LAUNCH_MARKER", marker.c_str());
    const std::wstring path = _wgetenv(L"PATH") ? _wgetenv(L"PATH") : L"";
    _wputenv_s(L"PATH", (L".;;" + path).c_str());
    const fs::path before = fs::current_path();
    fs::current_path(folder);

    EXPECT_FALSE(launchProgram(name.string()));
    fs::current_path(before);
    _wputenv_s(L"PATH", path.c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(fs::exists(marker));
    fs::remove_all(folder);
}

TEST(ProgramLauncherWindows, AMissingOrUnsafeNameStartsNothing) {
    for (const char* name : {"No-Such-Program-Carrelo.exe", "", "..\\Tavelin.exe", "C:Tavelin.exe", "sub/Tavelin.exe"}) {
        EXPECT_FALSE(launchProgram(name)) << name;
    }
}

TEST(ProgramLauncherWindows, ProgramFolderIsThisProgramsFolderWithASeparator) {
    wchar_t own[MAX_PATH];
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    const std::wstring folder = programFolder().native();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), L'\\');
    EXPECT_EQ(fs::path(folder) / fs::path(own).filename(), fs::path(own));
}
