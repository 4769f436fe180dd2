#include "transfer/migration.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/source_connection.h"
#include "db/source_query.h"
#include "db/target_connection.h"
#include "db/target_failure.h"
#include "db/target_location.h"
#include "db/target_statement.h"
#include "platform/file_identity.h"
#include "platform/utf8_path.h"
#include "transfer/converters.h"
#include "transfer/progress_bar.h"
#include "transfer/progress_record.h"
#include "transfer/run_report.h"
#include "transfer/source_check.h"
#include "transfer/transfer_context.h"
#include "transfer/transfer_pattern.h"

namespace carrelo {

TableSummary totalOf(const std::vector<TableSummary>& summary, std::string table) {
    TableSummary total{std::move(table)};
    for (const TableSummary& t : summary) {
        total += t;
        total.seconds += t.seconds;
    }
    return total;
}

namespace {

// Rows per batch when the run commits less often than every row: past a
// hundred or so the cost per row hardly falls, and a block's text must stay
// within what the server prepares (which caps the wide tables lower).
constexpr int kRowsPerBatch = 200;

// A run that commits every row sends them one by one: each row is committed
// on its own before the next one's outcome is shown. So does one through the
// embedded engine (see MigrationOptions::batchesWhenEmbedded).
int rowsPerBatch(const MigrationOptions& options, bool embedded) {
    if (embedded && !options.batchesWhenEmbedded) return 0;
    if (options.singleTransaction || options.check) return kRowsPerBatch;
    return options.commitEvery > 1 ? std::min(options.commitEvery, kRowsPerBatch) : 0;
}

bool sameTarget(const TargetParameters& a, const TargetParameters& b) {
    return a.host == b.host && a.port == b.port && a.database == b.database && a.user == b.user &&
           a.password == b.password;
}

std::vector<std::string> orDefault(std::vector<std::string> names) {
    return names.empty() ? defaultClientLibraryNames() : std::move(names);
}

RunEnd runEnd(TransferEnd end, bool error, const std::vector<TableSummary>& summary) {
    if (error) return RunEnd::EndedByError;
    switch (end) {
        case TransferEnd::Stopped: return RunEnd::Stopped;
        case TransferEnd::ChainEnded: return RunEnd::EndedByFailedOrder;
        case TransferEnd::Done: break;
    }
    for (const TableSummary& t : summary) {
        if (t.failed > 0) return RunEnd::CompleteWithFailures;
    }
    return RunEnd::Complete;
}

constexpr const char* kRecordsHeldCaption = "Banco de dados já contém registros";

std::string recordsHeldText(const std::vector<std::pair<std::string, std::int64_t>>& held) {
    std::string text = "O banco de dados de destino já contém registros:\n";
    for (const auto& [table, rows] : held) {
        if (rows > 0) text += table + ": " + std::to_string(rows) + "\n";
    }
    text += "\nTransferir novamente duplicará estes registros.\n\nDeseja continuar mesmo assim?";
    return text;
}

constexpr const char* kContinueCaption = "Transferência interrompida";

std::string continueText(const std::string& source, const std::vector<std::pair<std::string, std::int64_t>>& held) {
    std::string text = "O banco de dados de destino contém uma transferência interrompida deste mesmo arquivo:\n" +
                       source + "\n\nRegistros já gravados:\n";
    for (const auto& [table, rows] : held) {
        if (rows > 0) text += table + ": " + std::to_string(rows) + "\n";
    }
    text += "\nContinuar grava somente os registros que faltam, nenhum duas vezes.\n\nDeseja continuá-la de onde "
            "parou?";
    return text;
}

std::string resumeRefused(const std::string& database, const std::string& why) {
    return "The run into " + database + " cannot be continued: " + why;
}

std::string withFullStop(std::string text) {
    if (!text.empty() && text.back() != '.') text += '.';
    return text;
}

std::string inUseText(const std::string& database) {
    return "The database " + database +
           " is being written by another run (or another program) right now; nothing was written. Start again "
           "when it has ended";
}

// "select" with each of `expressions` as a column, "from RDB$DATABASE": one
// row of answers in one round trip.
void selectOneRow(TargetQuery& query, const std::vector<std::string>& expressions) {
    query.addLine("select");
    for (std::size_t i = 0; i < expressions.size(); ++i)
        query.addLine(expressions[i] + (i + 1 < expressions.size() ? "," : ""));
    query.addLine("from RDB$DATABASE");
}

// The error that ended a run, as the report tells it: in the operator's
// Portuguese, with the message of the component that raised it (the client
// library, the driver or this program) quoted as it was given.
std::string reportTextOf(const std::string& error, TargetFailure failure, bool rolledBack, int notCommitted,
                         bool check) {
    std::string text;
    switch (failure) {
        case TargetFailure::Connection: text = "A conexão com o banco de dados de destino foi perdida. "; break;
        case TargetFailure::Database: text = "O banco de dados de destino não aceita mais gravações. "; break;
        case TargetFailure::Row: break;
    }
    if (check) {
        text += "Nada foi gravado: a verificação é uma só transação, nunca confirmada. ";
    } else if (rolledBack) {
        text += "Nada desta transferência foi mantido: ela era uma só transação, e foi desfeita. ";
    } else if (failure == TargetFailure::Connection || notCommitted > 0) {
        text += "Os registros gravados antes da última confirmação foram mantidos; gravados depois dela, não "
                "confirmados: " +
                std::to_string(notCommitted) + ". ";
    }
    return text + "Mensagem original: " + withFullStop(error);
}

int notCommitted(const std::vector<TableSummary>& summary) {
    int rows = 0;
    for (const TableSummary& t : summary) rows += t.notCommitted;
    return rows;
}

}  // namespace

struct Migration::State {
    State(OperatorPort& p, Settings s, RegionalSettings r, MigrationOptions o)
        : port(p),
          settings(std::move(s)),
          regional(std::move(r)),
          texts(regional),
          options(std::move(o)),
          today(options.today ? options.today : TodayFunction(systemToday)),
          target(orDefault(options.clientLibraryNames)),
          source(options.driverManagerNames),
          converters{DateConverter(texts, today), CurrencyConverter(texts), CurrencyConverter(texts)},
          progress(port) {}

