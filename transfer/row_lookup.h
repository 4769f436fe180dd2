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

class TargetCommand;
class TargetQuery;
struct TransferContext;

// A column the lookup's SELECT returns: `alias`.`column`, which the block
// reads INTO the local FOUND_<column> of the type of `table`.`column`.
struct FoundColumn {
    std::string_view alias, column, table;
};

// The lookup's SELECT, as ZQryBusca runs it and as the block runs it: the
// found columns in their order, then `from` (its FROM, WHERE and ORDER BY).
std::vector<std::string> lookupSelect(std::span<const FoundColumn> columns, Lines from);

struct RowLookup {
    // What the SELECT returns, and the rest of it after its columns.
    std::span<const FoundColumn> columns;
    Lines from;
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
    bool (*found)(const TargetQuery& found);
    std::string_view leaveOutInBlock;
    int TableCounts::*leftOutCount = nullptr;
    RowProblem leftOutAs = RowProblem::ClientNotFound;

    // The keys the row's INSERT (of the row's kind) takes from what was
    // found: row by row on ZQry_Firebird, and in the block (PSQL).
    void (*takeKeys)(const TargetQuery& found, TargetCommand& insert, int kind);
    std::string_view takeKeysInBlock;

    // What a row written (of the row's kind) went in without, as a mark
    // (0: nothing): row by row from what was found (null: never anything),
    // and in the block (PSQL run after the INSERT that sets OUTCOME to minus
    // the mark). `warning` counts a marked row and gives the report's reason.
    int (*markOf)(const TargetQuery& found, int kind) = nullptr;
    std::string_view markInBlock = {};
    RowProblem (*warning)(int mark, TableCounts& counts) = nullptr;
};

// Puts the lookup of the current row on ZQryBusca; the invalid float error
// when the row's number column holds no number.
void setUpLookup(const RowLookup& lookup, TransferContext& context);

// Sets up and runs the lookup of the current row; the error when it cannot
// run (the number column holds no number).
std::optional<std::string> runLookup(const RowLookup& lookup, TransferContext& context);

// A row that the lookup leaves out: counted, and why.
RowProblem leaveOut(const RowLookup& lookup, TableCounts& counts);

// A row's result once it was written: with the warning its mark gives, when
// it went in without something the lookup did not find (counted).
RowResult markedWhenWritten(const RowLookup& lookup, const TargetQuery& found, int kind, TableCounts& counts,
                            RowResult result);

// The block's INTO list (":FOUND_A, :FOUND_B") and every local of a row: the
// keys' locals, then one FOUND_ local per found column.
std::string lookupInto(const RowLookup& lookup);
std::vector<std::string> blockLocals(const RowLookup& lookup);

// The PSQL that the block runs between the lookup and the INSERT.
std::string blockPrelude(const RowLookup& lookup);

}  // namespace carrelo
