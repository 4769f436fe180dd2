#include "platform/console_output.h"

#include <windows.h>

#include <algorithm>
#include <iostream>
#include <string>

#include "platform/console_output_text.h"
#include "platform/wide_text_windows.h"

namespace carrelo {

namespace {

// The handle when it is a console, else null (a file or a pipe takes the bytes).
HANDLE consoleOf(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return nullptr;
    return handle;
}

// A console's text goes through the wide console call, which shows every
// character whatever the console's code page.
ConsoleOutput::Stream::Write toConsole(HANDLE console) {
    return [console](std::streambuf& original, std::string_view text) {
        original.pubsync();
        const std::wstring wide = windows::wideFromUtf8(text);
        DWORD written = 0;
        for (std::size_t at = 0; at < wide.size(); at += written) {
            const auto chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 8192));
            if (!WriteConsoleW(console, wide.data() + at, chunk, &written, nullptr) || written == 0) break;
        }
    };
}

}  // namespace

ConsoleOutput::ConsoleOutput() {
    if (HANDLE console = consoleOf(STD_OUTPUT_HANDLE)) output_ = std::make_unique<Stream>(std::cout, toConsole(console));
    if (HANDLE console = consoleOf(STD_ERROR_HANDLE)) error_ = std::make_unique<Stream>(std::cerr, toConsole(console));
}

ConsoleOutput::~ConsoleOutput() = default;

}  // namespace carrelo