    OperatorPort& port;
    Settings settings;
    RegionalSettings regional;
    // The regional settings with the code page the source's texts are held
    // in for this run (Sql_Access's textSettings): what the statements, the
    // converters and the transfers read those texts by.
    RegionalSettings texts;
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

    RowConverters converters;
    ProgressBar progress;
    std::int32_t TotalRegistros = 0;

    std::vector<TableSummary> summary;
    bool rolledBack = false;
    bool realRunRefused = false;
    // A check's word on the unfinished run the target holds (empty: none).
    std::string unfinishedRunText;
    // A check's key generators and their values at its start ("GEN_X", "12").
    std::vector<std::pair<std::string, std::string>> generators;
    // What ended the last run, in the report's words (empty: nothing did).
    std::string reportDetail;
    std::uint64_t preparedAtStart = 0;
    std::uint64_t prepared = 0;
    bool running = false;
    bool closeRequested = false;

    // The report of the run in progress, or why it could not be opened.
    std::optional<RunReport> report;
    std::string reportProblem;
    std::filesystem::path reportPath;
    std::filesystem::path reportProblemPath;  // the file or folder that could not be written
    // The target file the run attached to, when it is on this machine.
    std::optional<FileIdentity> targetFile;

    // The run's progress in the target (null until the run knows it writes
    // rows), the point an interrupted run reached when this one continues
    // it, and where the rows of the table in hand stand at a commit.
    std::optional<ProgressRecord> record;
    bool recording = false;
    std::optional<SavedPoint> resumeFrom;
    std::function<std::optional<TablePoint>()> pointInTable;

    void openReport(const RunInputs& inputs) {
        report.reset();
        reportProblem.clear();
        reportPath.clear();
        reportProblemPath.clear();
        if (!options.writeReport) return;
        RunFacts facts{
            .sourcePath = inputs.accessPath,
            .targetPath = inputs.firebirdPath,
            .host = inputs.host,
            .server = {},
            .clientLibrary = {},
            .regional = regional,
            .version = CARRELO_VERSION,
            .started = localTimeNow(),
            .check = options.check,
        };
        try {
            ReportFiles files = reportFiles(options.reportPath, facts.started, inputs.accessPath);
            reportPath = files.html;
            report.emplace(std::move(files), std::move(facts));
        } catch (const ReportWriteError& e) {
            reportProblem = e.what();
            reportProblemPath = e.path();
        } catch (const std::exception& e) {
            reportProblem = e.what();
        }
    }

    // Once the run has ended; the operator hears of the report last of all.
    void finishReport(RunEnd end, const std::string& detail) noexcept {
        if (!report) return;
        try {
            report->finish(summary, end, detail, rolledBack);
        } catch (const std::exception& e) {
            reportProblem = e.what();
        }
        if (reportProblem.empty()) {
            reportProblem = report->problem();
            reportProblemPath = report->problemPath();
        }
    }

