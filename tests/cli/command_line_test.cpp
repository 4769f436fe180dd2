// The runner's command line and its summary table, in-process.
#include <gtest/gtest.h>

#include <algorithm>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/runner.h"

namespace carrelo::cli {
namespace {

// One expected outcome of a good command line; the members after commitEvery have defaults, so a
// case lists them only up to the last one it sets, in this order: report, noReport,
// singleTransaction, append, resume, check.
struct GoodLine {
    std::vector<std::string> arguments;
    std::string host;
    int commitEvery;
    std::string report = {};
    bool noReport = false;
    bool singleTransaction = false, append = false, resume = false, check = false;
};

TEST(CommandLine, AcceptsTheDocumentedForms) {
    const GoodLine cases[] = {
        {{"a.mdb", "b.fdb"}, "localhost", 1},
        {{"--embedded", "a.mdb", "b.fdb"}, "", 1},
        {{"a.mdb", "--host", "server", "b.fdb"}, "server", 1},
        {{"--host=10.0.0.2", "a.mdb", "b.fdb"}, "10.0.0.2", 1},
        {{"--commit-every", "1000", "a.mdb", "b.fdb"}, "localhost", 1000},
        {{"--commit-every=5", "--embedded", "a.mdb", "b.fdb"}, "", 5},
        {{"--", "a.mdb", "b.fdb"}, "localhost", 1},
        {{"--report", "/tmp/run.html", "a.mdb", "b.fdb"}, "localhost", 1, "/tmp/run.html"},
        {{"--report=Relatorio.HTM", "a.mdb", "b.fdb"}, "localhost", 1, "Relatorio.HTM"},
        {{"--no-report", "a.mdb", "b.fdb"}, "localhost", 1, "", true},
        {{"--single-transaction", "a.mdb", "b.fdb"}, "localhost", 1, "", false, true, false},
        {{"a.mdb", "--append", "--embedded", "b.fdb"}, "", 1, "", false, false, true},
        {{"--resume", "--commit-every", "50", "a.mdb", "b.fdb"}, "localhost", 50, "", false, false, false, true},
        {{"--check", "a.mdb", "b.fdb"}, "localhost", 1, "", false, false, false, false, true},
        {{"--check", "--append", "a.mdb", "b.fdb"}, "localhost", 1, "", false, false, true, false, true},
    };
    // Every case names a.mdb as the source and b.fdb as the target, whether the options come
    // before, between or after them, or after "--". The cases expect a host of "localhost" unless
    // --embedded (empty host) or --host is given, and a commit interval of 1 unless --commit-every
    // is given.
    for (const GoodLine& c : cases) {
        CommandLine line = parseCommandLine(c.arguments);
        EXPECT_EQ(line.source, "a.mdb");
        EXPECT_EQ(line.target, "b.fdb");
        EXPECT_EQ(line.host, c.host);
        EXPECT_EQ(line.commitEvery, c.commitEvery);
        // An empty report means no path was given, not that no report is made; only noReport says
        // that.
        EXPECT_EQ(line.report, c.report);
        EXPECT_EQ(line.noReport, c.noReport);
        EXPECT_EQ(line.singleTransaction, c.singleTransaction);
        EXPECT_EQ(line.append, c.append);
        EXPECT_EQ(line.resume, c.resume);
        EXPECT_EQ(line.check, c.check);
    }
}

// Each line below is refused through runCli rather than parseCommandLine, so the exit code and
// both streams are checked. Cases include a wrong count of names, clashing options, and values
// given to options that take none.
TEST(CommandLine, RefusesWrongLinesWithAUsageError) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"a.mdb"},
        {"a.mdb", "b.fdb", "c"},
        {"--embedded", "--host", "x", "a.mdb", "b.fdb"},
        {"--commit-every", "0", "a.mdb", "b.fdb"},
        {"--commit-every", "ten", "a.mdb", "b.fdb"},
        {"--commit-every", "a.mdb", "b.fdb"},
        {"--host", "", "a.mdb", "b.fdb"},
        {"--host"},
        {"--verbose", "a.mdb", "b.fdb"},
        {"--report", "run.csv", "a.mdb", "b.fdb"},  // the page is an .html; the .csv goes beside it
        {"--report", "run.html", "--no-report", "a.mdb", "b.fdb"},
        {"--no-report=yes", "a.mdb", "b.fdb"},
        {"--single-transaction", "--commit-every", "10", "a.mdb", "b.fdb"},
        {"--append=yes", "a.mdb", "b.fdb"},
        {"--resume=yes", "a.mdb", "b.fdb"},
        {"--resume", "--append", "a.mdb", "b.fdb"},  // a continued run asks nothing
        {"--resume", "--single-transaction", "a.mdb", "b.fdb"},
        {"--check=yes", "a.mdb", "b.fdb"},
        // A check is never committed: no way of committing applies to it.
        {"--check", "--commit-every", "10", "a.mdb", "b.fdb"},
        {"--single-transaction", "--check", "a.mdb", "b.fdb"},
        // Nor does it continue a run: it keeps nothing to continue from.
        {"--check", "--resume", "a.mdb", "b.fdb"},
        {"--resume", "--check", "--embedded", "a.mdb", "b.fdb"},
        {"a.mdb", ""},  // an empty name names no file
        {"", "b.fdb"},
        {"--embedded", "--", "a.mdb", ""},
    };
    for (const auto& arguments : cases) {
        std::ostringstream out, err;
        // The usage error leaves standard output empty and puts the usage text on standard error.
        EXPECT_EQ(runCli(arguments, out, err, CliEnvironment{}), kUsageError);
        EXPECT_EQ(out.str(), "");
        EXPECT_NE(err.str().find("Usage: carrelo-cli"), std::string::npos);
        // Only when a line holds both --check and --resume must the error also name that clash,
        // whichever comes first.
        if (std::find(arguments.begin(), arguments.end(), "--check") != arguments.end() &&
            std::find(arguments.begin(), arguments.end(), "--resume") != arguments.end()) {
            EXPECT_NE(err.str().find("--resume does not apply to it"), std::string::npos) << err.str();
        }
    }
}

