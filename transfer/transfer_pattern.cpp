#include "transfer/transfer_pattern.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <limits>

#include "db/source_query.h"
#include "db/target_statement.h"
#include "transfer/batched_rows.h"
#include "transfer/conversions.h"
#include "transfer/row_guard.h"
#include "transfer/transfer_context.h"

namespace carrelo {

// The current source row, as the report lists a row that was not written.
// Never throws: the run goes on (or ends) as it would without a report.
void reportRow(TransferContext& context, const TableTransfer& transfer, int position, const RowNote& note,
               bool skipped, std::string_view error) noexcept {
    if (!context.report) return;
    try {
        ReportedRow row;
        row.table = std::string(transfer.sourceTable);
        row.position = position;
        row.skipped = skipped;
        row.problem = error.empty() ? note.problem : RowProblem::EndedTheRun;
        row.caption = note.caption;
        row.text = error.empty() ? note.text : std::string(error);
        // The source's texts, in the report's UTF-8.
        const SourceQuery& source = context.Sql_Access;
        row.key = rowKey(transfer.reportKey, [&](std::string_view column) {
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

void reportTextsNotCarried(TransferContext& context, const TableTransfer& transfer, int position) noexcept {
    if (!context.report || !context.Sql_Access.anyTextLost()) return;
    try {
        RowNote note;
        note.problem = RowProblem::TextNotCarried;
        for (const LostText& lost : context.Sql_Access.lostTexts()) {
            if (!note.text.empty()) note.text += "; ";
            note.text += lost.column + ": \"" + lost.source + "\" na origem, gravado como \"" + lost.stored + "\"";
        }
        reportRow(context, transfer, position, note, false);
    } catch (...) {
    }
}

RowOutcome transferRow(const TableTransfer& transfer, TransferContext& context, TableCounts& counts) {
    ++counts.read;
    // The row at which an error ends the run is listed as failed, and so
    // counted, unless it was inserted and only its commit failed: it is then
    // among the rows not committed.
    const int insertedBefore = context.commits.pendingWritten();
    auto countEndingRow = [&] {
        if (context.commits.pendingWritten() == insertedBefore) ++counts.failed;
    };
    RowResult result = RowResult::written();
    try {
        result = transfer.row(context, counts);
    } catch (const ErrorAfterBox& ended) {
        countEndingRow();
        try {
            std::rethrow_exception(ended.error);
        } catch (const std::exception& error) {
            reportRow(context, transfer, counts.read, ended.box, false, error.what());
            throw;
        }
    } catch (const std::exception& error) {
        countEndingRow();
        reportRow(context, transfer, counts.read, {}, false, error.what());
        throw;
    }
    const RowOutcome outcome = result.outcome();
    if (outcome != RowOutcome::Written || result.warned()) {
        reportRow(context, transfer, counts.read, result.note(), outcome == RowOutcome::Skipped);
    }
    if (outcome == RowOutcome::Written) reportTextsNotCarried(context, transfer, counts.read);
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

TransferEnd runTransfer(const TableTransfer& transfer, TransferContext& context) {
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    context.summary.push_back(TableSummary{std::string(transfer.sourceTable)});
    const std::size_t entry = context.summary.size() - 1;
    TableCounts counts;
    auto record = [&] {
        TableSummary& s = context.summary[entry];
        // Written rows count once their commit succeeds, and those not
        // committed when the run ends early: CommitPolicy keeps both.
        TableCounts rows = counts;
        rows.written = s.written;
        rows.notCommitted = s.notCommitted;
        static_cast<TableCounts&>(s) = rows;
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
        if (stopNow(context)) return TransferEnd::Stopped;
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
    if (transfer.restartsCounter) context.converters.ContadorCodigo = 1;
    // What the lookups found is kept for one table's rows.
    context.lookups.forget();
    context.port.processPendingMessages();
    if (stopNow(context)) return TransferEnd::Stopped;

    if (context.rowsPerBatch > 1 && transfer.batched) {
        const TransferEnd end = runRowsInBatches(transfer, context, counts);
        if (end != TransferEnd::Done) return end;
    }
    while (!source.eof()) {
        if (transferRow(transfer, context, counts) == RowOutcome::EndChain) return TransferEnd::ChainEnded;
        if (transfer.restartsCounter) ++context.converters.ContadorCodigo;
        source.next();
        followRowsRead(context, counts);
        context.progress.advance();
        context.port.rowDone();
        if (stopNow(context)) return TransferEnd::Stopped;
    }

    source.close();
    if (transfer.lookup) context.ZQryBusca.close();
    context.lookups.forget();
    context.commits.flush();
    if (context.checkTarget) context.checkTarget();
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
    return TransferEnd::Done;
}

TransferEnd runChain(TransferContext& context) {
    for (const TableTransfer* transfer : tableTransfers()) {
        TransferEnd end = runTransfer(*transfer, context);
        if (end != TransferEnd::Done) return end;
    }
    return TransferEnd::Done;
}

}  // namespace carrelo
