#include "platform/utf8_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/program_launcher.h"

namespace fs = std::filesystem;
using namespace carrelo;

// Names with accents and blanks go to the file system as written and come
// back unchanged; a narrow path on Windows would name another file.
TEST(Utf8Path, AccentedNamesWithBlanksReachTheFileSystem) {
    const fs::path folder = fs::temp_directory_path() / pathFromUtf8("carrelo Jo\xC3\xA3o S\xC3\xA3o Paulo");
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string names[] = {
        "Cl\xC3\xADnica da Concei\xC3\xA7\xC3\xA3o.mdb",  // Latin-1 letters
        "Oficina \xE2\x82\xAC \xCE\xA9.mdb",               // euro and omega: outside Latin-1
    };
    for (const std::string& name : names) {
        const std::string utf8 = utf8FromPath(folder) + "/" + name;
        std::ofstream(pathFromUtf8(utf8)) << "x";
        EXPECT_TRUE(fileExists(utf8)) << utf8;
        bool listed = false;
        for (const auto& entry : fs::directory_iterator(folder)) listed |= utf8FromPath(entry.path().filename()) == name;
        EXPECT_TRUE(listed) << name;
        EXPECT_FALSE(fileExists(utf8 + ".other")) << utf8;
    }
    EXPECT_FALSE(fileExists(utf8FromPath(folder)));  // a folder is not a file
    fs::remove_all(folder);
}