    void tellReport() {
        if (!options.writeReport) return;
        if (report && reportProblem.empty()) {
            port.reportWritten(utf8FromPath(reportPath));
        } else {
            // The path that failed: the page's folder, the page or the CSV.
            port.reportFailed(utf8FromPath(reportProblemPath.empty() ? reportPath : reportProblemPath), reportProblem);
        }
        report.reset();
    }

    void dropTargetStatements() noexcept {
        ZQry_Firebird.reset();
        ZQryBusca.reset();
    }

    // Attaches to the target as SYSDBA. A connected target stays attached
    // unless the operator changed what it should attach to: then it attaches anew.
    void connectTarget(const RunInputs& inputs) {
        TargetParameters wanted;
        wanted.database = inputs.firebirdPath;
        wanted.host = inputs.host;
        // Only a password with no character at all counts as empty.
        wanted.password = inputs.password.empty() ? settings.defaultTargetPassword : inputs.password;
        wanted.user = "SYSDBA";
        wanted.connectTimeoutSeconds = options.connectTimeoutSeconds;
        if (target.connected() && !sameTarget(target.parameters, wanted)) {
            dropTargetStatements();
            target.disconnect();
        }
        target.parameters = wanted;
        target.connect([this] { return stopRequested(); });
        if (!ZQry_Firebird) {
            ZQry_Firebird = std::make_unique<TargetCommand>(target, texts);
            ZQryBusca = std::make_unique<TargetQuery>(target, texts);
        }
    }

    // connectTarget, with an error that says why the attachment was not made
    // (no attachment was ever there to be lost). False when the operator
    // stopped the attempt.
    bool attachTarget(const RunInputs& inputs) {
        try {
            connectTarget(inputs);
        } catch (const ConnectStopped&) {
            return false;
        } catch (const std::exception& e) {
            if (openedByAnotherEngine(e)) throw std::runtime_error(inUseText(inputs.firebirdPath));
            if (serverUnreachable(e)) {
                throw std::runtime_error("The Firebird server on " + inputs.host +
                                         " could not be reached; nothing was written (" + e.what() + ")");
            }
            if (targetFailureOf(e) == TargetFailure::Connection) throw std::runtime_error(e.what());
            throw;
        }
        return true;
    }

    // Where the file is on this machine, the run can tell whether the path
    // still names the file it attached to.
    void watchTargetFile(const RunInputs& inputs) {
        targetFile.reset();
        if (!serverOnThisMachine(inputs.host)) return;
        try {
            targetFile = fileIdentity(pathFromUtf8(inputs.firebirdPath));
        } catch (const std::exception&) {
            // No right to look: nothing to compare with later.
        }
    }

    // At a table's end, after its commit: a file deleted or replaced under
    // the run would take every row with it, while the server goes on writing
    // into it unheard.
    void checkTargetFile(const std::string& database) {
        if (!targetFile) return;
        std::optional<FileIdentity> now;
        try {
            now = fileIdentity(pathFromUtf8(database));
        } catch (const std::exception&) {
            return;
        }
        if (now == targetFile) return;
        throw std::runtime_error("The target database file " + database +
                                 (now ? " was replaced by another file during the run; what this run wrote is not "
                                        "in the file that now has its name"
                                      : " was deleted during the run; what this run wrote went with it") +
                                 ". The run was stopped");
    }

    // Opens the source the same way: a connected source stays open unless the
    // file or the password changed.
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
        // A UTF8 target takes every character the source holds, so the texts
        // are read in UTF-8, whatever the system's code page. A NONE target
        // stores the code page's bytes: the texts are held in it, and a
        // character it lacks is reported with its row.
        Sql_Access->setTextForm(target.characterSet() == "NONE" ? SourceTextForm::CodePage : SourceTextForm::Utf8);
        texts = Sql_Access->textSettings();
    }

    // What a run that an error ended left open goes before anything else
    // (ZQry_Firebird holds no result once it has executed).
    void closeLeftovers() noexcept {
        if (Sql_Access) Sql_Access->close();
        if (ZQryBusca) ZQryBusca->close();
    }

    bool stopRequested() { return closeRequested || port.stopRequested(); }

