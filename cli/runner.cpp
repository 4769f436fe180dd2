/*
 * Turns carrelo-cli's command line into one Migration run and its outcome into an exit status.
 * runCli parses first, so a usage error returns before settings are loaded or anything is
 * attached. It then warns about the C locale, loads settings, fills RunInputs and
 * MigrationOptions, and runs the Migration with a ConsolePort. ConsolePort is the shared state of
 * the run: it records stop requests, a closed standard output, general errors, the row-error count
 * and the report outcome, and runCli reads all of these afterwards to pick the exit code. Every
 * method that writes a line clears the progress bar first, so the bar and the text never share a
 * line.
 */
#include "cli/runner.h"

#include <cctype>
#include <chrono>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "platform/process_environment.h"
#include "platform/settings.h"
#include "platform/terminal.h"
#include "platform/user_locale.h"
#include "transfer/operator_port.h"

namespace carrelo::cli {

namespace {

// Read through CliEnvironment::environment, so a test can supply its own lookup; when the lookup
// is missing or yields nothing, inputs.password is left as RunInputs made it.
constexpr const char* kPasswordVariable = "CARRELO_TARGET_PASSWORD";

// The operator port of the runner: status lines to standard output as they
// come, row-error boxes to standard error (the run goes on as after OK), and
// on a terminal a one-line progress bar on standard error.
class ConsolePort final : public OperatorPort {
public:
    // progress is true only when the environment says standard error is a terminal; append and
    // check fix the answers given by askYesNo and askToContinue; interrupted may be empty, and
    // then only a closed standard output stops the run.
    ConsolePort(std::ostream& out, std::ostream& err, bool progress, bool append, bool check,
                std::function<bool()> interrupted)
        : out_(out),
          err_(err),
          progress_(progress),
          append_(append),
          check_(check),
          interrupted_(std::move(interrupted)) {}

    // Clearing first keeps the status line from being written over the end of the bar; once
    // standard output is closed, later status lines are dropped.
    void AdicionaStatus(const std::string& line) override {
        clearProgress();
        if (outputClosed_) return;
        out_ << line << '\n' << std::flush;
        // Nobody reads standard output any more (`| head`): the run stops as
        // on a stop request, and what is left to say goes to standard error.
        if (!out_) outputClosed_ = true;
    }

    // Only stores the numbers: drawing happens in rowDone, so a new maximum with no row done draws
    // nothing.
    void progressChanged(int maximum, int position) override {
        maximum_ = maximum;
        position_ = position;
    }

    // The count feeds runCli, where any row error turns a complete run into kRowsFailed.
    void showRowError(const std::string& text, const std::string& caption) override {
        clearProgress();
        ++rowErrors_;
        err_ << caption << '\n' << text << '\n' << std::flush;
    }

    // A console has no message queue to pump between rows.
    void processPendingMessages() override {}

    // A general error keeps a later stop from being reported as an interruption: runCli returns
    // kInterrupted only when stopped without one.
    void showGeneralError(const std::string& message) override {
        clearProgress();
        generalError_ = true;
        err_ << message << '\n' << std::flush;
    }

    // The only question is whether to go on into a target that holds
    // records: --append answers it. A check goes on either way and tells
    // what a real run would answer.
    bool askYesNo(const std::string& text, const std::string& caption) override {
        // With --append the question is answered yes silently, so nothing is printed.
        if (append_) return true;
        clearProgress();
        err_ << caption << '\n' << text << '\n';
        // Either way the answer is no; only the explanation differs between a check and a real
        // run.
        if (check_) {
            err_ << "Não: a real run would stop here and write nothing; give it --append to transfer into the "
                    "target anyway. The check goes on as with --append.\n";
        } else {
            err_ << "Não: nothing was written. Give --append to transfer into it anyway.\n";
        }
        err_ << std::flush;
        return false;
    }

