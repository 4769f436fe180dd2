#include "platform/program_arguments.h"

#include "platform/code_page.h"

namespace carrelo {

std::vector<std::string> programArguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    // The shell hands them over in the locale's character set.
    const std::string codePage = systemCodePage();
    for (int i = 1; i < argc; ++i) arguments.push_back(codePageToUtf8(argv[i], codePage));
    return arguments;
}

}  // namespace carrelo
