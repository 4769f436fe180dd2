#include "transfer/migration.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

#include "db/source_connection.h"
#include "db/source_query.h"
#include "db/target_connection.h"
#include "db/target_statement.h"
#include "platform/utf8_path.h"
#include "transfer/converters.h"
#include "transfer/progress_bar.h"
#include "transfer/run_report.h"
#include "transfer/transfer_pattern.h"

namespace carrelo {

namespace {

// Rows per batch when the run commits less often than every row: past a
// hundred or so the cost per row hardly falls, and a block's text must stay
// within what the server prepares (which caps the wide tables lower).
constexpr int kRowsPerBatch = 200;

int rowsPerBatch(int commitEvery) {
    return commitEvery > 1 ? std::min(commitEvery, kRowsPerBatch) : 0;
}

bool sameTarget(const TargetParameters& a, const TargetParameters& b) {
    return a.host == b.host && a.port == b.port && a.database == b.database && a.user == b.user &&
           a.password == b.password;
}

std::vector<std::string> orDefault(std::vector<std::string> names) {
    return names.empty() ? defaultClientLibraryNames() : std::move(names);
}

RunEnd runEnd(LinkEnd end, bool error, const std::vector<TableSummary>& summary) {
    if (error) return RunEnd::EndedByError;
    switch (end) {
        case LinkEnd::Stopped: return RunEnd::Stopped;
        case LinkEnd::ChainEnded: return RunEnd::EndedByFailedOrder;
        case LinkEnd::Done: break;
    }
    for (const TableSummary& t : summary) {
        if (t.failed > 0) return RunEnd::CompleteWithFailures;
    }
    return RunEnd::Complete;
}

}  // namespace

struct Migration::State {
    State(OperatorPort& p, Settings s, RegionalSettings r, MigrationOptions o)
        : port(p),
          settings(std::move(s)),
          regional(std::move(r)),
          options(std::move(o)),
          today(options.today ? options.today : TodayFunction(systemToday)),
          target(orDefault(options.clientLibraryNames)),
          source(options.driverManagerNames),
          dtcadastro(regional, today),
          maoobra(regional),
          totalpagar(regional),
          Bar(port) {}

    OperatorPort& port;
    Settings settings;
    RegionalSettings regional;
    MigrationOptions options;
    TodayFunction today;

    // ZConexao_Firebird with ZQry_Firebird and ZQryBusca; ODBC_Access with Sql_Access.
    // The statements belong to one attachment: they are made after it and
    // dropped before it goes.
    TargetConnection target;
    std::unique_ptr<TargetCommand> ZQry_Firebird;
    std::unique_ptr<TargetQuery> ZQryBusca;
    SourceConnection source;
    std::unique_ptr<SourceQuery> Sql_Access;

    DateConverter dtcadastro;
    CurrencyConverter maoobra;
    CurrencyConverter totalpagar;
    ProgressBar Bar;
    std::int32_t TotalRegistros = 0;
    std::int32_t ContadorCodigo = 0;

    std::vector<TableSummary> summary;
    std::uint64_t preparedAtStart = 0;
    std::uint64_t prepared = 0;
    bool running = false;
    bool closeRequested = false;

    // The report of the run in progress, or why it could not be opened.
    std::optional<RunReport> report;
    std::string reportProblem;
    std::filesystem::path reportPath;

    void openReport(const RunInputs& inputs) {
        report.reset();
        reportProblem.clear();
        reportPath.clear();
        if (!options.writeReport) return;
        RunFacts facts{
            .sourcePath = inputs.accessPath,
            .targetPath = inputs.firebirdPath,
            .host = inputs.host,
            .regional = regional,
            .version = CARRELO_VERSION,
            .started = localTimeNow(),
        };
        try {
            ReportFiles files = reportFiles(options.reportPath, facts.started, inputs.accessPath);
            reportPath = files.html;
            report.emplace(std::move(files), std::move(facts));
        } catch (const std::exception& e) {
            reportProblem = e.what();
        }
    }

    // Once the run has ended; the operator hears of the report last of all.
    void finishReport(RunEnd end, const std::string& detail) noexcept {
        if (!report) return;
        try {
            report->finish(summary, end, detail);
        } catch (const std::exception& e) {
            reportProblem = e.what();
        }
        if (reportProblem.empty()) reportProblem = report->problem();
    }

    void tellReport() {
        if (!options.writeReport) return;
        if (report && reportProblem.empty()) port.reportWritten(utf8FromPath(reportPath));
        else port.reportFailed(utf8FromPath(reportPath), reportProblem);
        report.reset();
    }

    void dropTargetStatements() noexcept {
        ZQry_Firebird.reset();
        ZQryBusca.reset();
    }