    // The runner continues a run only when told to: --resume, with which
    // this is not asked. Without it the records-held question follows, which
    // --append answers as for any records.
    bool askToContinue(const std::string& text, const std::string& caption) override {
        clearProgress();
        err_ << caption << '\n' << text << '\n';
        if (append_) {
            err_ << "Não: --append transfers into it as a new run, writing again what that run wrote; give --resume "
                    "instead to continue it where it stopped.\n";
        } else {
            err_ << "Não: give --resume to continue that run where it stopped.\n";
        }
        err_ << std::flush;
        // Always no: continuing an unfinished run is reached only through --resume, never through
        // this question.
        return false;
    }

    bool stopRequested() override {
        // stopped_ latches: once set it stays true even if the interrupt check later returns
        // false, so every later caller sees the same stop.
        if (!stopped_ && ((interrupted_ && interrupted_()) || outputClosed_)) stopped_ = true;
        return stopped_;
    }

    void tableStarted(const std::string& table) override {
        table_ = table;
        tableStart_ = Clock::now();
        // Resetting to the clock's epoch makes the first row of each table draw at once, whatever
        // the last table drew.
        lastDrawn_ = {};
    }

    void rowDone() override {
        if (!progress_) return;
        const auto now = Clock::now();
        // A few redraws a second are enough for the eye and cost nothing.
        if (now - lastDrawn_ < std::chrono::milliseconds(100) && position_ < maximum_) return;
        lastDrawn_ = now;
        drawProgress(now);
    }

    // The runner's start names the target: what it runs on, and through what.
    void targetAttached(const std::string& server, const std::string& host,
                        const std::string& clientLibrary) override {
        clearProgress();
        // An empty host reads as the embedded engine, the same empty host parseCommandLine leaves
        // for --embedded.
        out_ << "Target: " << server << (host.empty() ? ", embedded engine" : ", server on " + host)
             << (clientLibrary.empty() ? "" : ", client " + clientLibrary) << '\n'
             << std::flush;
    }

    void rowsGoOneByOne(const std::string& table, const std::string& reason) override {
        clearProgress();
        err_ << "carrelo-cli: the Firebird server did not prepare a block of many rows of the table " << table
             << ", so they go one by one, to the same outcome but slower (" << reason << ")\n"
             << std::flush;
    }

    // Only recorded here; tellReport prints it after the summary.
    void reportWritten(const std::string& htmlPath) override { reportPath_ = htmlPath; }

    void reportFailed(const std::string& path, const std::string& reason) override {
        // The message is built now and printed later by tellReport; with an empty path the " to
        // PATH" part is left out.
        reportProblem_ = "the run report could not be written" + (path.empty() ? "" : " to " + path) + ": " + reason +
                         "; the migration went on without it";
    }

    // Called once the migration is over, so the summary starts on a clean line.
    void finish() { clearProgress(); }

    // Standard output, or standard error once nobody reads standard output.
    std::ostream& output() { return outputClosed_ ? err_ : out_; }

    // After the summary: where the report is, or the one warning that there is none.
    void tellReport() {
        // The path goes to output(), so it follows the summary to standard error when standard
        // output was closed.
        if (!reportPath_.empty()) output() << "Report: " << reportPath_ << '\n' << std::flush;
        if (!reportProblem_.empty()) err_ << "carrelo-cli: " << reportProblem_ << '\n' << std::flush;
    }

    bool generalError() const { return generalError_; }
    bool stopped() const { return stopped_; }
    bool outputClosed() const { return outputClosed_; }
    // Set by runCli when standard output fails after the last status line, so later output moves
    // to standard error.
    void outputWasClosed() { outputClosed_ = true; }
    int rowErrors() const { return rowErrors_; }

private:
    using Clock = std::chrono::steady_clock;

    // The rate is rows so far over seconds since tableStarted, with zero when no time has passed:
    // 1500 rows after 3 seconds shows "1500/… rows, 500 rows/s".
    void drawProgress(Clock::time_point now) {
        const double seconds = std::chrono::duration<double>(now - tableStart_).count();
        const double rate = seconds > 0 ? position_ / seconds : 0;
        std::ostringstream line;
        line << table_ << ' ' << position_ << '/' << maximum_ << " rows, " << std::fixed << std::setprecision(0)
             << rate << " rows/s";
        std::string text = line.str();
        const std::size_t length = text.size();
        // Padding with spaces up to the previous line's length wipes its leftover characters, e.g.
        // a 40-character line followed by a 38-character one gets two spaces.
        if (text.size() < drawnLength_) text.append(drawnLength_ - text.size(), ' ');
        err_ << '\r' << text << std::flush;
        // The unpadded length is kept, since the padding is spaces already and needs no clearing.
        drawnLength_ = length;
    }

