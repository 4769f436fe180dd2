#pragma once
// What a run works with while it transfers: the window's objects (the
// connections and their queries, the converters, the counters, the bar), the
// commits, the operator, and where the run's summary and report go.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/regional_settings.h"
#include "transfer/commit_policy.h"
#include "transfer/converters.h"
#include "transfer/lookup_memory.h"
#include "transfer/migration.h"
#include "transfer/operator_port.h"
#include "transfer/progress_bar.h"
#include "transfer/run_report.h"
#include "transfer/table_transfer.h"

namespace carrelo {

class SourceQuery;
class TargetCommand;
class TargetConnection;
class TargetQuery;

// The converters and the running code: what they hold carries from one row
// to the next. A converter belongs here, not beside it in TransferContext, so
// that the batched path's snapshot of a row's state cannot leave it out.
struct RowConverters {
    DateConverter dtcadastro;
    // Named after the labour amount, but the window converts every amount
    // except an order's total through this one converter: the parts' value of a
    // service order and all amounts of the applied parts too. What it holds
    // carries from one amount to the next.
    CurrencyConverter maoobra;
    CurrencyConverter totalpagar;
    std::int32_t ContadorCodigo = 0;
};

// Where the rows of the table in hand stand at a commit: the source rows of
// it that are done, what they counted, and the converters after them.
struct TablePoint {
    int position = 0;
    TableCounts counts;
    RowConverters converters;
};

// Where the row-by-row path is within a row, for the point of a commit made
// there.
enum class RowPhase {
    Between,  // between rows
    Started,  // the row is running: a commit covers the rows before it
    Counted,  // the row is done and counted; the running code moves on after it
};

struct SavedPoint;

// What a run works with: the window's objects, owned by the Migration.
struct TransferContext {
    OperatorPort& port;
    const RegionalSettings& regional;
    TargetConnection& ZConexao_Firebird;
    SourceQuery& Sql_Access;
    TargetCommand& ZQry_Firebird;
    TargetQuery& ZQryBusca;
    CommitPolicy& commits;
    ProgressBar& progress;  // Bar's range and position
    // What preparing a row changes: the batched path keeps it before each row
    // and puts it back whole to run the row again.
    RowConverters& converters;
    std::int32_t& TotalRegistros;
    const TodayFunction& today;
    // True when the operator asked the run to stop (checked at row boundaries).
    std::function<bool()> stopRequested;
    // Rows per batch on the target (0: row by row, each row committed on its own).
    int rowsPerBatch = 0;
    // One entry per table the run reached.
    std::vector<TableSummary>& summary;
    // Where the rows not written are reported (null: no report).
    RunReport* report = nullptr;
    // Called at each table's end, after its commit: throws when the target
    // is no longer the database the run attached to.
    std::function<void()> checkTarget;
    // Where the rows of the table in hand stand, for the progress record that
    // every commit rewrites: set by the loop that sends them (null or empty:
    // no point a commit may be made at, as in a batch half settled). Owned
    // by the run, as the last commit comes after the chain.
    std::function<std::optional<TablePoint>()>& pointInTable;
    // The point an interrupted run reached, which this run continues from
    // (null: from the beginning); the chain lets go of it once taken up.
    const SavedPoint* resume = nullptr;
    // Keeps a row the report lists with the commit that follows (null: the
    // run keeps no progress).
    std::function<void(const ReportedRow&)> keepListed;
    // The row-by-row path's row in hand: its phase, and the point before it.
    RowPhase rowPhase = RowPhase::Between;
    std::optional<TablePoint> beforeRow;
    // What the lookups of the table in hand found, part by part.
    LookupMemory lookups{};

    void AdicionaStatus(const std::string& line) { port.AdicionaStatus(line); }
};

}  // namespace carrelo
