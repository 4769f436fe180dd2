#pragma once
// The stream buffer behind ConsoleOutput: gathers UTF-8 and hands it on in
// whole characters, at each line's end, each flush and every few kilobytes.
// Private to platform/.
#include <functional>
#include <streambuf>
#include <string>
#include <string_view>

namespace carrelo {

class ConsoleTextBuffer : public std::streambuf {
  public:
    // `write` receives complete UTF-8 characters only.
    explicit ConsoleTextBuffer(std::function<void(std::string_view)> write) : write_(std::move(write)) {}
    ~ConsoleTextBuffer() override { handOn(true); }

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

  private:
    void handOn(bool everything);

    std::function<void(std::string_view)> write_;
    std::string pending_;
};

}  // namespace carrelo