    void clearProgress() {
        if (drawnLength_ == 0) return;
        // Return, spaces, return: the bar is blanked and the cursor left in the first column for
        // the next line.
        err_ << '\r' << std::string(drawnLength_, ' ') << '\r' << std::flush;
        drawnLength_ = 0;
    }

    std::ostream& out_;
    std::ostream& err_;
    bool progress_;
    bool append_;
    bool check_;
    std::function<bool()> interrupted_;
    std::string table_;
    int maximum_ = 0, position_ = 0;
    Clock::time_point tableStart_{}, lastDrawn_{};
    std::size_t drawnLength_ = 0;
    bool generalError_ = false, stopped_ = false, outputClosed_ = false;
    int rowErrors_ = 0;
    std::string reportPath_, reportProblem_;
};

// rowsPerCommitIn decides what counts as a valid number; anything it rejects becomes a usage error
// that names the option.
int parseCount(const std::string& option, const std::string& value) {
    if (const auto rows = rowsPerCommitIn(value)) return *rows;
    throw std::invalid_argument(option + " needs a whole number of rows from 1 up, not \"" + value + "\"");
}

// Compares a lower-cased copy, so "REPORT.HTM" and "x.Html" both pass.
bool endsWithHtml(std::string path) {
    for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return path.ends_with(".html") || path.ends_with(".htm");
}

}  // namespace

std::string usageText() {
    return "Usage: carrelo-cli [--embedded | --host HOST] [--commit-every N | --single-transaction | --check]\n"
           "                   [--append | --resume] [--report PATH.html | --no-report] SOURCE.mdb TARGET.fdb\n"
           "\n"
           "Migrates the old workshop database SOURCE.mdb (Access) into the new\n"
           "database TARGET.fdb (Firebird), table by table, as the window does.\n"
           "\n"
           "  --host HOST        attach to the Firebird server on HOST (default: localhost)\n"
           "  --embedded         open TARGET.fdb with the embedded engine, without a server\n"
           "  --commit-every N   commit every N rows instead of after every row; always at the\n"
           "                     end of a table, before an error is shown and before stopping\n"
           "                     (default: commit_every under [transfer] in the settings file, 1)\n"
           "  --single-transaction\n"
           "                     the whole run is one transaction, committed at its end; a run\n"
           "                     that ends early (error, lost connection, Ctrl+C) keeps nothing\n"
           "  --check            rehearse the whole run and keep nothing: every row goes to the\n"
           "                     target as in a real run, in one transaction that is never\n"
           "                     committed and is rolled back at the end, whatever ends it; the\n"
           "                     report lists every row the real run would refuse or skip\n"
           "  --append           transfer into a target that already holds records (duplicating\n"
           "                     them); without it such a target is refused\n"
           "                     (the records of a run that did not finish are continued\n"
           "                     with --resume, not duplicated)\n"
           "  --resume           continue a run into TARGET.fdb that did not finish (stopped,\n"
           "                     killed, power lost, server lost): every row it did not commit\n"
           "                     is written, none twice, as if it had never stopped; SOURCE.mdb\n"
           "                     must be the very file it read\n"
           "  --report PATH.html write the run report (every row not written, and why) to\n"
           "                     PATH.html and PATH.csv instead of the documents folder\n"
           "  --no-report        write no run report\n"
           "  -h, --help         show this text\n"
           "\n"
           "The target password (user SYSDBA) is taken from the environment variable\n"
           "CARRELO_TARGET_PASSWORD, else from the settings file; the source password from\n"
           "the settings file. Passwords are never accepted on the command line.\n"
           "\n"
           "Status lines go to standard output; failed rows and errors to standard error.\n"
           "Ctrl+C, SIGTERM and SIGHUP stop the run after the row in hand (with batches,\n"
           "after the batch in hand), with what was written committed. The summary's\n"
           "\"written\" counts committed rows only.\n"
           "\n"
           "Exit status: 0 complete; 1 the run ended early (or was refused); 2 usage error;\n"
           "3 complete, but some rows failed; 4 --single-transaction run ended early, nothing\n"
           "kept; 130 stopped by Ctrl+C, SIGTERM or SIGHUP. A check exits as the real run would:\n"
           "0 or 3 by its rows, 1 when the target holds records and --append is not given.\n";
}

// Arguments not starting with '-', a lone "-", an empty argument and everything after "--" are
// positional; "--name=value" splits only for options that start with "--". Help returns before any
// conflict check, so "-h" with bad options still shows the help.
CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    std::vector<std::string> positional;
    bool hostGiven = false, embedded = false, optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (optionsEnded || a.empty() || a[0] != '-' || a == "-") {
            positional.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = a, value;
        bool hasValue = false;
        if (auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            hasValue = true;
        }
        auto takeValue = [&] {
            if (hasValue) return value;
            // A value-taking option as the last argument, without "=value", is a usage error.
            if (i + 1 >= arguments.size()) throw std::invalid_argument(name + " needs a value");
            // The next argument is taken as the value even when it starts with '-': "--host
            // --embedded" makes the host "--embedded".
            return arguments[++i];
        };
        if (name == "-h" || name == "--help") {
            line.help = true;
        } else if (name == "--embedded") {
            if (hasValue) throw std::invalid_argument("--embedded takes no value");
            embedded = true;
        } else if (name == "--host") {
            line.host = takeValue();
            if (line.host.empty()) throw std::invalid_argument("--host needs a host name");
            hostGiven = true;
        } else if (name == "--commit-every") {
            line.commitEvery = parseCount(name, takeValue());
            line.commitEveryGiven = true;
        } else if (name == "--report") {
            line.report = takeValue();
            if (!endsWithHtml(line.report)) throw std::invalid_argument("--report needs a file name ending in .html");
        } else if (name == "--no-report") {
            if (hasValue) throw std::invalid_argument("--no-report takes no value");
            line.noReport = true;
        } else if (name == "--single-transaction" || name == "--append" || name == "--check") {
            // Each of these three flags takes no value; the next line picks the field to set by
            // reference, so one branch serves all three.
            if (hasValue) throw std::invalid_argument(name + " takes no value");
            (name == "--append" ? line.append : name == "--check" ? line.check : line.singleTransaction) = true;
        } else if (name == "--resume") {
            if (hasValue) throw std::invalid_argument("--resume takes no value");
            line.resume = true;
        } else if (name.find("password") != std::string::npos || name == "-p") {
            // Never echo what followed: it may be the password itself.
            throw std::invalid_argument(
                "passwords are not accepted on the command line; set CARRELO_TARGET_PASSWORD or the settings file");
        } else {
            throw std::invalid_argument("unknown option " + name);
        }
    }
    // Help wins over every conflict and over missing file names.
    if (line.help) return line;
    if (embedded && hostGiven) throw std::invalid_argument("--embedded and --host exclude each other");
    if (line.noReport && !line.report.empty()) throw std::invalid_argument("--report and --no-report exclude each other");
    // An empty host is how --embedded reaches RunInputs; a --host given with it was already
    // refused above.
    if (embedded) line.host.clear();
    if (line.resume && (line.append || line.singleTransaction)) {
        // A continued run asks nothing, and keeps what it commits as it goes.
        throw std::invalid_argument(std::string("--resume and ") + (line.append ? "--append" : "--single-transaction") +
                                    " exclude each other");
    }
    // --commit-every without --single-transaction is fine here; with it, the two choices of commit
    // interval would conflict.
    if (line.commitEveryGiven && line.singleTransaction) {
        throw std::invalid_argument("--commit-every and --single-transaction exclude each other");
    }
    // Every way of committing writes the same rows: a check has no commit to choose.
    if (line.check && (line.commitEveryGiven || line.singleTransaction)) {
        throw std::invalid_argument(std::string("--check is one transaction that is never committed: ") +
                                    (line.commitEveryGiven ? "--commit-every" : "--single-transaction") +
                                    " does not apply to it");
    }
    // A check keeps nothing, so it has nothing to continue: it rehearses the
    // whole run and says what a --resume would do.
    if (line.check && line.resume) {
        throw std::invalid_argument("--check continues no run: it rehearses the whole run and keeps nothing; "
                                    "--resume does not apply to it");
    }
    // Exactly two names, in order: source first, target second.
    if (positional.size() != 2) {
        throw std::invalid_argument("expected the source .mdb file and the target .fdb database");
    }
    // Catches empty arguments such as "" that were taken as positional.
    if (positional[0].empty() || positional[1].empty()) {
        throw std::invalid_argument("the source .mdb file and the target .fdb database need a name each");
    }
    line.source = positional[0];
    line.target = positional[1];
    return line;
}

