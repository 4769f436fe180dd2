// carrelo-cli: the migration without a window (see cli/runner.h).
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "cli/runner.h"
#include "platform/console_output.h"
#include "platform/process_environment.h"
#include "platform/program_arguments.h"
#include "platform/terminal.h"
#include "transfer/migration.h"

int main(int argc, char** argv) {
    carrelo::forbidCoreDumps();
    carrelo::failWritesToClosedPipes();
    carrelo::ConsoleOutput console;
    const std::vector<std::string> arguments = carrelo::programArguments(argc, argv);
    const int code = carrelo::cli::runCli(arguments, std::cout, std::cerr, carrelo::cli::CliEnvironment::fromSystem());
    if (carrelo::connectionAttemptLeftWaiting()) {
        // The client library's cleanup at exit would wait for the server
        // that never answered; everything the run had to say is said.
        std::cout.flush();
        std::cerr.flush();
        std::_Exit(code);
    }
    return code;
}
