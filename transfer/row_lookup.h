#pragma once
// A row's lookup of the keys that the target gave the rows of earlier table
// transfers, both ways in one place. Row by row, the lookup runs on ZQryBusca
// and C++ decides from what it found whether the row goes on and takes the
// keys; in a batch, the block runs the same SELECT and PSQL does the same. Each
// C++ half stands beside its PSQL twin: whoever changes one changes the other
// (and the lookup cases, tests/transfer/lookup_cases_test.cpp, run both).
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/run_report.h"
#include "transfer/table_transfer.h"

namespace carrelo {

class FoundRow;
class TargetCommand;
struct TransferContext;

// A column the lookup's SELECT returns: `alias`.`column`, which the block
// reads INTO the local FOUND_<column> of the type of `table`.`column`.
struct FoundColumn {
    std::string_view alias, column, table;
};

// A table of the lookup's SELECT: its alias (that of its found columns)
// and the parameters its rows are found by, and by nothing else.
struct LookupPart {
    std::string_view alias;
    std::span<const std::string_view> parameters;
};

// The lookup's SELECT, as ZQryBusca runs it and as the block runs it: the
// found columns in their order, then `from` (its FROM, WHERE and ORDER BY).
std::vector<std::string> lookupSelect(std::span<const FoundColumn> columns, Lines from);

struct RowLookup {
    // What the SELECT returns, and the rest of it after its columns.
    std::span<const FoundColumn> columns;
    Lines from;
    // Its tables, the FROM table first; each joined one depends on its own
    // parameters only, so that each table's answer can be kept on its own
    // (transfer/lookup_memory.h).
    std::span<const LookupPart> parts;
    // The source column whose number (a client code, an order number) the
    // lookup finds the row by: a text that is no number cannot be looked up.
    std::string_view numberColumn;
    // Puts the SELECT on ZQryBusca with its parameters from the current row.
    void (*setUp)(TransferContext&, double number);
    // In the block: the locals the keys go into ("NAME <type>"); the
    // FOUND_ locals that the first row found goes INTO follow from `columns`.
    std::span<const std::string_view> keyLocals;

    // Whether the row goes on with what was found: row by row (null: always),
    // and in the block (PSQL that sets OUTCOME to 1, with no EXIT: the rows
    // are inline, and EXIT would leave the whole block; empty: never).
    // A row that does not is counted in `leftOutCount` and skipped as `leftOutAs`.
    bool (*found)(const FoundRow& found);
    std::string_view leaveOutInBlock;
    int TableCounts::*leftOutCount = nullptr;
    RowProblem leftOutAs = RowProblem::ClientNotFound;

    // The keys the row's INSERT (of the row's kind) takes from what was
    // found: row by row on ZQry_Firebird, and in the block (PSQL).
    void (*takeKeys)(const FoundRow& found, TargetCommand& insert, int kind);
    std::string_view takeKeysInBlock;

    // What a row written (of the row's kind) went in without, as a mark
    // (0: nothing): row by row from what was found (null: never anything),
    // and in the block (PSQL run after the INSERT that sets OUTCOME to minus
    // the mark). `warning` counts a marked row and gives the report's reason.
    int (*markOf)(const FoundRow& found, int kind) = nullptr;
    std::string_view markInBlock = {};
    RowProblem (*warning)(int mark, TableCounts& counts) = nullptr;
};

// Puts the lookup of the current row on ZQryBusca; the invalid float error
// when the row's number column holds no number.
void setUpLookup(const RowLookup& lookup, TransferContext& context);

// Sets up the lookup of the current row and puts what it finds in `found`:
// what the table's earlier rows found, when every part of it was asked
// before, else what ZQryBusca finds (then kept). The error when it cannot
// run (the number column holds no number).
std::optional<std::string> runLookup(const RowLookup& lookup, TransferContext& context, FoundRow& found);

// A row that the lookup leaves out: counted, and why.
RowProblem leaveOut(const RowLookup& lookup, TableCounts& counts);

// A row's result once it was written: with the warning its mark gives, when
// it went in without something the lookup did not find (counted).
RowResult markedWhenWritten(const RowLookup& lookup, const FoundRow& found, int kind, TableCounts& counts,
                            RowResult result);

// The block's INTO list (":FOUND_A, :FOUND_B") and every local of a row: the
// keys' locals, then one FOUND_ local per found column.
std::string lookupInto(const RowLookup& lookup);
std::vector<std::string> blockLocals(const RowLookup& lookup);

// The PSQL that the block runs between the lookup and the INSERT.
std::string blockPrelude(const RowLookup& lookup);

}  // namespace carrelo
