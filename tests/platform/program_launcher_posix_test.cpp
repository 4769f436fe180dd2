#include "platform/program_launcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;
using namespace carrelo;

namespace {

// Puts `folder` first on the search path.
void searchFirst(const fs::path& folder) {
    const std::string path = folder.string() + ":" + std::getenv("PATH");
    ::setenv("PATH", path.c_str(), 1);
}

// A shell script that touches `marker` when it runs.
void plantScript(const fs::path& program, const fs::path& marker, fs::perms mode = fs::perms::owner_all) {
    std::ofstream(program) << "#!/bin/sh\ntouch '" << marker.string() << "'\n";
    fs::permissions(program, mode);
}

// Whether `marker` appears within a second and a half.
bool appears(const fs::path& marker) {
    for (int i = 0; i < 30 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return fs::exists(marker);
}

}  // namespace

TEST(ProgramLauncher, StartsAProgramWithoutWaiting) {
    const carrelo::test::TempFolder temp("carrelo-launcher");
    const fs::path& folder = temp.path();
    fs::path marker = folder / "ran";
    fs::path program = folder / "Tavelin.exe";
    std::ofstream(program) << "#!/bin/sh\nsleep 1\ntouch '" << marker.string() << "'\n";
    fs::permissions(program, fs::perms::owner_all);

    EXPECT_TRUE(launchProgramFrom(folder, "Tavelin.exe"));
    // It did not wait for the program's one-second sleep.
    EXPECT_FALSE(fs::exists(marker));
    for (int i = 0; i < 100 && !fs::exists(marker); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(fs::exists(marker));
}

// The program's own folder is where the creation tool is looked for.
TEST(ProgramLauncher, StartsTheProgramInTheRunningProgramsFolder) {
    const carrelo::test::TempFolder temp("carrelo-launcher-own");
    const fs::path marker = temp.file("ran");
    const fs::path program = programFolder() / "Carrelo-Own-Folder-Probe.exe";
    plantScript(program, marker);
    const bool started = launchProgram(program.filename().string());
    const bool ran = appears(marker);
    fs::remove(program);
    EXPECT_TRUE(started);
    EXPECT_TRUE(ran);
}

// A file of the tool's name in the current folder or on the search path is
// where anyone may have left it (a script in /tmp ran as root): never started.
TEST(ProgramLauncher, AProgramInTheCurrentFolderOrOnTheSearchPathIsNeverStarted) {
    const carrelo::test::TempFolder temp("carrelo-launcher-planted");
    const fs::path marker = temp.file("ran");
    const std::string name = "Carrelo-Planted-Probe.exe";
    ASSERT_FALSE(fs::exists(programFolder() / name));
    plantScript(temp.file(name), marker, fs::perms::all);
    const fs::path before = fs::current_path();
    fs::current_path(temp.path());
    searchFirst(temp.path());
    const bool started = launchProgram(name);
    fs::current_path(before);
    EXPECT_FALSE(started);
    EXPECT_FALSE(appears(marker));
}

// Started only when nobody but this user and the administrator could have
// changed the file: not when the file or a folder above it may be written by
// others (a folder with the sticky bit keeps them from replacing what is ours).
TEST(ProgramLauncher, AFileOrFolderOthersCanWriteIsNeverStarted) {
    const carrelo::test::TempFolder temp("carrelo-launcher-rights");
    using P = fs::perms;
    const P plainFolder = P::owner_all | P::group_read | P::group_exec | P::others_read | P::others_exec;
    struct Case {
        const char* what;
        P file;
        P folder;
        bool starts;
    };
    const Case cases[] = {
        {"owner only", P::owner_all, plainFolder, true},
        {"readable by all", plainFolder, plainFolder, true},
        {"sticky folder open to all", P::owner_all, P::all | P::sticky_bit, true},
        {"file written by all", P::all, plainFolder, false},
        {"file written by its group", plainFolder | P::group_write, plainFolder, false},
        {"folder written by all", P::owner_all, P::all, false},
        {"folder written by its group", P::owner_all, plainFolder | P::group_write, false},
        {"not executable", P::owner_read | P::owner_write, plainFolder, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const fs::path folder = temp.file("case" + std::to_string(++n));
        fs::create_directory(folder);
        const fs::path marker = temp.file("ran" + std::to_string(n));
        plantScript(folder / "Tavelin.exe", marker, c.file);
        fs::permissions(folder, c.folder);
        EXPECT_EQ(launchProgramFrom(folder, "Tavelin.exe"), c.starts) << c.what;
        if (c.starts) {
            EXPECT_TRUE(appears(marker)) << c.what;
        }
    }

    // A link in a safe folder to a file in an open one leads to that file.
    const fs::path open = temp.file("open");
    fs::create_directory(open);
    fs::permissions(open, P::all);
    const fs::path linkMarker = temp.file("ran-link");
    plantScript(open / "real.exe", linkMarker);
    const fs::path safe = temp.file("safe");
    fs::create_directory(safe);
    fs::create_symlink(open / "real.exe", safe / "Tavelin.exe");
    EXPECT_FALSE(launchProgramFrom(safe, "Tavelin.exe"));

    // Owned by another user (only root can give a file away).
    if (::geteuid() == 0) {
        const fs::path other = temp.file("other");
        fs::create_directory(other);
        plantScript(other / "Tavelin.exe", temp.file("ran-other"), plainFolder);
        ASSERT_EQ(::chown((other / "Tavelin.exe").c_str(), 65534, 65534), 0);
        EXPECT_FALSE(launchProgramFrom(other, "Tavelin.exe"));
    }

    // What was refused did not run meanwhile either.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    n = 0;
    for (const Case& c : cases) {
        ++n;
        if (!c.starts) {
            EXPECT_FALSE(fs::exists(temp.file("ran" + std::to_string(n)))) << c.what;
        }
    }
    EXPECT_FALSE(fs::exists(linkMarker));
    EXPECT_FALSE(fs::exists(temp.file("ran-other")));
}

TEST(ProgramLauncher, StartsProgramsFromAProcessWhoseOtherThreadsAllocate) {
    // The window's process has threads of its own; a launch must not depend
    // on what they do meanwhile (a fork that allocates could deadlock).
    const carrelo::test::TempFolder temp("carrelo-launcher-busy");
    const fs::path ran = temp.file("ran");
    const fs::path program = temp.file("Carrelo-Busy-Launch.exe");
    std::ofstream(program) << "#!/bin/sh\necho x >> '" << ran.string() << "'\n";
    fs::permissions(program, fs::perms::owner_all);

    std::atomic<bool> stop{false};
    std::vector<std::thread> busy;
    for (int t = 0; t < 4; ++t) {
        busy.emplace_back([&stop, t] {
            std::vector<std::unique_ptr<std::string>> kept;
            for (std::size_t i = 0; !stop; ++i) {
                kept.push_back(std::make_unique<std::string>(64 + (i + static_cast<std::size_t>(t)) % 4000, 'x'));
                if (kept.size() > 256) kept.clear();
            }
        });
    }
    constexpr int kLaunches = 40;
    int started = 0;
    for (int i = 0; i < kLaunches; ++i)
        started += launchProgramFrom(temp.path(), program.filename().string()) ? 1 : 0;
    stop = true;
    for (std::thread& thread : busy) thread.join();
    EXPECT_EQ(started, kLaunches);

    // Each one ran: one line apiece, however long they take.
    auto lines = [&] {
        std::ifstream in(ran);
        int count = 0;
        for (std::string line; std::getline(in, line);) ++count;
        return count;
    };
    for (int i = 0; i < 600 && lines() < kLaunches; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(lines(), kLaunches);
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
