#include "platform/shared_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

using carrelo::SharedLibrary;

TEST(SharedLibrary, ErrorListsEveryNameTried) {
    try {
        SharedLibrary::loadFirst({"libnothing-a.so", "libnothing-b.so.2"}, "Firebird client library");
        FAIL() << "loaded a library that does not exist";
    } catch (const std::runtime_error& e) {
        std::string message = e.what();
        EXPECT_NE(message.find("Firebird client library"), std::string::npos) << message;
        EXPECT_NE(message.find("libnothing-a.so"), std::string::npos) << message;
        EXPECT_NE(message.find("libnothing-b.so.2"), std::string::npos) << message;
    }
}

TEST(SharedLibrary, TakesTheFirstThatLoadsAndResolvesEntryPoints) {
    SharedLibrary library = SharedLibrary::loadFirst({"libnothing.so", "libm.so.6"}, "maths library");
    // Named by the file the system's search found.
    EXPECT_TRUE(library.name().starts_with("/")) << library.name();
    EXPECT_TRUE(library.name().ends_with("/libm.so.6")) << library.name();
    EXPECT_NE(library.symbol("cos"), nullptr);
    EXPECT_EQ(library.findSymbol("no_such_entry_point"), nullptr);
    EXPECT_THROW(library.symbol("no_such_entry_point"), std::runtime_error);
}

// The folders given are tried in order, every name in one folder before the
// next, and the system's own search last; a name is never looked for in the
// current folder unless the system's search says so.
TEST(SharedLibrary, FoldersGivenComeFirstInOrderThenTheSystemsSearch) {
    namespace fs = std::filesystem;
    const carrelo::test::TempFolder first("carrelo-libs"), second("carrelo-libs"), empty("carrelo-libs");
    // A copy of a library the system has, under a name it does not know.
    SharedLibrary libm = SharedLibrary::loadFirst({"libm.so.6"}, "maths library");
    fs::copy_file(libm.name(), first.file("libcarrelo-probe.so"));
    fs::copy_file(libm.name(), second.file("libcarrelo-probe.so"));
    fs::copy_file(libm.name(), second.file("libcarrelo-other.so"));
    const fs::path current = fs::current_path();
    fs::current_path(second.path());

    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::vector<fs::path> folders;
        std::string expected;  // the file loaded; empty: none
    };
    const std::vector<Case> cases = {
        {"not in any folder given nor on the system's path: the current folder is not searched",
         {"libcarrelo-probe.so"}, {}, ""},
        {"the first folder that has it", {"libcarrelo-probe.so"}, {empty.path(), first.path(), second.path()},
         first.file("libcarrelo-probe.so").string()},
        {"every name in a folder before the next folder", {"libcarrelo-other.so", "libcarrelo-probe.so"},
         {first.path(), second.path()}, first.file("libcarrelo-probe.so").string()},
        {"none in the folders: the system's search", {"libcarrelo-probe.so", "libm.so.6"}, {empty.path()},
         libm.name()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            SharedLibrary library = SharedLibrary::loadFirst(c.names, "probe library", c.folders);
            EXPECT_EQ(library.name(), c.expected);
            EXPECT_NE(library.symbol("cos"), nullptr);
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(c.expected, "") << e.what();
            // The error names the places looked in.
            EXPECT_NE(std::string(e.what()).find("the system's library path"), std::string::npos) << e.what();
        }
    }
    fs::current_path(current);
}