// Fixed columns: table name left in 16, counts right in 9, seconds right in 10 with two decimals;
// the total row comes from totalOf, and "not committed" appears only when that total is above
// zero.
std::string summaryTable(const std::vector<TableSummary>& summary) {
    std::ostringstream s;
    auto row = [&](const std::string& table, const std::string& read, const std::string& written,
                   const std::string& failed, const std::string& skipped, const std::string& seconds) {
        s << std::left << std::setw(16) << table << std::right << std::setw(9) << read << std::setw(9) << written
          << std::setw(9) << failed << std::setw(9) << skipped << std::setw(10) << seconds << '\n';
    };
    auto fixed = [](double seconds) {
        std::ostringstream f;
        f << std::fixed << std::setprecision(2) << seconds;
        return f.str();
    };
    row("table", "read", "written", "failed", "skipped", "seconds");
    for (const TableSummary& t : summary) {
        row(t.table, std::to_string(t.read), std::to_string(t.written), std::to_string(t.failed),
            std::to_string(t.skipped), fixed(t.seconds));
    }
    const TableSummary total = totalOf(summary, "total");
    row(total.table, std::to_string(total.read), std::to_string(total.written), std::to_string(total.failed),
        std::to_string(total.skipped), fixed(total.seconds));
    if (total.notCommitted > 0) s << "not committed: " << total.notCommitted << '\n';
    // Written, but not as the source meant them: each is listed in the report.
    for (const TableSummary& t : summary) {
        if (t.withoutOrder == 0 && t.withoutProduct == 0) continue;
        s << t.table << ": " << t.withoutOrder << " gravadas sem ordem de serviço, " << t.withoutProduct
          << " sem produto\n";
    }
    return s.str();
}

