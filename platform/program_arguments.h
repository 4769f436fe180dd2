#pragma once
// The program's command-line arguments as UTF-8 texts.
#include <string>
#include <vector>

namespace carrelo {

// argv[1..argc-1]. On Windows they are read again from the wide command line,
// because argv holds them in the narrow code page, which cannot hold every
// file name.
std::vector<std::string> programArguments(int argc, char** argv);

}  // namespace carrelo
