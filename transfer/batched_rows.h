#pragma once
// How a table's rows travel to the target in batches: what each row runs in
// the block, and the row loop of the pattern that sends them.
#include "transfer/table_transfer.h"

namespace carrelo {

struct TransferContext;

// What the batched path does with a source row.
enum class BatchStep {
    Send,     // its values are set (on ZQry_Firebird and ZQryBusca): into the batch
    Skipped,  // decided on this side (and counted): nothing to send
    Alone,    // it goes through the row-by-row path (`row`), as it stands
};

// A source row set up for the batched path.
struct BatchRow {
    BatchStep step = BatchStep::Send;
    int kind = 0;             // Send: the row's kind (its INSERT in the transfer's `inserts`)
    RowProblem skipped = {};  // Skipped: the reason the report gives
};

// How a table's rows travel in batches: each row runs in the block the table
// transfer's lookup (when it has one) and the INSERT of its kind, with the
// row's values set through the same code as the row-by-row path, but for
// what the block itself looks up.
struct BatchedRows {
    bool stopsAtFailure;           // a failed row ends the chain
    // Sets the parameters of the row's INSERT (of the row's kind, among the
    // table transfer's `inserts`) on
    // ZQry_Firebird and those of its lookup on ZQryBusca, without running
    // either; an error it raises sends the row along the row-by-row path.
    BatchRow (*prepare)(TransferContext&, TableCounts&);
};

// The row loop of the pattern with the rows sent in batches of
// context.rowsPerBatch: what the operator sees is what the row-by-row loop
// shows (lines, counts, one box per failed row in source order), the bar moves
// and a stop is heard after each batch. A row the block does not write goes
// again through the row-by-row path, which gives its box the target's own
// message. Leaves `source` at its end unless the chain ended or the run stopped.
TransferEnd runRowsInBatches(const TableTransfer& transfer, TransferContext& context, TableCounts& counts);

}  // namespace carrelo
