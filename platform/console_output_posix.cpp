#include "platform/console_output.h"

#include <iostream>
#include <string>

#include "platform/code_page.h"
#include "platform/console_output_text.h"

namespace carrelo {

// One standard stream, converted into the system's code page and handed to
// the stream's own buffer.
struct ConsoleOutput::Stream {
    Stream(std::ostream& stream, const std::string& codePage)
        : stream_(stream),
          original_(stream.rdbuf()),
          buffer_([this, codePage](std::string_view text) {
              const std::string converted = utf8ToCodePage(text, codePage);
              original_->sputn(converted.data(), static_cast<std::streamsize>(converted.size()));
              original_->pubsync();
          }) {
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

ConsoleOutput::ConsoleOutput() {
    const std::string codePage = systemCodePage();
    if (isUtf8CodePage(codePage)) return;  // the terminal shows the program's texts as they are
    output_ = std::make_unique<Stream>(std::cout, codePage);
    error_ = std::make_unique<Stream>(std::cerr, codePage);
}

ConsoleOutput::~ConsoleOutput() = default;

}  // namespace carrelo
