#include "transfer/row_guard.h"

#include <exception>

#include "db/target_failure.h"
#include "db/target_statement.h"
#include "transfer/transfer_context.h"

namespace carrelo {

std::string rowErrorText(std::string_view message, std::string_view rowPart) {
    std::string text = "ERRO  : \"";
    text += message;
    text += rowPart;
    text += "\" ;";
    return text;
}

void reportRowError(TransferContext& context, std::string_view caption, std::string_view message,
                    std::string_view rowPart, RowProblem problem) {
    std::string text = rowErrorText(message, rowPart);
    context.commits.flush();
    context.rowNote = RowNote{problem, std::string(caption), text};
    context.port.showRowError(text, std::string(caption));
}

RowOutcome skipRow(TransferContext& context, RowProblem problem) {
    context.rowNote.problem = problem;
    return RowOutcome::Skipped;
}

void setUpInsert(TransferContext& context, Lines insertLines,
                 const std::function<void(TargetCommand&)>& setParameters) {
    TargetCommand& command = context.ZQry_Firebird;
    command.clearSql();
    for (std::string_view line : insertLines) command.addLine(line);
    setParameters(command);
}

bool guardedInsert(TransferContext& context, const GuardedInsert& insert) {
    std::string message;
    // Up to the execution the values are being converted; the target only
    // then has its say.
    bool executing = false;
    try {
        TargetCommand& command = context.ZQry_Firebird;
        setUpInsert(context, insert.insertLines, insert.setParameters);
        executing = true;
        command.execute();
        return true;
    } catch (const std::exception& error) {
        if (targetFailureOf(error) != TargetFailure::Row) throw;
        message = error.what();
    }
    // Outside the guard, as the box text is built after the error.
    reportRowError(context, insert.caption, message, insert.rowPart ? insert.rowPart() : std::string(),
                   executing ? RowProblem::Refused : RowProblem::NotConverted);
    return false;
}

RowOutcome insertAndCommit(TransferContext& context, const GuardedInsert& insert) {
    const bool written = guardedInsert(context, insert);
    context.commits.rowDone(written);
    return written ? RowOutcome::Written : RowOutcome::Failed;
}

}  // namespace carrelo