int runCli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
           const CliEnvironment& environment) {
    CommandLine line;
    try {
        // Only invalid_argument is a usage error; any other exception leaves runCli.
        line = parseCommandLine(arguments);
    } catch (const std::invalid_argument& e) {
        err << "carrelo-cli: " << e.what() << "\n\n" << usageText() << std::flush;
        return kUsageError;
    }
    if (line.help) {
        out << usageText() << std::flush;
        return kComplete;
    }

    // A warning only: the run goes on with the separators the C locale gives.
    if (environment.regional.cLocale) {
        // Nobody migrates under settings that no Brazilian user ever had
        // without being told so.
        err << "carrelo-cli: no regional settings are in force (the C/POSIX locale): the decimal separator is \""
            << environment.regional.decimalSeparator << "\" and the thousands separator \""
            << environment.regional.thousandsSeparator
            << "\", so an amount such as \"78,71\" fails its row; set LC_ALL to the user's locale (pt_BR.UTF-8)\n"
            << std::flush;
    }

    Settings settings;
    try {
        // The injected loader is used when present, else the settings file; a failure ends the run
        // with kRunError before anything is attached.
        settings = environment.loadSettings ? environment.loadSettings() : Settings::load();
    } catch (const std::exception& e) {
        err << e.what() << '\n' << std::flush;
        return kRunError;
    }

    RunInputs inputs;
    inputs.accessPath = line.source;
    inputs.firebirdPath = line.target;
    inputs.host = line.host;
    if (environment.environment) {
        if (auto password = environment.environment(kPasswordVariable)) inputs.password = *password;
    }

    MigrationOptions options = environment.options;
    // The command line's choice, else the settings file's.
    options.commitEvery = line.commitEveryGiven || line.singleTransaction ? line.commitEvery : settings.commitEvery;
    options.writeReport = !line.noReport;
    if (!line.report.empty()) options.reportPath = line.report;
    options.singleTransaction = line.singleTransaction;
    options.resume = line.resume;
    options.check = line.check;
    // The port outlives the Migration below, so its counts and flags can still be read once the
    // migration is gone.
    ConsolePort port(out, err, environment.progressOnTerminal, line.append, line.check, environment.interrupted);
    bool complete = false, rolledBack = false, realRunRefused = false;
    std::string unfinishedRun;
    std::vector<TableSummary> summary;
    {
        Migration migration(port, settings, environment.regional, options);
        complete = migration.start(inputs);
        summary = migration.summary();
        rolledBack = migration.rolledBack();
        realRunRefused = migration.realRunRefused();
        unfinishedRun = migration.unfinishedRun();
    }
    port.finish();
    // What is left to say goes to standard error from here on: first why.
    if (port.outputClosed()) err << "Standard output was closed: stopped as on Ctrl+C.\n";
    std::string table = summaryTable(summary);
    if (line.check) table += "Check: nothing was written; \"written\" counts the rows a real run would write.\n";
    // output() chooses standard error when standard output was found closed during the run.
    port.output() << '\n' << table << std::flush;
    if (!out && !port.outputClosed()) {
        // Closed after the last status line: the summary is not lost.
        port.outputWasClosed();
        err << '\n' << table << std::flush;
    }
    // Runs after the summary, whichever stream it went to.
    port.tellReport();

    // A check's codes, in order: stopped without a general error gives kInterrupted, an incomplete
    // run kRunError, a target a real run would refuse kRunError, and otherwise row errors decide
    // between kRowsFailed and kComplete.
    if (line.check) {
        if (port.stopped() && !port.generalError()) {
            err << "Stopped; nothing was written (a check keeps nothing).\n" << std::flush;
            return kInterrupted;
        }
        if (!complete) return kRunError;
        if (realRunRefused) {
            // Records an unfinished run left are continued, not appended to.
            err << "A real run would be refused: the target holds records"
                << (unfinishedRun.empty() ? " (give it --append to transfer into it anyway).\n" : ".\n");
        }
        if (!unfinishedRun.empty()) err << unfinishedRun << '\n';
        err << std::flush;
        // Printed first, then returned, so the refusal is explained even when no row failed.
        if (realRunRefused) return kRunError;
        return port.rowErrors() > 0 ? kRowsFailed : kComplete;
    }

    // Checked before the stop, so a --single-transaction run ended by Ctrl+C returns kRolledBack
    // and not kInterrupted.
    if (rolledBack) {
        err << "Nothing was kept: the run was one transaction and it was rolled back.\n" << std::flush;
        return kRolledBack;
    }
    // A general error during a stop falls through to the incomplete-run code below.
    if (port.stopped() && !port.generalError()) {
        err << "Stopped; every row written so far is committed. carrelo-cli --resume continues the run.\n"
            << std::flush;
        return kInterrupted;
    }
    if (!complete) return kRunError;
    // A continued run's summary holds the rows its interrupted part failed too.
    return port.rowErrors() > 0 || totalOf(summary, "total").failed > 0 ? kRowsFailed : kComplete;
}

// The interrupt handler is installed here, when the environment is built, before runCli parses
// anything; progress is drawn only when standard error is a terminal.
CliEnvironment CliEnvironment::fromSystem() {
    CliEnvironment e;
    e.environment = environmentVariable;
    e.loadSettings = [] { return Settings::load(); };
    e.regional = userRegionalSettings();
    e.progressOnTerminal = isTerminal(StandardStream::Error);
    catchInterrupt();
    e.interrupted = [] { return interruptRequested(); };
    return e;
}

}  // namespace carrelo::cli
