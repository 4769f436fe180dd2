#pragma once
// What a run works with while it transfers: the window's objects (the
// connections and their queries, the converters, the counters, the bar), the
// commits, the operator, and where the run's summary and report go.
#include <cstdint>
#include <functional>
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
    // What the lookups of the table in hand found, part by part.
    LookupMemory lookups{};

    void AdicionaStatus(const std::string& line) { port.AdicionaStatus(line); }
};

}  // namespace carrelo
