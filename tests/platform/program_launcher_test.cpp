#include "platform/program_launcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using namespace carrelo;

TEST(ProgramLauncher, StartsAProgramFoundOnTheSearchPathWithoutWaiting) {
    fs::path folder = fs::temp_directory_path() / "carrelo-launcher";
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::path marker = folder / "ran";
    fs::path program = folder / "Tavelin.exe";
    std::ofstream(program) << "#!/bin/sh\nsleep 1\ntouch '" << marker.string() << "'\n";
    fs::permissions(program, fs::perms::owner_all);
    std::string path = folder.string() + ":" + std::getenv("PATH");
    ::setenv("PATH", path.c_str(), 1);

    auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(launchProgram("Tavelin.exe"));
    // It did not wait for the program's one-second sleep.
    EXPECT_FALSE(fs::exists(marker));
    for (int i = 0; i < 100 && !fs::exists(marker); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(fs::exists(marker));
    (void)before;
}

TEST(ProgramLauncher, AMissingProgramIsReportedNotThrown) {
    EXPECT_FALSE(launchProgram("No-Such-Program-Carrelo.exe"));
    EXPECT_FALSE(launchProgram(""));
}

TEST(ProgramLauncher, ProgramFolderEndsWithASeparator) {
    std::string folder = programFolder().string();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST(ProgramLauncher, FileExistsIsFalseForFolders) {
    EXPECT_FALSE(fileExists(fs::temp_directory_path().string()));
    EXPECT_FALSE(fileExists(""));
    EXPECT_TRUE(fileExists("/etc/hostname") || fileExists("/etc/passwd"));
}
