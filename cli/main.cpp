// carrelo-cli: the migration without a window (see cli/runner.h).
#include <iostream>
#include <string>
#include <vector>

#include "cli/runner.h"
#include "platform/process_environment.h"
#include "platform/program_arguments.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
    carrelo::forbidCoreDumps();
    carrelo::failWritesToClosedPipes();
    carrelo::useUtf8Console();
    const std::vector<std::string> arguments = carrelo::programArguments(argc, argv);
    return carrelo::cli::runCli(arguments, std::cout, std::cerr, carrelo::cli::CliEnvironment::fromSystem());
}
