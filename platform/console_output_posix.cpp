#include "platform/console_output.h"

#include <iostream>
#include <string>

#include "platform/code_page.h"
#include "platform/console_output_text.h"

namespace carrelo {

ConsoleOutput::ConsoleOutput() {
    const std::string codePage = systemCodePage();
    if (isUtf8CodePage(codePage)) return;  // the terminal shows the program's texts as they are
    // Converted into the system's code page and handed to the stream's own buffer.
    auto write = [codePage](std::streambuf& original, std::string_view text) {
        const std::string converted = utf8ToCodePage(text, codePage);
        original.sputn(converted.data(), static_cast<std::streamsize>(converted.size()));
        original.pubsync();
    };
    output_ = std::make_unique<Stream>(std::cout, write);
    error_ = std::make_unique<Stream>(std::cerr, write);
}

ConsoleOutput::~ConsoleOutput() = default;

}  // namespace carrelo
