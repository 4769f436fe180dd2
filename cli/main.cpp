// carrelo-cli: the migration without a window (see cli/runner.h).
#include <iostream>
#include <string>
#include <vector>

#include "cli/runner.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return carrelo::cli::runCli(arguments, std::cout, std::cerr, carrelo::cli::CliEnvironment::fromSystem());
}
