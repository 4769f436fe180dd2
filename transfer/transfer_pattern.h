#pragma once
// The pattern every table transfer follows (start line, source read whole and
// counted, one guarded INSERT per row with its box, a commit, the bar, the
// closing lines), with the slots each table fills in. The table transfers are
// constant descriptions of their slots plus one function for a row.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/commit_policy.h"
#include "transfer/converters.h"
#include "transfer/migration.h"
#include "transfer/operator_port.h"
#include "transfer/progress_bar.h"
#include "transfer/run_report.h"

namespace carrelo {

class SourceQuery;
class TargetCommand;
class TargetConnection;
class TargetQuery;

// What the row being transferred ran into, for the run report: set by its box
// or its skip, read when the row ends.
struct RowNote {
    RowProblem problem = RowProblem::Refused;
    std::string caption, text;  // of the box, when one was shown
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
    DateConverter& dtcadastro;
    // Named after the labour amount, but the window converts every amount
    // except an order's total through this one editor: the parts' value of a
    // service order and all amounts of the applied parts too. What it holds
    // carries from one amount to the next.
    CurrencyConverter& maoobra;
    CurrencyConverter& totalpagar;
    std::int32_t& TotalRegistros;
    std::int32_t& ContadorCodigo;
    const TodayFunction& today;
    // True when the operator asked the run to stop (checked at row boundaries).
    std::function<bool()> stopRequested;
    // Rows per batch on the target (0: row by row, each row committed on its own).
    int rowsPerBatch = 0;
    // One entry per table the run reached.
    std::vector<TableSummary>& summary;
    // Where the rows not written are reported (null: no report).
    RunReport* report = nullptr;
    RowNote rowNote;

