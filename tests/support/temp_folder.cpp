#include "tests/support/temp_folder.h"

#include <atomic>
#include <chrono>
#include <random>
#include <system_error>

namespace carrelo::test {

TempFolder::TempFolder(const std::string& stem) {
    // Test programs of several build trees run side by side: the random part
    // keeps them apart, the counter keeps the folders of one process apart.
    static const unsigned process = std::random_device{}();
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = std::filesystem::temp_directory_path() /
            (stem + "-" + std::to_string(process) + "-" + std::to_string(stamp) + "-" +
             std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace carrelo::test
