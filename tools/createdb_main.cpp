// carrelo-createdb: makes an empty target database with the seven tables the
// transfers write. The password comes from CARRELO_TARGET_PASSWORD or the
// settings file, never from the command line.
#include <iostream>
#include <string>
#include <vector>

#include "platform/console_output.h"
#include "platform/process_environment.h"
#include "platform/program_arguments.h"
#include "platform/settings.h"
#include "tools/create_database.h"

namespace {

// Prints the help to standard error and returns 2, the exit status for a bad command line; --help
// also prints it but exits with 0.
int usage() {
    std::cerr << "usage: carrelo-createdb [--embedded | --host HOST] [--charset UTF8|NONE] PATH\n"
                 "  --embedded      create the file with the embedded engine (no server)\n"
                 "  --host HOST     create it through the server on HOST (default: localhost)\n"
                 "  --charset SET   default character set of the database (default: UTF8)\n"
                 "The SYSDBA password is CARRELO_TARGET_PASSWORD when set, else the default\n"
                 "target password of the settings file.\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Runs before any password is read into this process.
    carrelo::forbidCoreDumps();
    carrelo::ConsoleOutput console;
    carrelo::CreateDatabaseOptions options;
    bool embedded = false, hostGiven = false;
    const std::vector<std::string> arguments = carrelo::programArguments(argc, argv);
    // Options are matched in order. --host and --charset take the next argument only when one is
    // left, so a trailing "--host" falls through to the unknown-option branch and ends in usage.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        if (arg == "--embedded") {
            embedded = true;
        } else if (arg == "--host" && i + 1 < arguments.size()) {
            options.target.host = arguments[++i];
            hostGiven = true;
        } else if (arg == "--charset" && i + 1 < arguments.size()) {
            options.characterSet = arguments[++i];
        } else if (arg == "-h" || arg == "--help") {
            usage();
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            std::cerr << "carrelo-createdb: unknown option " << arg << "\n";
            return usage();
        } else if (options.target.database.empty()) {
            options.target.database = arg;
        } else {
            std::cerr << "carrelo-createdb: only one PATH may be given\n";
            return usage();
        }
    }
    // Either a missing path, or --embedded together with --host, is refused.
    if (options.target.database.empty() || (embedded && hostGiven)) return usage();
    if (!carrelo::isTargetCharacterSet(options.characterSet)) {
        std::cerr << "carrelo-createdb: --charset must be UTF8 or NONE, not \"" << options.characterSet << "\"\n";
        return usage();
    }
    // An empty host means the embedded engine, so --embedded only has to clear it.
    if (embedded) options.target.host.clear();

    std::string created;
    try {
        // The environment variable wins; the settings file is loaded only when it is unset. Its
        // failures land in the same catch, exiting with 1.
        const auto password = carrelo::environmentVariable("CARRELO_TARGET_PASSWORD");
        options.target.password = password ? *password : carrelo::Settings::load().defaultTargetPassword;
        created = carrelo::createTargetDatabase(options);
    } catch (const std::exception& error) {
        std::cerr << "carrelo-createdb: " << error.what() << "\n";
        return 1;
    }
    // Shows the path the database was made under, which is absolute for a relative local path.
    std::cout << "Created " << created << " (" << options.characterSet << ")\n";
    return 0;
}
