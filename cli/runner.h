#pragma once
// carrelo-cli: the migration without a window. main() only gathers what the
// system gives (streams, environment, terminal, Ctrl+C) into a CliEnvironment;
// everything else is here, so tests run it in-process with captured streams.
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "common/regional_settings.h"
#include "platform/settings.h"
#include "transfer/migration.h"

namespace carrelo::cli {

// Exit codes.
enum ExitCode : int {
    kComplete = 0,        // every table migrated, no row failed
    kRunError = 1,        // the run ended early: an error, a lost connection, a failed service order,
                          // a target that already holds records, or one that another run is writing
    kUsageError = 2,      // the command line was wrong; nothing was touched
    kRowsFailed = 3,      // every table migrated, but some rows failed (see standard error)
    kRolledBack = 4,      // --single-transaction: the run ended early and nothing of it was kept
    kInterrupted = 130,   // stopped by Ctrl+C, SIGTERM or SIGHUP after committing what was written
};

struct CliEnvironment {
    // Reads an environment variable (CARRELO_TARGET_PASSWORD).
    std::function<std::optional<std::string>(const std::string&)> environment;
    // The two password settings; called only once the command line is valid.
    std::function<Settings()> loadSettings;
    RegionalSettings regional = RegionalSettings::brazilian();
    // Whether standard error is a terminal: the progress line goes there then.
    bool progressOnTerminal = false;
    // Polled at row boundaries.
    std::function<bool()> interrupted;
    // Passed on to the migration (library names, a fixed clock in tests).
    MigrationOptions options;

    // The real process's environment, settings file, locale and terminal.
    static CliEnvironment fromSystem();
};

struct CommandLine {
    std::string host = "localhost";  // "" = embedded
    int commitEvery = 1;
    bool commitEveryGiven = false;  // else the settings file's commit_every
    bool singleTransaction = false;
    bool append = false;  // go on into a target that already holds records
    bool resume = false;  // continue the run into the target that did not finish
    bool check = false;   // rehearse the whole run, keep nothing
    std::string source, target;
    std::string report;     // --report: the page's path; empty: the documents folder
    bool noReport = false;  // --no-report
    bool help = false;
};

// Throws std::invalid_argument with the message to show on a usage error.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

std::string usageText();

// The summary table: per table rows read, written (committed), failed,
// skipped, seconds; then a line "not committed: N" when rows were written
// after the last successful commit of a run that ended early.
std::string summaryTable(const std::vector<TableSummary>& summary);

int runCli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
           const CliEnvironment& environment);

}  // namespace carrelo::cli