    void AdicionaStatus(const std::string& line) { port.AdicionaStatus(line); }
};

// What became of one source row.
struct TableCounts {
    int read = 0, written = 0, failed = 0, skipped = 0;
    // Service orders: skipped without a client code, or with one no client has.
    int withoutClientCode = 0, clientNotFound = 0;
};

enum class RowOutcome { Written, Failed, Skipped, EndChain };

using Lines = std::span<const std::string_view>;

// Adds what `b` counted to `a`.
void addCounts(TableCounts& a, const TableCounts& b);

// What the batched path does with a source row.
enum class BatchStep {
    Send,     // its values are set (on ZQry_Firebird and ZQryBusca): into the batch
    Skipped,  // decided on this side (and counted): nothing to send
    Alone,    // it goes through the row-by-row path (`row`), as it stands
};

// How a table's rows travel in batches: the statements that each row runs in
// the block, and the row's values set through the same code as the row-by-row
// path, but for what the block itself looks up.
struct BatchedRows {
    Lines lookup;                  // the row's lookup on ZQryBusca (empty: none)
    std::string_view lookupInto;   // the locals its first row goes into
    std::span<const std::string_view> locals;  // "NAME <type>"
    std::string_view prelude;      // PSQL between the lookup and the INSERT
    std::span<const Lines> inserts;  // the INSERT of each kind of row
    bool stopsAtFailure;           // a failed row ends the chain
    // Sets the parameters of the row's INSERT (of kind `kind`) on
    // ZQry_Firebird and those of its lookup on ZQryBusca, without running
    // either; an error it raises sends the row along the row-by-row path.
    BatchStep (*prepare)(TransferContext&, TableCounts&, int& kind);
    // Counts a row that the block left out (its lookup found nothing) and
    // notes why, as the row-by-row path does.
    void (*leftOut)(TransferContext&, TableCounts&);
};
// The slots of one table transfer.
struct TableTransfer {
    std::string_view sourceTable;
    bool resetsBar;                    // Bar to 0 before the start line
    std::string_view startLine;
    bool processesMessagesAfterStart;  // service orders and applied parts
    Lines selectLines;
    std::string_view foundSuffix;
    bool restartsCounter;              // ContadorCodigo 1, 2, 3, ... per row
    RowOutcome (*row)(TransferContext&, TableCounts&);
    bool closesLookup;                 // ZQryBusca closed after Sql_Access
    std::string_view transferredSuffix;
    // Lines between the transferred line and the end line.
    std::vector<std::string> (*extraClosingLines)(const TableCounts&);
    std::string_view endLine;
    // How the rows go when the run sends them in batches (null: row by row).
    const BatchedRows* batched = nullptr;
};

enum class LinkEnd { Done, ChainEnded, Stopped };

// The current source row along the row-by-row path: read, run, reported
// when it was not written, and counted.
RowOutcome transferRow(const TableTransfer& transfer, TransferContext& context, TableCounts& counts);

// Runs one table through the pattern.
LinkEnd runTransfer(const TableTransfer& transfer, TransferContext& context);

// The row loop of the pattern with the rows sent in batches of
// context.rowsPerBatch: what the operator sees is what the row-by-row loop
// shows (lines, counts, one box per failed row in source order), the bar moves
// and a stop is heard after each batch. A row the block does not write goes
// again through the row-by-row path, which gives its box the target's own
// message. Leaves `source` at its end unless the chain ended or the run stopped.
LinkEnd runRowsInBatches(const TableTransfer& transfer, TransferContext& context, TableCounts& counts);

// More rows read than counted: the bar's range grows with them.
void followRowsRead(TransferContext& context, const TableCounts& counts);

// "ERRO  : " + '"' + message + row part + '"' + " ;"
std::string rowErrorText(std::string_view message, std::string_view rowPart);

// Shows a failed row's box, after committing what is pending.
void reportRowError(TransferContext& context, std::string_view caption, std::string_view message,
                    std::string_view rowPart, RowProblem problem = RowProblem::Refused);

// A row that the rules leave out, with the reason the report gives.
RowOutcome skipRow(TransferContext& context, RowProblem problem);

// The current source row in the run report, when it was not written
// (`position`: its number in the table). Never throws.
void reportRow(TransferContext& context, std::string_view table, int position, bool skipped,
               std::string_view error = {}) noexcept;

// Empties ZQry_Firebird, adds the INSERT lines and sets the parameters: the
// row's INSERT ready to run (the guard runs it; the batched path sends it).
void setUpInsert(TransferContext& context, Lines insertLines,
                 const std::function<void(TargetCommand&)>& setParameters);

// One guarded INSERT of a row: the pieces the row guard runs and reports with.
struct GuardedInsert {
    std::string_view caption;  // of the row's error box
    Lines insertLines;
    std::function<void(TargetCommand&)> setParameters;
    // Read after an error, for the box; none: the box has no row part.
    std::function<std::string()> rowPart = {};
};

// The row guard around an INSERT: replaces the text of ZQry_Firebird by the
// lines, sets the parameters and executes. A command holds no open result
// after it executes, so there is nothing to close before the text is
// replaced. An error is reported in a box under the caption, with the row
// part read after the error (an error there leaves the guard). An error of
// the target as a whole (the database refuses every write, or the connection
// is gone) is no row's failure: it leaves the guard and ends the run.
// Returns whether the row was written.
bool guardedInsert(TransferContext& context, const GuardedInsert& insert);

// The row of the plain transfers: the guarded INSERT, then the commit.
RowOutcome insertAndCommit(TransferContext& context, const GuardedInsert& insert);

// The six links in the order of the chain.
extern const TableTransfer TransfereClientes;
extern const TableTransfer TransfereProdutos;
extern const TableTransfer TransfereTipoProduto;
extern const TableTransfer TransfereMarcas;
extern const TableTransfer TransfereOrdemServico;
extern const TableTransfer TransferePecasAplicadas;

// The links in the order of the chain.
std::span<const TableTransfer* const> chainLinks();

// The chain: each link runs when the one before has finished its table.
LinkEnd runChain(TransferContext& context);

}  // namespace carrelo