    // Button1Click: both connections with their status lines, then the
    // transfer chain; how far the chain went.
    TransferEnd run(const RunInputs& inputs, std::optional<CommitPolicy>& commits) {
        closeLeftovers();
        if (options.check && options.resume) {
            throw std::runtime_error("A check keeps nothing and continues no run: it cannot be a continued run");
        }
        port.AdicionaStatus("Conectando ao banco de dados Firebird 2.5");
        if (!attachTarget(inputs)) return TransferEnd::Stopped;
        watchTargetFile(inputs);
        // Part of attaching, not of the transfer: not among the statements the run prepares.
        requireTargetTables(inputs);
        if (!options.check) dropUnreadableRecord();
        record.emplace(target, regional);
        const std::optional<UnfinishedRun> unfinished = record->read();
        preparedAtStart = target.statementsPrepared();
        reserveTargetTables(inputs, unfinished.has_value());
        if (options.check) {
            rememberGenerators();
            commits.emplace(CommitPolicy::rehearsal(target, summary));
        } else {
            commits.emplace(target, options.commitEvery, options.singleTransaction, summary);
        }
        port.AdicionaStatus("Conectado ao Firebird 2.5");
        const std::string server = target.server().describe();
        port.targetAttached(server, inputs.host, target.server().clientLibrary);
        if (report) report->serverKnown(server, target.server().clientLibrary);
        port.AdicionaStatus("Conectando ao banco de dados MS Acces");
        port.processPendingMessages();
        if (stopRequested()) return TransferEnd::Stopped;
        connectSource(inputs);
        checkSourceHoldsTheChain(source, regional, inputs.accessPath);
        port.AdicionaStatus("Conectado Ms Access");
        port.processPendingMessages();
        if (stopRequested()) return TransferEnd::Stopped;
        if (options.resume) {
            takeUpUnfinished(inputs, unfinished);
        } else if (options.check) {
            if (unfinished) tellUnfinished(inputs, unfinished);
            if (!goOnWithRecordsHeld()) return TransferEnd::Stopped;
        } else {
            // Not continued (declined, or not of this source): the records
            // are records, and the records-held question decides as for any
            // target (so --append keeps its meaning).
            if (!offerToContinue(inputs, unfinished) && !goOnWithRecordsHeld()) return TransferEnd::Stopped;
        }
        if (!options.keepProgress || options.check) {
            // Measured without it, or a check: nothing of ours is written
            // (making the tables would commit).
        } else if (!resumeFrom) {
            beginRecord(inputs, unfinished.has_value());
        } else {
            // The report covers the whole migration: first the rows the
            // interrupted part listed.
            for (ReportedRow& row : record->listed()) {
                if (report) report->row(std::move(row));
            }
        }
        if (!options.singleTransaction && options.keepProgress && !options.check) {
            commits->beforeEachCommit([this] { writeProgress(); });
            commits->mayFlushWhen([this] { return pointKnown(); });
            recording = true;
        }

        TransferContext context{
            .port = port,
            .regional = texts,
            .ZConexao_Firebird = target,
            .Sql_Access = *Sql_Access,
            .ZQry_Firebird = *ZQry_Firebird,
            .ZQryBusca = *ZQryBusca,
            .commits = *commits,
            .progress = progress,
            .converters = converters,
            .TotalRegistros = TotalRegistros,
            .today = today,
            .stopRequested = [this] { return stopRequested(); },
            .rowsPerBatch = rowsPerBatch(options, inputs.host.empty()),
            .summary = summary,
            .report = report ? &*report : nullptr,
            .checkTarget = [this, database = inputs.firebirdPath] { checkTargetFile(database); },
            .pointInTable = pointInTable,
            .resume = resumeFrom ? &*resumeFrom : nullptr,
            .keepListed = recording ? std::function<void(const ReportedRow&)>(
                                          [this](const ReportedRow& row) { record->list(row); })
                                    : nullptr,
            .rowPhase = RowPhase::Between,
            .beforeRow = std::nullopt,
        };
        return runChain(context);
    }

    // What a continued run starts from: the unfinished run of this source
    // that the target holds. Anything else is refused, before a row is written.
    void takeUpUnfinished(const RunInputs& inputs, const std::optional<UnfinishedRun>& unfinished) {
        const std::string& database = inputs.firebirdPath;
        if (!unfinished) {
            const auto held = rowsHeld();
            if (std::any_of(held.begin(), held.end(), [](const auto& t) { return t.second > 0; })) {
                throw std::runtime_error(resumeRefused(
                    database, "it holds records, but no unfinished run of this program; nothing was written"));
            }
            // Stopped before its first commit: nothing of it is there, and
            // the run starts from the beginning.
            port.AdicionaStatus("Nenhuma transferência interrompida neste banco de dados: começando do início.");
            return;
        }
        if (unfinished->singleTransaction) {
            throw std::runtime_error(resumeRefused(
                database, "the interrupted run was one transaction (--single-transaction), so nothing of it was "
                          "kept; run it again from the beginning, without --resume"));
        }
        if (sourceFingerprint(inputs.accessPath) != unfinished->fingerprint) {
            throw std::runtime_error(resumeRefused(
                database, "the source file " + inputs.accessPath +
                              " is not the one the interrupted run read (another file, or the same file changed "
                              "since); nothing was written"));
        }
        if (unfinished->state.empty()) return;  // no row of it was committed: from the beginning
        std::optional<SavedPoint> saved = readProgressText(unfinished->state);
        const auto chain = tableTransfers();
        bool matches = saved && !saved->point.tables.empty() && saved->point.tables.size() <= chain.size();
        for (std::size_t i = 0; matches && i < saved->point.tables.size(); ++i) {
            matches = saved->point.tables[i].table == chain[i]->sourceTable;
        }
        if (!matches) {
            throw std::runtime_error(resumeRefused(
                database, std::string("its progress record (the table ") + kProgressTable +
                              ") was not written by this version of the program; nothing was written"));
        }
        resumeFrom = std::move(saved);
    }

