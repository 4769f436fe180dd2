#pragma once
// What the programs without a window write on standard output and standard
// error: the program's UTF-8 texts, shown in the console's or terminal's
// character set.
#include <memory>

namespace carrelo {

// While it lives, std::cout and std::cerr take UTF-8 and write it as the
// console shows it: on Windows a console gets the text through the wide
// console call, whatever its code page (a file or a pipe gets UTF-8); on
// other systems the text is converted into the system's code page, the
// terminal's (platform/code_page.h), and goes unchanged where that is UTF-8.
// A character the code page lacks becomes "?".
class ConsoleOutput {
  public:
    ConsoleOutput();
    ~ConsoleOutput();
    ConsoleOutput(const ConsoleOutput&) = delete;
    ConsoleOutput& operator=(const ConsoleOutput&) = delete;

    struct Stream;

  private:
    std::unique_ptr<Stream> output_, error_;
};

}  // namespace carrelo