    // Step 2 of the start. Connecting a connected target does nothing, unless
    // the operator changed what it should attach to: then it attaches anew.
    void connectTarget(const RunInputs& inputs) {
        TargetParameters wanted;
        wanted.database = inputs.firebirdPath;
        wanted.host = inputs.host;
        // Only a password with no character at all counts as empty.
        wanted.password = inputs.password.empty() ? settings.defaultTargetPassword : inputs.password;
        wanted.user = "SYSDBA";
        if (target.connected() && !sameTarget(target.parameters, wanted)) {
            dropTargetStatements();
            target.disconnect();
        }
        target.parameters = wanted;
        target.connect();
        if (!ZQry_Firebird) {
            ZQry_Firebird = std::make_unique<TargetCommand>(target, regional);
            ZQryBusca = std::make_unique<TargetQuery>(target, regional);
        }
    }

    // Step 6, the same for the source.
    void connectSource(const RunInputs& inputs) {
        std::vector<std::string> wanted = {"DBQ=" + inputs.accessPath, "pwd=" + settings.sourceDatabasePassword};
        if (source.connected() && source.params != wanted) {
            Sql_Access.reset();
            source.disconnect();
        }
        source.params = std::move(wanted);
        source.driverName = "Microsoft Access Driver (*.mdb)";
        source.connect();
        if (!Sql_Access) Sql_Access = std::make_unique<SourceQuery>(source, regional);
    }

    // What a run that an error ended left open goes before anything else
    // (ZQry_Firebird holds no result once it has executed).
    void closeLeftovers() noexcept {
        if (Sql_Access) Sql_Access->close();
        if (ZQryBusca) ZQryBusca->close();
    }

    bool stopRequested() { return closeRequested || port.stopRequested(); }

    // Button1Click, steps 1 to 9: how far the chain went.
    LinkEnd run(const RunInputs& inputs, std::optional<CommitPolicy>& commits) {
        closeLeftovers();
        port.addStatus("Conectando ao banco de dados Firebird 2.5");
        connectTarget(inputs);
        preparedAtStart = target.statementsPrepared();
        commits.emplace(target, options.commitEvery);
        port.addStatus("Conectado ao Firebird 2.5");
        port.addStatus("Conectando ao banco de dados MS Acces");
        port.processPendingMessages();
        if (stopRequested()) return LinkEnd::Stopped;
        connectSource(inputs);
        port.addStatus("Conectado Ms Access");
        port.processPendingMessages();
        if (stopRequested()) return LinkEnd::Stopped;

        TransferContext context{
            .port = port,
            .regional = regional,
            .ZConexao_Firebird = target,
            .Sql_Access = *Sql_Access,
            .ZQry_Firebird = *ZQry_Firebird,
            .ZQryBusca = *ZQryBusca,
            .commits = *commits,
            .Bar = Bar,
            .dtcadastro = dtcadastro,
            .maoobra = maoobra,
            .totalpagar = totalpagar,
            .TotalRegistros = TotalRegistros,
            .ContadorCodigo = ContadorCodigo,
            .today = today,
            .stopRequested = [this] { return stopRequested(); },
            .rowsPerBatch = rowsPerBatch(options.commitEvery),
            .summary = summary,
            .report = report ? &*report : nullptr,
            .rowNote = {},
        };
        return runChain(context);
    }

    void disconnectAll() noexcept {
        dropTargetStatements();
        target.disconnect();
        Sql_Access.reset();
        source.disconnect();
    }
};

Migration::Migration(OperatorPort& port, Settings settings, RegionalSettings regional, MigrationOptions options)
    : state_(std::make_unique<State>(port, std::move(settings), std::move(regional), std::move(options))) {}

Migration::~Migration() { state_->disconnectAll(); }

bool Migration::start(const RunInputs& inputs) {
    State& s = *state_;
    if (s.running) return false;
    s.running = true;
    s.closeRequested = false;
    s.summary.clear();
    s.prepared = 0;
    s.openReport(inputs);
    std::optional<CommitPolicy> commits;
    LinkEnd end = LinkEnd::Stopped;
    std::optional<std::string> error;
    try {
        end = s.run(inputs, commits);
        // A row that ended the chain, or a stop, has committed already; this
        // is for a run that ended any other way.
        if (commits) commits->flush();
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "Unknown error";
    }
    if (error && commits && commits->pending()) {
        // Keep what the rows before the error wrote.
        try {
            commits->flush();
        } catch (...) {
        }
    }
    if (s.target.connected()) s.prepared = s.target.statementsPrepared() - s.preparedAtStart;
    s.running = false;
    if (s.closeRequested) {
        s.disconnectAll();
        s.closeRequested = false;
    }
    s.finishReport(runEnd(end, error.has_value(), s.summary), error.value_or(std::string()));
    if (error) s.port.showGeneralError(*error);
    s.tellReport();
    return !error && end == LinkEnd::Done;
}

bool Migration::running() const { return state_->running; }

void Migration::disconnect() noexcept {
    State& s = *state_;
    // Closing under a running transfer: the run stops at its next row
    // boundary, after that row's commit, and disconnects then.
    if (s.running) {
        s.closeRequested = true;
        return;
    }
    s.disconnectAll();
}

const std::vector<TableSummary>& Migration::summary() const { return state_->summary; }

std::uint64_t Migration::statementsPrepared() const { return state_->prepared; }

}  // namespace carrelo
