#pragma once
// The run as the start button drives it (Button1Click): both connections, the
// four status lines and the chain of six table transfers. Owns every object a
// run uses (connections, queries, converters, counters), as the window does.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/regional_format.h"  // TodayFunction
#include "common/regional_settings.h"
#include "platform/settings.h"
#include "transfer/operator_port.h"
#include "transfer/table_counts.h"

namespace carrelo {

struct RunInputs {
    std::string accessPath;    // Ed_Access
    std::string firebirdPath;  // Ed_Firebird
    std::string password;      // Ed_senha; empty: the default target password setting
    std::string host = "localhost";  // empty: the embedded engine
};

struct MigrationOptions {
    // Commit retaining every N rows instead of after every row (1 = every row).
    int commitEvery = 1;
    // The whole run is one transaction, committed only when the chain ran to
    // its end: a run that ends early in any way leaves the target as it was.
    bool singleTransaction = false;
    // Continue the run that did not finish into this target (the same source
    // file), from its last commit, instead of starting one.
    bool resume = false;
    // Keep the run's progress in the target as it goes (what makes it
    // possible to continue it); off only to measure what that costs.
    bool keepProgress = true;
    // A check: the whole run rehearsed in one transaction that is never
    // committed and is rolled back at its end, whatever ends it; the key
    // generators its inserts advanced are put back. The counts and the report
    // are those of a real run into the same target. It keeps no progress
    // either (it neither makes nor writes the progress tables) and continues
    // no run: `resume` does not go with it.
    bool check = false;
    // Client-library and driver-manager names; empty: the platform defaults.
    std::vector<std::string> clientLibraryNames;
    std::vector<std::string> driverManagerNames;
    // Today's date (the current-year dates, the products' entry dates); empty:
    // the system clock. Tests fix it.
    TodayFunction today;
    // The run report (its page and, beside it, its CSV): to `reportPath`, an
    // .html file, or when that is empty to a new pair of files named by the
    // start and the source file in the documents folder's Carrelo folder.
    bool writeReport = true;
    std::string reportPath;
    // How long the attachment waits for a server that does not answer.
    int connectTimeoutSeconds = 30;
    // Through the embedded engine the rows go one by one however often the
    // run commits: with no round trip to save, a prepared INSERT per row
    // measured faster there than blocks for every table (README, "The
    // benchmark"). True sends them in batches there too, as through a server
    // (the tests of what a batch does, which run on the embedded engine).
    bool batchesWhenEmbedded = false;
};

// A table's counts in the run's summary: written counts rows whose commit
// succeeded.
struct TableSummary : TableCounts {
    std::string table;  // the source table
    double seconds = 0;

    // In the order the fields had when the summary was a plain record.
    TableSummary(std::string name = {}, int rowsRead = 0, int rowsWritten = 0, int rowsFailed = 0,
                 int rowsSkipped = 0, double tableSeconds = 0, int rowsNotCommitted = 0)
        : TableCounts{rowsRead, rowsWritten, rowsFailed, rowsSkipped}, table(std::move(name)), seconds(tableSeconds) {
        notCommitted = rowsNotCommitted;
    }
};

// Every table's counts and seconds added up, under the name `table`.
TableSummary totalOf(const std::vector<TableSummary>& summary, std::string table);

// A connection attempt that a stop request gave up is still waiting on the
// server: the program should end at once rather than wait for it.
bool connectionAttemptLeftWaiting();

class Migration {
public:
    Migration(OperatorPort& port, Settings settings, RegionalSettings regional,
              MigrationOptions options = {});
    ~Migration();
    Migration(const Migration&) = delete;
    Migration& operator=(const Migration&) = delete;

    // Button1Click. Every error that no row guard catches reaches
    // port.showGeneralError(); returns true when the chain ran to its end.
    // A press while a run is in progress is ignored (returns false).
    bool start(const RunInputs& inputs);
    bool running() const;

    // FormClose: disconnects the target, then the source. Never throws.
    void disconnect() noexcept;

    // Per table, for the runner's summary, of the last run.
    const std::vector<TableSummary>& summary() const;
    // The last run was one transaction and ended early: nothing of it was kept.
    bool rolledBack() const;
    // The last run was a check into a target that holds records, and the
    // operator did not consent to transfer into it: a real run would stop there.
    bool realRunRefused() const;
    // After a check: what a continued run would do with the unfinished run
    // the target holds, in the runner's words (empty: the target holds none).
    const std::string& unfinishedRun() const;
    // Statements prepared on the target in the last run (benchmark).
    std::uint64_t statementsPrepared() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace carrelo
