#pragma once
// The stream buffer behind ConsoleOutput: gathers UTF-8 and hands it on in
// whole characters, at each line's end, each flush and every few kilobytes.
// Private to platform/.
#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "platform/console_output.h"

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

// One standard stream taken over while it lives: what the program writes to
// it reaches `write` in whole UTF-8 characters, beside the stream's own
// buffer, which the system's half of ConsoleOutput hands the text to.
struct ConsoleOutput::Stream {
    using Write = std::function<void(std::streambuf& original, std::string_view text)>;

    Stream(std::ostream& stream, Write write)
        : stream_(stream),
          original_(stream.rdbuf()),
          buffer_([this, write = std::move(write)](std::string_view text) { write(*original_, text); }) {
        stream_.rdbuf(&buffer_);
    }
    ~Stream() {
        stream_.flush();
        stream_.rdbuf(original_);
    }

    std::ostream& stream_;
    std::streambuf* original_;
    ConsoleTextBuffer buffer_;
};

}  // namespace carrelo
