#include "transfer/row_guard.h"

#include <exception>

#include "db/target_failure.h"
#include "db/target_statement.h"
#include "transfer/conversions.h"
#include "transfer/transfer_context.h"

namespace carrelo {

std::string rowErrorText(std::string_view message, std::string_view rowPart) {
    std::string text = "ERRO  : \"";
    text += message;
    text += rowPart;
    text += "\" ;";
    return text;
}

RowNote reportRowError(TransferContext& context, std::string_view caption, std::string_view message,
                       std::string_view rowPart, RowProblem problem) {
    // The row part is a text of the source; the box, like every message, is UTF-8.
    std::string text = rowErrorText(message, TextoParaUtf8(rowPart, context.regional));
    context.commits.flush();
    RowNote box{problem, std::string(caption), text};
    context.port.showRowError(text, std::string(caption));
    return box;
}

void setUpInsert(TransferContext& context, Lines insertLines,
                 const std::function<void(TargetCommand&)>& setParameters) {
    TargetCommand& command = context.ZQry_Firebird;
    command.clearSql();
    for (std::string_view line : insertLines) command.addLine(line);
    setParameters(command);
}

std::optional<RowNote> guardedInsert(TransferContext& context, const GuardedInsert& insert) {
    std::string message;
    // Up to the execution the values are being converted; the target only
    // then has its say.
    bool executing = false;
    try {
        TargetCommand& command = context.ZQry_Firebird;
        setUpInsert(context, insert.insertLines, insert.setParameters);
        executing = true;
        command.execute();
        return std::nullopt;
    } catch (const std::exception& error) {
        if (targetFailureOf(error) != TargetFailure::Row) throw;
        message = error.what();
    }
    // Outside the guard, as the box text is built after the error.
    return reportRowError(context, insert.caption, message, insert.rowPart ? insert.rowPart() : std::string(),
                          executing ? RowProblem::Refused : RowProblem::NotConverted);
}

RowResult insertAndCommit(TransferContext& context, const GuardedInsert& insert) {
    std::optional<RowNote> box = guardedInsert(context, insert);
    try {
        context.commits.rowDone(!box);
    } catch (const std::exception&) {
        if (box) throw ErrorAfterBox{std::move(*box), std::current_exception()};
        throw;
    }
    return box ? RowResult::failed(std::move(*box)) : RowResult::written();
}

}  // namespace carrelo
