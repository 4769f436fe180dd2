#pragma once
// A fresh folder under the system's temporary folder, removed with everything
// in it when the test is done.
#include <filesystem>
#include <string>

namespace carrelo::test {

class TempFolder {
  public:
    // `stem` starts the folder's name, so that a folder left behind by a
    // crashed test says which tests made it.
    explicit TempFolder(const std::string& stem = "carrelo-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path file(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

}  // namespace carrelo::test
