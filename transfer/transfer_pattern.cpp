#include "transfer/transfer_pattern.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <limits>

#include "db/source_query.h"
#include "db/target_connection.h"
#include "db/target_failure.h"
#include "db/target_statement.h"
#include "transfer/conversions.h"

namespace carrelo {

void addCounts(TableCounts& a, const TableCounts& b) {
    a.read += b.read;
    a.written += b.written;
    a.failed += b.failed;
    a.skipped += b.skipped;
    a.withoutClientCode += b.withoutClientCode;
    a.clientNotFound += b.clientNotFound;
}

std::string rowErrorText(std::string_view message, std::string_view rowPart) {
    std::string text = "ERRO  : \"";
    text += message;
    text += rowPart;
    text += "\" ;";
    return text;
}

void reportRowError(TransferContext& context, std::string_view caption, std::string_view message,
                    std::string_view rowPart, RowProblem problem) {
    // The row part is a text of the source; the box, like every message, is UTF-8.
    std::string text = rowErrorText(message, TextoParaUtf8(rowPart, context.regional));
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

// The current source row, as the report lists a row that was not written.
// Never throws: the run goes on (or ends) as it would without a report.
void reportRow(TransferContext& context, std::string_view table, int position, bool skipped,
               std::string_view error) noexcept {
    if (!context.report) return;
    try {
        ReportedRow row;
        row.table = std::string(table);
        row.position = position;
        row.skipped = skipped;
        row.problem = error.empty() ? context.rowNote.problem : RowProblem::EndedTheRun;
        row.caption = context.rowNote.caption;
        row.text = error.empty() ? context.rowNote.text : std::string(error);
        // The source's texts, in the report's UTF-8.
        const SourceQuery& source = context.Sql_Access;
        row.key = rowKey(table, [&](std::string_view column) {
            try {
                return TextoParaUtf8(source.field(column).asText(), context.regional);
            } catch (const std::exception&) {
                return std::string();
            }
        });
        const int columns = source.columnCount();
        for (int i = 0; i < columns; ++i)
            row.values.emplace_back(source.columnName(i), TextoParaUtf8(source.field(i).asText(), context.regional));
        context.report->row(std::move(row));
    } catch (...) {
    }
}

RowOutcome transferRow(const TableTransfer& transfer, TransferContext& context, TableCounts& counts) {
    ++counts.read;
    context.rowNote = {};
    RowOutcome outcome;
    try {
        outcome = transfer.row(context, counts);
    } catch (const std::exception& error) {
        reportRow(context, transfer.sourceTable, counts.read, false, error.what());
        throw;
    }
    if (outcome != RowOutcome::Written) {
        reportRow(context, transfer.sourceTable, counts.read, outcome == RowOutcome::Skipped);
    }
    switch (outcome) {
        case RowOutcome::Written: ++counts.written; break;
        case RowOutcome::Failed: ++counts.failed; break;
        case RowOutcome::Skipped: ++counts.skipped; break;
        case RowOutcome::EndChain: ++counts.failed; break;
    }
    return outcome;
}

void followRowsRead(TransferContext& context, const TableCounts& counts) {
    if (counts.read > context.TotalRegistros) context.progress.setMaximum(counts.read);
}

namespace {

constexpr std::string_view kWaitLine =
    "Isso pode demorar vários minutos,aguarde e não cancele a transferência.";

bool stopNow(TransferContext& context) {
    if (!context.stopRequested || !context.stopRequested()) return false;
    context.commits.flush();
    return true;
}

}  // namespace

LinkEnd runTransfer(const TableTransfer& transfer, TransferContext& context) {
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    context.summary.push_back(TableSummary{std::string(transfer.sourceTable)});
    const std::size_t entry = context.summary.size() - 1;
    TableCounts counts;
    auto record = [&] {
        TableSummary& s = context.summary[entry];
        // Written rows count once their commit succeeds (CommitPolicy).
        s.read = counts.read;
        s.failed = counts.failed;
        s.skipped = counts.skipped;
        s.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    };
    // Whatever ends the table, its summary says how far it got.
    struct RecordOnExit {
        decltype(record)& r;
        ~RecordOnExit() { r(); }
    } recordOnExit{record};

    context.port.tableStarted(std::string(transfer.sourceTable));
    if (transfer.resetsBar) context.progress.setPosition(0);
    context.AdicionaStatus(std::string(transfer.startLine));
    if (transfer.processesMessagesAfterStart) {
        context.port.processPendingMessages();
        if (stopNow(context)) return LinkEnd::Stopped;
    }

    // The rows are read as they are transferred, never the whole table at
    // once: its own COUNT query gives the count and the bar's range.
    SourceQuery& source = context.Sql_Access;
    source.clearSql();
    for (std::string_view line : transfer.selectLines) source.addLine(line);
    source.open();
    const std::int64_t counted = source.countRows();
    context.TotalRegistros = static_cast<std::int32_t>(std::clamp<std::int64_t>(counted, 0, std::numeric_limits<std::int32_t>::max()));
    context.progress.setMaximum(context.TotalRegistros);
    context.AdicionaStatus("Foram encontrados " + std::to_string(context.TotalRegistros) +
                           std::string(transfer.foundSuffix));
    context.AdicionaStatus(std::string(kWaitLine));
    if (transfer.restartsCounter) context.ContadorCodigo = 1;
    context.port.processPendingMessages();
    if (stopNow(context)) return LinkEnd::Stopped;

    if (context.rowsPerBatch > 1 && transfer.batched) {
        const LinkEnd end = runRowsInBatches(transfer, context, counts);
        if (end != LinkEnd::Done) return end;
    }
    while (!source.eof()) {
        if (transferRow(transfer, context, counts) == RowOutcome::EndChain) return LinkEnd::ChainEnded;
        if (transfer.restartsCounter) ++context.ContadorCodigo;
        source.next();
        followRowsRead(context, counts);
        context.progress.advance();
        context.port.rowDone();
        if (stopNow(context)) return LinkEnd::Stopped;
    }

    source.close();
    if (transfer.closesLookup) context.ZQryBusca.close();
    context.commits.flush();
    // The table changed between its count and its reading (another program
    // writing the file, or a count the file keeps wrong): every row read was
    // transferred, and the operator learns that the count was not the table's.
    if (counts.read != context.TotalRegistros) {
        context.AdicionaStatus("Atenção: foram lidos " + std::to_string(counts.read) + " registros de " +
                               std::string(transfer.sourceTable) + ", e não os " +
                               std::to_string(context.TotalRegistros) + " contados.");
    }
    // Rows actually written: a failed or skipped row is not transferred.
    context.AdicionaStatus("Foram transferidos " + std::to_string(counts.written) +
                           std::string(transfer.transferredSuffix));
    if (transfer.extraClosingLines) {
        for (const std::string& line : transfer.extraClosingLines(counts)) context.AdicionaStatus(line);
    }
    context.AdicionaStatus(std::string(transfer.endLine));
    if (context.report) {
        record();
        context.report->tableEnded(context.summary);
    }
    return LinkEnd::Done;
}

std::span<const TableTransfer* const> chainLinks() {
    static const TableTransfer* const links[] = {&TransfereClientes,     &TransfereProdutos,
                                                 &TransfereTipoProduto,  &TransfereMarcas,
                                                 &TransfereOrdemServico, &TransferePecasAplicadas};
    return links;
}

LinkEnd runChain(TransferContext& context) {
    for (const TableTransfer* link : chainLinks()) {
        LinkEnd end = runTransfer(*link, context);
        if (end != LinkEnd::Done) return end;
    }
    return LinkEnd::Done;
}

}  // namespace carrelo
