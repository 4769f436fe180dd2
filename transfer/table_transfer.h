#pragma once
// A table transfer described: the slots of the transfer pattern that one
// table fills in (its texts, its statements, its function for a row) and what
// the rest of the program needs to know of it (the tables it writes, how the
// run report names it and its rows), as constants in the table's own file;
// and the chain, the six in their order. Everything that lists the tables
// (the reservation, the check for rows already there, the run report, the
// tests) takes them from here.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "transfer/run_report.h"
#include "transfer/table_counts.h"

namespace carrelo {

struct BatchedRows;
struct RowLookup;
struct TransferContext;

using Lines = std::span<const std::string_view>;

// Why a row was not written, for the run report: the reason of its skip, or
// its box.
struct RowNote {
    RowProblem problem = RowProblem::Refused;
    std::string caption, text;  // of the box, when one was shown
};

// What became of one source row.
enum class RowOutcome { Written, Failed, Skipped, EndChain };

// What a table's function for a row returns: what became of the row and, when
// it was not written (or written with a warning), why. Made only by the five
// below, so that a row is never skipped or failed without its reason.
class RowResult {
public:
    static RowResult written() { return RowResult(RowOutcome::Written, {}); }
    // A row written that the report lists all the same, for what it went in without.
    static RowResult writtenWithWarning(RowProblem warning) {
        RowResult result(RowOutcome::Written, {warning, {}, {}});
        result.warned_ = true;
        return result;
    }
    // A row that the rules leave out, with the reason the report gives.
    static RowResult skipped(RowProblem problem) { return RowResult(RowOutcome::Skipped, {problem, {}, {}}); }
    // A row whose box was shown (reportRowError); the chain goes on, or ends.
    static RowResult failed(RowNote box) { return RowResult(RowOutcome::Failed, std::move(box)); }
    static RowResult endsChain(RowNote box) { return RowResult(RowOutcome::EndChain, std::move(box)); }

    RowOutcome outcome() const { return outcome_; }
    const RowNote& note() const { return note_; }
    bool warned() const { return warned_; }

private:
    RowResult(RowOutcome outcome, RowNote note) : outcome_(outcome), note_(std::move(note)) {}
    RowOutcome outcome_;
    RowNote note_;
    bool warned_ = false;
};

// What a table's rules make of a source row before the target is asked
// anything: left out, for the reason the report gives, or inserted as one of
// the table's kinds (its INSERT in the transfer's `inserts`). Each table
// decides in one function, which the row-by-row and the batched path call.
struct RowDecision {
    static RowDecision leaveOut(RowProblem why) { return {why, 0}; }
    static RowDecision insertAs(int kind) { return {std::nullopt, kind}; }

    std::optional<RowProblem> leftOut;
    int kind = 0;
};

// The slots of one table transfer.
struct TableTransfer {
    std::string_view sourceTable;
    std::span<const std::string_view> targetTables;  // every table its INSERTs write
    std::string_view reportTitle;      // what the run report calls the table
    ReportKey reportKey;               // what identifies one of its rows there
    bool resetsBar;                    // Bar to 0 before the start line
    std::string_view startLine;
    bool processesMessagesAfterStart;  // service orders and applied parts
    Lines selectLines;
    std::string_view foundSuffix;
    bool restartsCounter;              // ContadorCodigo 1, 2, 3, ... per row
    std::span<const Lines> inserts;    // the INSERT of each kind of row
    RowResult (*row)(TransferContext&, TableCounts&);
    // The lookup of the keys its rows take from earlier tables, on ZQryBusca
    // (closed after Sql_Access at the table's end); null: none.
    const RowLookup* lookup;
    std::string_view transferredSuffix;
    // Lines between the transferred line and the end line.
    std::vector<std::string> (*extraClosingLines)(const TableCounts&);
    std::string_view endLine;
    // How the rows go when the run sends them in batches (null: row by row).
    const BatchedRows* batched = nullptr;
};

// How a table transfer ended: its table done, the chain ended by a failed
// row, or the run stopped.
enum class TransferEnd { Done, ChainEnded, Stopped };

// The table transfers in the order of the chain. Each is defined in its own
// file (extern, under its system name) and listed in table_transfer.cpp.
std::span<const TableTransfer* const> tableTransfers();

// The table transfer that reads `sourceTable`; null when none does.
const TableTransfer* tableTransferOf(std::string_view sourceTable);

// Every table the chain writes, in its order.
std::vector<std::string> chainTargetTables();

}  // namespace carrelo
