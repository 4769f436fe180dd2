/*
 * Rebuilds the arguments after the program name as UTF-8 from the wide command line; only when
 * that cannot be split are the narrow argv entries copied unchanged, with no conversion.
 */
#include "platform/program_arguments.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/wide_text_windows.h"

namespace carrelo {

std::vector<std::string> programArguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i) arguments.push_back(windows::utf8FromWide(wide[i]));
        LocalFree(wide);
        return arguments;
    }
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return arguments;
}

}  // namespace carrelo
