#include "transfer/transfer_pattern.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "db/source_query.h"
#include "db/target_statement.h"
#include "transfer/batched_rows.h"
#include "transfer/conversions.h"
#include "transfer/progress_record.h"
#include "transfer/row_guard.h"
#include "transfer/transfer_context.h"

namespace carrelo {

namespace {

// The current source row as the report lists it.
ReportedRow listedRow(TransferContext& context, const TableTransfer& transfer, int position, const RowNote& note,
                      bool skipped, std::string_view error) {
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
    return row;
}

// What the current row's texts lost on their way, when they lost anything.
std::optional<RowNote> textsNotCarried(const TransferContext& context) {
    if (!context.Sql_Access.anyTextLost()) return std::nullopt;
    RowNote note;
    note.problem = RowProblem::TextNotCarried;
    for (const LostText& lost : context.Sql_Access.lostTexts()) {
        if (!note.text.empty()) note.text += "; ";
        note.text += lost.column + ": \"" + lost.source + "\" na origem, gravado como \"" + lost.stored + "\"";
    }
    return note;
}

}  // namespace

// Never throws: the run goes on (or ends) as it would without a report.
void reportRow(TransferContext& context, const TableTransfer& transfer, int position, const RowNote& note,
               bool skipped, std::string_view error) noexcept {
    if (!context.report) return;
    try {
        context.report->row(listedRow(context, transfer, position, note, skipped, error));
    } catch (...) {
    }
}

void keepRow(TransferContext& context, const TableTransfer& transfer, int position, const RowNote& note,
             bool skipped) {
    if (context.keepListed) context.keepListed(listedRow(context, transfer, position, note, skipped, {}));
}

void reportTextsNotCarried(TransferContext& context, const TableTransfer& transfer, int position) noexcept {
    if (!context.report) return;
    try {
        if (const auto note = textsNotCarried(context)) reportRow(context, transfer, position, *note, false);
    } catch (...) {
    }
}

void keepTextsNotCarried(TransferContext& context, const TableTransfer& transfer, int position) {
    if (!context.keepListed) return;
    if (const auto note = textsNotCarried(context)) keepRow(context, transfer, position, *note, false);
}

RowOutcome transferRow(const TableTransfer& transfer, TransferContext& context, TableCounts& counts) {
    // A commit inside the row covers the rows before it; the row's own
    // commit comes once it is counted, so that the progress record written
    // with it counts the row as the rows it makes permanent.
    context.beforeRow.emplace(TablePoint{counts.read, counts, context.converters});
    context.rowPhase = RowPhase::Started;
    CommitPolicy& commits = context.commits;
    commits.hold();
    struct Held {
        TransferContext& context;
        bool released = false;
        ~Held() {
            if (!released) context.commits.letGo();
            context.rowPhase = RowPhase::Between;
        }
    } held{context};
    ++counts.read;
    // The row at which an error ends the run is listed as failed, and so
    // counted, unless it was inserted and only its commit failed: it is then
    // among the rows not committed.
    const int insertedBefore = commits.pendingWritten();
    auto countEndingRow = [&] {
        if (commits.pendingWritten() == insertedBefore) ++counts.failed;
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
    switch (outcome) {
        case RowOutcome::Written: ++counts.written; break;
        case RowOutcome::Failed: ++counts.failed; break;
        case RowOutcome::Skipped: ++counts.skipped; break;
        case RowOutcome::EndChain: ++counts.failed; break;
    }
    context.rowPhase = RowPhase::Counted;
    try {
        // What the report lists of the row is kept with its commit; the
        // report itself hears of it once the commit went through.
        if (outcome != RowOutcome::Written || result.warned()) {
            keepRow(context, transfer, counts.read, result.note(), outcome == RowOutcome::Skipped);
        }
        if (outcome == RowOutcome::Written) keepTextsNotCarried(context, transfer, counts.read);
        held.released = true;
        commits.release();
    } catch (const std::exception& error) {
        // The row's commit (or the keeping of its listing) failed: the row
        // ended the run, listed with its box.
        reportRow(context, transfer, counts.read, result.note(), false, error.what());
        throw;
    }
    if (outcome != RowOutcome::Written || result.warned()) {
        reportRow(context, transfer, counts.read, result.note(), outcome == RowOutcome::Skipped);
    }
    if (outcome == RowOutcome::Written) reportTextsNotCarried(context, transfer, counts.read);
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
    // A continued table starts from what its interrupted run committed.
    const SavedPoint* resumed = context.resume;
    context.resume = nullptr;
    double secondsBefore = 0;
    if (resumed) {
        const TableSummary& saved = resumed->point.tables.back();
        counts = saved;
        context.summary[entry].written = saved.written;
        secondsBefore = saved.seconds;
    }
    // The point a commit makes permanent, along the row-by-row path: between
    // rows, the rows so far; inside a row, those before it; once the row is
    // counted, those up to it, with the running code already past it.
    context.pointInTable = [&]() -> std::optional<TablePoint> {
        switch (context.rowPhase) {
            case RowPhase::Started: return context.beforeRow;
            case RowPhase::Counted: {
                TablePoint point{counts.read, counts, context.converters};
                if (transfer.restartsCounter) ++point.converters.ContadorCodigo;
                return point;
            }
            case RowPhase::Between: break;
        }
        return TablePoint{counts.read, counts, context.converters};
    };
    // Past the table, the point it ended at (none when it ended where no
    // commit may be made), for the run's last commit.
    struct PointOnExit {
        TransferContext& context;
        ~PointOnExit() {
            std::optional<TablePoint> last;
            try {
                last = context.pointInTable();
            } catch (...) {
            }
            context.pointInTable = [last] { return last; };
        }
    } pointOnExit{context};
    auto record = [&] {
        TableSummary& s = context.summary[entry];
        // Written rows count once their commit succeeds, and those not
        // committed when the run ends early: CommitPolicy keeps both.
        TableCounts rows = counts;
        rows.written = s.written;
        rows.notCommitted = s.notCommitted;
        static_cast<TableCounts&>(s) = rows;
        s.seconds = secondsBefore + std::chrono::duration<double>(Clock::now() - started).count();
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
    if (resumed) {
        // The rows the interrupted run committed are passed over, with the
        // converters and the running code as they were after them.
        restoreConverters(resumed->converters, context.converters);
        int passed = 0;
        for (; passed < resumed->point.position && !source.eof(); ++passed) source.next();
        if (passed < resumed->point.position) {
            throw std::runtime_error("The source table " + std::string(transfer.sourceTable) + " holds fewer rows (" +
                                     std::to_string(passed) + ") than the interrupted run had transferred (" +
                                     std::to_string(resumed->point.position) + "); it cannot be continued");
        }
        context.progress.advanceBy(passed);
        context.AdicionaStatus("Continuando a transferência interrompida: " + std::to_string(passed) +
                               " registros já lidos.");
    }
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
    // A continued run passes over the tables its interrupted run finished,
    // with their counts, and takes up the one it was in.
    std::size_t done = context.resume ? context.resume->point.tables.size() - 1 : 0;
    for (const TableTransfer* transfer : tableTransfers()) {
        if (done > 0) {
            context.summary.push_back(context.resume->point.tables[context.summary.size()]);
            --done;
            continue;
        }
        TransferEnd end = runTransfer(*transfer, context);
        if (end != TransferEnd::Done) return end;
    }
    return TransferEnd::Done;
}

}  // namespace carrelo
