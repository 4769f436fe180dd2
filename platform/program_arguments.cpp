/*
 * Returns the arguments after the program name as UTF-8. On Windows they are split again from the
 * wide command line, falling back to the narrow argv unchanged; elsewhere each argv entry is
 * converted from the system code page.
 */
#include "platform/program_arguments.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include "platform/wide_text_windows.h"
#else
#include "platform/code_page.h"
#endif

namespace carrelo {

std::vector<std::string> programArguments(int argc, char** argv) {
    std::vector<std::string> arguments;
#ifdef _WIN32
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        // Entry 0 is the program itself, as in argv[0].
        for (int i = 1; i < count; ++i) arguments.push_back(windows::utf8FromWide(wide[i]));
        LocalFree(wide);
        return arguments;
    }
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
#else
    // The shell hands them over in the locale's character set.
    const std::string codePage = systemCodePage();
    for (int i = 1; i < argc; ++i) arguments.push_back(codePageToUtf8(argv[i], codePage));
#endif
    return arguments;
}

}  // namespace carrelo