// Every spelling of a password option is a usage error. The message must point to the
// CARRELO_TARGET_PASSWORD variable and must not repeat the value given.
TEST(CommandLine, NeverTakesNorEchoesAPassword) {
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--password", "s3cr3t-pw", "a.mdb", "b.fdb"},
                                               {"--password=s3cr3t-pw", "a.mdb", "b.fdb"},
                                               {"-p", "s3cr3t-pw", "a.mdb", "b.fdb"}}) {
        std::ostringstream out, err;
        EXPECT_EQ(runCli(arguments, out, err, CliEnvironment{}), kUsageError);
        EXPECT_EQ(err.str().find("s3cr3t-pw"), std::string::npos) << err.str();
        EXPECT_NE(err.str().find("CARRELO_TARGET_PASSWORD"), std::string::npos);
    }
}

// Under the C/POSIX locale the run says first which separators it reads
// amounts with; under a user's locale it says nothing of them.
TEST(CommandLine, TheCLocaleIsNamedWithItsSeparatorsBeforeTheRun) {
    struct Case {
        bool cLocale;
        std::string expected;
    } cases[] = {
        {true,
         "carrelo-cli: no regional settings are in force (the C/POSIX locale): the decimal separator is \".\" and "
         "the thousands separator \",\", so an amount such as \"78,71\" fails its row; set LC_ALL to the user's "
         "locale (pt_BR.UTF-8)\n"},
        {false, ""},
    };
    for (const Case& c : cases) {
        CliEnvironment environment;
        // Starts from the decimal-point settings and changes only the cLocale flag, so the two
        // cases differ in that flag alone.
        environment.regional = RegionalSettings::decimalPoint();
        environment.regional.cLocale = c.cLocale;
        // The run goes no further than the settings.
        environment.loadSettings = []() -> Settings { throw std::runtime_error("no settings"); };
        std::ostringstream out, err;
        // The throwing loader ends the run with kRunError, and its message follows the locale note
        // on standard error. With the flag off, the message stands alone.
        EXPECT_EQ(runCli({"a.mdb", "b.fdb"}, out, err, environment), kRunError);
        EXPECT_EQ(err.str(), c.expected + "no settings\n");
    }
}

TEST(CommandLine, HelpGoesToStandardOutput) {
    std::ostringstream out, err;
    // Help is a complete run, not a usage error: the text goes to standard output and nothing goes
    // to standard error.
    EXPECT_EQ(runCli({"--help"}, out, err, CliEnvironment{}), kComplete);
    EXPECT_EQ(out.str(), usageText());
    EXPECT_EQ(err.str(), "");
}

TEST(SummaryTable, OneLinePerTableAndTheTotal) {
    // The fields are name, read, written, failed, skipped and seconds. The total adds each column:
    // read 5+7=12, written 4+5=9, failed 1+0=1, skipped 0+2=2, seconds 0.5+1.25=1.75, printed with
    // two decimals.
    const std::vector<TableSummary> summary = {{"cliente", 5, 4, 1, 0, 0.5}, {"ordemservico", 7, 5, 0, 2, 1.25}};
    EXPECT_EQ(summaryTable(summary),
              "table                read  written   failed  skipped   seconds\n"
              "cliente                 5        4        1        0      0.50\n"
              "ordemservico            7        5        0        2      1.25\n"
              "total                  12        9        1        2      1.75\n");

    // Rows inserted after the last commit of a run that lost its connection.
    const std::vector<TableSummary> lost = {{"cliente", 5, 2, 0, 0, 0.5, 1}};
    // The seventh field, here 1, adds a "not committed: 1" line after the total. The first table
    // gives no seventh field and, compared whole, shows no such line.
    EXPECT_TRUE(summaryTable(lost).ends_with("total                   5        2        0        0      0.50\n"
                                             "not committed: 1\n"))
        << summaryTable(lost);
}

}  // namespace
}  // namespace carrelo::cli
