// carrelo-cli: the migration without a window (see cli/runner.h).
#include <iostream>
#include <string>
#include <vector>

#include "cli/runner.h"
#include "platform/console_output.h"
#include "platform/program_arguments.h"

int main(int argc, char** argv) {
    carrelo::ConsoleOutput console;
    const std::vector<std::string> arguments = carrelo::programArguments(argc, argv);
    return carrelo::cli::runCli(arguments, std::cout, std::cerr, carrelo::cli::CliEnvironment::fromSystem());
}
