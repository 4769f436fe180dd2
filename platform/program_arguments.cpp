#include "platform/program_arguments.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include "platform/wide_text_windows.h"
#endif

namespace carrelo {

std::vector<std::string> programArguments(int argc, char** argv) {
#ifdef _WIN32
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        std::vector<std::string> arguments;
        for (int i = 1; i < count; ++i) arguments.push_back(windows::utf8FromWide(wide[i]));
        LocalFree(wide);
        return arguments;
    }
#endif
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

}  // namespace carrelo
