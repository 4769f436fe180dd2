#pragma once
// The guard around a row's INSERT, and the box of a row that is not written
// (shown after what is pending is committed).
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "transfer/run_report.h"
#include "transfer/table_transfer.h"

namespace carrelo {

class TargetCommand;
struct TransferContext;

// "ERRO  : " + '"' + message + row part + '"' + " ;"
std::string rowErrorText(std::string_view message, std::string_view rowPart);

// Shows a failed row's box, after committing what is pending; returns the
// box, for the run report.
RowNote reportRowError(TransferContext& context, std::string_view caption, std::string_view message,
                       std::string_view rowPart, RowProblem problem = RowProblem::Refused);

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
// Returns the box of a row that was not written; none when it was.
std::optional<RowNote> guardedInsert(TransferContext& context, const GuardedInsert& insert);

// An error that ended the run at a row after the row's box was shown (the
// commit that follows the box failed): the run report lists the row with its
// box. Thrown by insertAndCommit to transferRow, which reports the row and
// throws `error` on as it was.
struct ErrorAfterBox {
    RowNote box;
    std::exception_ptr error;
};

// The row of the plain transfers: the guarded INSERT, then the commit.
RowResult insertAndCommit(TransferContext& context, const GuardedInsert& insert);

}  // namespace carrelo