    // A run started without --resume into a target that holds records an
    // unfinished run of ours wrote: the operator is first offered to continue
    // it when it is of this very source (the records-held question's Yes
    // would write its first part twice). One that cannot be continued is
    // said in a status line. True: the run continues it.
    bool offerToContinue(const RunInputs& inputs, const std::optional<UnfinishedRun>& unfinished) {
        if (!unfinished) return false;
        const auto held = rowsHeld();
        if (std::none_of(held.begin(), held.end(), [](const auto& t) { return t.second > 0; })) {
            return false;  // it committed no row: a new run goes over it
        }
        if (unfinished->singleTransaction) {
            // Nothing of it was kept: the records are older than it.
            port.AdicionaStatus(
                "O banco de dados contém uma transferência interrompida feita numa só transação; nada dela foi "
                "mantido.");
            return false;
        }
        try {
            takeUpUnfinished(inputs, unfinished);
        } catch (const std::runtime_error&) {
            port.AdicionaStatus(
                sourceFingerprint(inputs.accessPath) != unfinished->fingerprint
                    ? "O banco de dados de destino contém uma transferência interrompida de outro banco antigo, ou "
                      "deste mesmo arquivo alterado depois da parada: ela só pode ser continuada com o arquivo que "
                      "lia, sem alterações."
                    : "O banco de dados de destino contém uma transferência interrompida gravada por outra versão "
                      "deste programa: ela não pode ser continuada.");
            resumeFrom.reset();
            return false;
        }
        // It committed no row: the records held are older than it.
        if (!resumeFrom) return false;
        if (port.askToContinue(continueText(inputs.accessPath, held), kContinueCaption)) {
            port.AdicionaStatus("Continuando a transferência interrompida de onde parou.");
            return true;
        }
        resumeFrom.reset();
        return false;
    }

    // A check leaves an unfinished run the target holds as it is: it says
    // what a continued run would do with it, and rehearses the whole run.
    void tellUnfinished(const RunInputs& inputs, const std::optional<UnfinishedRun>& unfinished) {
        std::string text;
        try {
            takeUpUnfinished(inputs, unfinished);
            unfinishedRunText = "The target holds an unfinished run of this source: carrelo-cli --resume would "
                                "continue it where it stopped.";
            text = "Verificação: o banco de dados contém uma transferência interrompida desta mesma origem; uma "
                   "transferência real com --resume a continuaria de onde parou. A verificação não a altera.";
        } catch (const std::runtime_error& e) {
            unfinishedRunText = std::string("The target holds an unfinished run that --resume would refuse: ") +
                                withFullStop(e.what());
            text = "Verificação: o banco de dados contém uma transferência interrompida que --resume não "
                   "continuaria (outro banco antigo, o mesmo alterado depois da parada, ou uma transferência numa só "
                   "transação). A verificação não a altera.";
        }
        resumeFrom.reset();
        port.AdicionaStatus(text);
        if (report) report->note(text);
    }

    // A new run: its progress record, committed before the first row (the
    // table is made outside the reservation, which only names tables that exist).
    void beginRecord(const RunInputs& inputs, bool recordExists) {
        const std::string fingerprint = sourceFingerprint(inputs.accessPath);
        if (!recordExists) target.reserve({});
        record->begin(fingerprint, options.singleTransaction);
        if (!recordExists) reserveTargetTables(inputs, true);
    }

    // Inside each commit: where the run stands, with the rows it makes permanent.
    void writeProgress() {
        std::optional<TablePoint> point = pointInTable ? pointInTable() : std::nullopt;
        if (!point || summary.empty()) {
            throw std::logic_error("a commit was asked for where the run's progress cannot be told");
        }
        RunPoint run;
        run.tables = summary;
        TableSummary& current = run.tables.back();
        static_cast<TableCounts&>(current) = point->counts;
        current.notCommitted = 0;
        run.position = point->position;
        record->write(run, point->converters);
    }

