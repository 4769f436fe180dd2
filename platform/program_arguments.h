#pragma once
// The program's command-line arguments as UTF-8 texts.
#include <string>
#include <vector>

namespace carrelo {

// argv[1..argc-1]. On Windows they are read again from the wide command line,
// because argv holds them in the narrow code page, which cannot hold every
// file name; elsewhere they are converted from the system's code page (the
// locale's character set, in which the shell passes them).
std::vector<std::string> programArguments(int argc, char** argv);

}  // namespace carrelo
