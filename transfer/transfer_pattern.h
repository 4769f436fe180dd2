#pragma once
// The pattern every table transfer follows (start line, source counted by
// its own query and read as it goes, one guarded INSERT per row with its box,
// a commit, the bar, the closing lines), run over a table transfer's slots (table_transfer.h), and
// the chain that runs the six one after another.
#include <string_view>

#include "transfer/table_transfer.h"

namespace carrelo {

struct TransferContext;

// The current source row along the row-by-row path: read, run, reported
// when it was not written, and counted.
RowOutcome transferRow(const TableTransfer& transfer, TransferContext& context, TableCounts& counts);

// Runs one table through the pattern.
TransferEnd runTransfer(const TableTransfer& transfer, TransferContext& context);

// More rows read than counted: the bar's range grows with them.
void followRowsRead(TransferContext& context, const TableCounts& counts);

// The current source row in the run report, when it was not written
// (`position`: its number in the table), for the reason `note` gives or, when
// an error ended the run there, for `error`. Never throws.
void reportRow(TransferContext& context, const TableTransfer& transfer, int position, const RowNote& note,
               bool skipped, std::string_view error = {}) noexcept;

// The same row kept with the commit that follows, for a continued run's report
// (when the run keeps its progress). Throws what the target throws.
void keepRow(TransferContext& context, const TableTransfer& transfer, int position, const RowNote& note,
             bool skipped);
void keepTextsNotCarried(TransferContext& context, const TableTransfer& transfer, int position);

// The current source row, written, in the run report when a text of it lost
// characters on its way (the code page a NONE target stores lacks them):
// each such column with the source's text and the text stored. Never throws.
void reportTextsNotCarried(TransferContext& context, const TableTransfer& transfer, int position) noexcept;

// The chain: each table transfer runs when the one before has finished its table.
TransferEnd runChain(TransferContext& context);

}  // namespace carrelo