    // Whether the run's last commit may be made: a batch half settled (an
    // error left in its middle) is no point a continued run could start from.
    bool pointKnown() {
        if (!recording) return true;
        try {
            return pointInTable && pointInTable().has_value();
        } catch (...) {
            return false;
        }
    }

    // Two runs into one database would both write every row: the run holds
    // its tables for protected write until it ends, so a second run is
    // refused at its start while the database stays readable.
    void reserveTargetTables(const RunInputs& inputs, bool withRecord) {
        try {
            std::vector<std::string> tables = chainTargetTables();
            if (withRecord) {
                tables.emplace_back(kProgressTable);
                tables.emplace_back(kListedTable);
            }
            target.reserve(tables);
        } catch (const std::exception& e) {
            if (!reservedElsewhere(e)) throw;
            // The attachment goes with the refusal: the server drops no table
            // an attachment has named, and the run writing now drops its
            // progress tables at its end.
            target.disconnect();
            throw std::runtime_error(inUseText(inputs.firebirdPath));
        }
    }

    // A target without the run's tables (another program's database, one
    // made by hand) would be refused by the reservation with the client
    // library's words about a transaction parameter; the operator is told
    // which tables are missing instead, before anything is written.
    void requireTargetTables(const RunInputs& inputs) {
        const std::vector<std::string> tables = chainTargetTables();
        TargetQuery query(target, regional, "ZConexao_Firebird");
        query.addLine("select");
        for (std::size_t i = 0; i < tables.size(); ++i) {
            query.addLine("(select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = '" + tables[i] +
                          "' and RDB$VIEW_BLR is null) as " + tables[i] + (i + 1 < tables.size() ? "," : ""));
        }
        query.addLine("from RDB$DATABASE");
        query.open();
        std::vector<std::string> missing;
        for (const std::string& table : tables) {
            if (query.field(table).asNumber() < 1) missing.push_back(table);
        }
        if (missing.empty()) return;
        std::string names;
        for (std::size_t i = 0; i < missing.size(); ++i) {
            names += (i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ") + missing[i];
        }
        throw std::runtime_error("The target database " + inputs.firebirdPath + " lacks the table" +
                                 (missing.size() == 1 ? " " : "s ") + names +
                                 ", which the transfer writes; nothing was written");
    }

    // Rows already in the target would be duplicated by a new run: the
    // operator decides, No being the answer when nobody does.
    bool goOnWithRecordsHeld() {
        const auto held = rowsHeld();
        const bool any = std::any_of(held.begin(), held.end(), [](const auto& t) { return t.second > 0; });
        if (!any || port.askYesNo(recordsHeldText(held), kRecordsHeldCaption)) return true;
        if (options.check) {
            // A check changes nothing, so it goes on (as a real run the
            // operator consented to would), and says where a real run stops.
            realRunRefused = true;
            port.AdicionaStatus(kRealRunRefusedText);
            if (report) report->note(kRealRunRefusedText);
            return true;
        }
        port.AdicionaStatus("Transferência cancelada: o banco de dados já contém registros.");
        return false;
    }

    static constexpr const char* kRealRunRefusedText =
        "Verificação: uma transferência real seria cancelada aqui, pois o banco de dados já contém registros; a "
        "verificação continua como se a transferência fosse confirmada.";

    // Generators are outside every transaction: what the check's inserts
    // drew from them stays drawn after the rollback, and the real run would
    // number its rows from further on. Their values are read at the start,
    // with the tables reserved, and put back at the end.
    void rememberGenerators() {
        generators.clear();
        // Kept only once every value is read: a name without its value
        // would be put back to nothing.
        std::vector<std::pair<std::string, std::string>> read;
        const std::vector<std::string> tables = chainTargetTables();
        TargetQuery names(target, regional, "ZConexao_Firebird");
        names.addLine("select list(distinct trim(d.RDB$DEPENDED_ON_NAME), ',') as NAMES from RDB$DEPENDENCIES d");
        names.addLine("join RDB$TRIGGERS t on t.RDB$TRIGGER_NAME = d.RDB$DEPENDENT_NAME");
        std::string in;
        for (const std::string& table : tables) in += (in.empty() ? "'" : ", '") + table + "'";
        names.addLine("where d.RDB$DEPENDED_ON_TYPE = 14 and d.RDB$DEPENDENT_TYPE = 2 and t.RDB$RELATION_NAME in (" +
                      in + ")");
        names.open();
        const std::string list = names.field("NAMES").asText();
        for (std::size_t at = 0; at < list.size();) {
            const std::size_t comma = std::min(list.find(',', at), list.size());
            if (comma > at) read.emplace_back(list.substr(at, comma - at), std::string());
            at = comma + 1;
        }
        if (read.empty()) return;
        TargetQuery values(target, regional, "ZConexao_Firebird");
        std::vector<std::string> columns;
        for (std::size_t i = 0; i < read.size(); ++i)
            columns.push_back("cast(gen_id(" + quotedName(read[i].first) + ", 0) as varchar(21)) as G" + std::to_string(i));
        selectOneRow(values, columns);
        values.open();
        for (std::size_t i = 0; i < read.size(); ++i) {
            read[i].second = values.field("G" + std::to_string(i)).asText();
            if (read[i].second.empty()) throw std::runtime_error("The key generator " + read[i].first + " has no value");
        }
        generators = std::move(read);
    }

    // Before the reservation is released: nobody else drew from them since.
    void putGeneratorsBack() {
        if (generators.empty()) return;
        TargetQuery query(target, regional, "ZConexao_Firebird");
        std::vector<std::string> columns;
        for (std::size_t i = 0; i < generators.size(); ++i) {
            const std::string name = quotedName(generators[i].first);
            columns.push_back("gen_id(" + name + ", " + generators[i].second + " - gen_id(" + name + ", 0)) as G" +
                              std::to_string(i));
        }
        selectOneRow(query, columns);
        query.open();
    }

    static std::string quotedName(const std::string& name) {
        std::string quoted = "\"";
        for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        return quoted + '"';
    }

    std::vector<std::pair<std::string, std::int64_t>> rowsHeld() {
        const std::vector<std::string> tables = chainTargetTables();
        TargetQuery query(target, regional, "ZConexao_Firebird");
        std::vector<std::string> columns;
        for (const std::string& table : tables) columns.push_back("(select count(*) from " + table + ") as " + table);
        selectOneRow(query, columns);
        query.open();
        std::vector<std::pair<std::string, std::int64_t>> held;
        for (const std::string& table : tables) {
            held.emplace_back(table, static_cast<std::int64_t>(query.field(table).asNumber()));
        }
        return held;
    }

    // The end of a run: its rows committed, or undone when it was one
    // transaction that ended early; the reservation released, or the
    // attachment dropped when the connection is gone, so that the next run
    // attaches anew. Returns what the general error says, if anything.
    std::optional<std::string> endRun(std::optional<CommitPolicy>& commits, bool complete, bool ended,
                                      std::optional<std::string> error, TargetFailure failure) {
        bool connectionGone = failure == TargetFailure::Connection;
        // A failure while ending: the connection may be gone with it, and
        // the first error is the one told.
        auto failedWhileEnding = [&](const std::exception& e) {
            connectionGone = targetFailureOf(e) == TargetFailure::Connection;
            if (!error) {
                error = e.what();
                failure = targetFailureOf(e);
            }
        };
        if (commits && commits->keepsNothing()) {
            if (!connectionGone) {
                commits->rollBack();
                try {
                    putGeneratorsBack();
                    generators.clear();
                } catch (const std::exception& e) {
                    failedWhileEnding(e);
                }
            }
            // Counts what was rehearsed; the server undoes the rest.
            commits->abandon();
        } else if (commits) {
            const bool keep = !commits->singleTransaction() || (complete && !error);
            if (connectionGone) {
                // Nothing more is asked of a connection that is gone: the
                // server undoes what it did not commit.
                commits->abandon();
            } else if (!keep || !pointKnown()) {
                // Rows of a batch half settled go with their batch: a
                // continued run writes them again.
                commits->rollBack();
            } else {
                try {
                    commits->finish();
                    // The run has ended: nothing of ours stays in the target.
                    if (ended && !error && record && options.keepProgress) dropRecord();
                } catch (const std::exception& e) {
                    failedWhileEnding(e);
                    commits->abandon();
                }
            }
            rolledBack = commits->singleTransaction() && !keep && !summary.empty();
        }
        if (connectionGone) {
            target.forget();
            dropTargetStatements();
        } else if (target.connected()) {
            try {
                target.reserve({});
            } catch (...) {
            }
        }
        if (!error) return std::nullopt;
        reportDetail = reportTextOf(*error, failure, rolledBack, notCommitted(summary), options.check);
        if (options.check && !generators.empty()) {
            reportDetail += " Os geradores de chaves ficaram adiantados: uma transferência real numera seus registros a "
                            "partir de mais adiante.";
        }
        std::string message = *error;
        if (failure == TargetFailure::Connection) {
            message = "The connection to the target database was lost (" + message + ")";
        }
        if (options.check) {
            message = withFullStop(message) + " Nothing was written: a check is one transaction, never committed.";
            if (!generators.empty()) {
                message += " The key generators keep what the check drew from them: a real run numbers its rows "
                           "from further on.";
            }
        } else if (rolledBack) {
            message = withFullStop(message) +
                      " Nothing of this run was kept: it was one transaction, and it was rolled back.";
        } else if (failure == TargetFailure::Connection || notCommitted(summary) > 0) {
            message = withFullStop(message) +
                      " The rows written before the last commit are kept; rows written after it, not committed: " +
                      std::to_string(notCommitted(summary)) + ".";
        }
        return message;
    }

    // The server drops a table only once no attachment holds it: this one
    // has it in its metadata until it detaches. The next run attaches anew.
    void dropRecord() {
        record.reset();
        dropTargetStatements();
        const TargetParameters parameters = target.parameters;
        target.disconnect();
        TargetConnection own(orDefault(options.clientLibraryNames));
        own.parameters = parameters;
        own.connect();
        ProgressRecord(own, regional).drop();
        own.disconnect();
    }

    // Progress tables left half-made by a program killed while making or
    // dropping them hold nothing a run could continue from, and would stop
    // every later run: they go, from an attachment of their own, while this
    // run's attachment is away (a table dropped in one attachment and made
    // again in another one of the same engine is not found there under its
    // number), and a run makes them anew.
    void dropUnreadableRecord() {
        if (!ProgressRecord(target, regional).anyThere()) return;
        TargetConnection own(orDefault(options.clientLibraryNames));
        own.parameters = target.parameters;
        own.connect();
        ProgressRecord left(own, regional);
        if (left.readable()) {
            own.disconnect();
            return;
        }
        port.AdicionaStatus("Removendo as tabelas de progresso deixadas pela metade por uma transferência "
                            "interrompida.");
        dropTargetStatements();
        target.disconnect();
        left.drop();
        own.disconnect();
        target.connect();
        ZQry_Firebird = std::make_unique<TargetCommand>(target, texts);
        ZQryBusca = std::make_unique<TargetQuery>(target, texts);
    }

    void disconnectAll() noexcept {
        dropTargetStatements();
        target.disconnect();
        Sql_Access.reset();
        source.disconnect();
    }
};

bool connectionAttemptLeftWaiting() { return abandonedAttachmentsRunning(); }

Migration::Migration(OperatorPort& port, Settings settings, RegionalSettings regional, MigrationOptions options)
    : state_(std::make_unique<State>(port, std::move(settings), std::move(regional), std::move(options))) {}

Migration::~Migration() { state_->disconnectAll(); }

bool Migration::start(const RunInputs& inputs) {
    State& s = *state_;
    if (s.running) return false;
    s.running = true;
    s.closeRequested = false;
    s.summary.clear();
    s.rolledBack = false;
    s.realRunRefused = false;
    s.unfinishedRunText.clear();
    s.generators.clear();
    s.reportDetail.clear();
    s.prepared = 0;
    RunInputs resolved = inputs;
    std::optional<std::string> error;
    try {
        resolved.firebirdPath = databasePathToSend(inputs.host, inputs.firebirdPath);
    } catch (const std::exception& e) {
        error = e.what();
    }
    s.openReport(resolved);
    std::optional<CommitPolicy> commits;
    TransferEnd end = TransferEnd::Stopped;
    TargetFailure failure = TargetFailure::Row;
    try {
        if (!error) end = s.run(resolved, commits);
    } catch (const std::exception& e) {
        error = e.what();
        failure = targetFailureOf(e);
    } catch (...) {
        error = "Unknown error";
    }
    if (s.target.connected()) s.prepared = s.target.statementsPrepared() - s.preparedAtStart;
    error = s.endRun(commits, end == TransferEnd::Done, end != TransferEnd::Stopped, std::move(error), failure);
    s.record.reset();
    s.recording = false;
    s.resumeFrom.reset();
    s.pointInTable = nullptr;
    s.running = false;
    if (s.closeRequested) {
        s.disconnectAll();
        s.closeRequested = false;
    }
    s.finishReport(runEnd(end, error.has_value(), s.summary), error ? s.reportDetail : std::string());
    if (error) s.port.runEndedByError(*error, s.reportDetail);
    s.tellReport();
    return !error && end == TransferEnd::Done;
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

bool Migration::rolledBack() const { return state_->rolledBack; }

bool Migration::realRunRefused() const { return state_->realRunRefused; }

const std::string& Migration::unfinishedRun() const { return state_->unfinishedRunText; }

std::uint64_t Migration::statementsPrepared() const { return state_->prepared; }

}  // namespace carrelo
