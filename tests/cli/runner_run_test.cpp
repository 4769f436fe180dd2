// Whole runs through the runner: in-process with captured streams, and the
// installed program as a separate process.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <iterator>
#include <sstream>

#include "cli/runner.h"
#include "testkit/workshop.h"
#include "tests/support/environment_skip.h"
#include "tests/transfer/both_ways.h"
#include "tests/transfer/engine_fixture.h"
#include "tests/transfer/report_reader.h"

namespace carrelo::test {
namespace {

class Runner : public EngineTest {
protected:
    std::filesystem::path tiny() {
        const auto path = folder / "tiny.mdb";
        if (!std::filesystem::exists(path)) {
            testkit::WorkshopOptions options;
            options.size = testkit::WorkshopSize::Tiny;
            testkit::writeWorkshop(path, options);
        }
        return path;
    }

    cli::CliEnvironment environment(std::optional<std::string> password = std::nullopt) {
        cli::CliEnvironment e;
        e.environment = [password](const std::string& name) -> std::optional<std::string> {
            if (name == "CARRELO_TARGET_PASSWORD") return password;
            return std::nullopt;
        };
        e.loadSettings = [] { return Settings::load(); };
        e.regional = RegionalSettings::brazilian();
        e.options.today = [] { return kToday; };
        e.options.reportPath = report().string();
        return e;
    }

    int runCli(const std::vector<std::string>& arguments, const cli::CliEnvironment& e) {
        out.str("");
        err.str("");
        return cli::runCli(arguments, out, err, e);
    }

    std::filesystem::path report() const { return folder / "report.html"; }

    // Where the runner attaches: the embedded engine, or the 2.5 server when
    // the suite runs against it.
    static std::string targetOption() { return againstFb25() ? "--host=" + serverHost() : "--embedded"; }

    std::ostringstream out, err;
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The "written" of a table in the summary table of `out` (-1 when absent).
int writtenIn(const std::string& out, const std::string& table) {
    for (const std::string& line : linesOf(out)) {
        std::istringstream fields(line);
        std::string name;
        int read = 0, written = -1;
        if (fields >> name >> read >> written && name == table) return written;
    }
    return -1;
}

TEST_F(Runner, ACompleteRunWritesTheStatusLinesAndTheSummary) {
    const auto target = newTarget();
    ASSERT_EQ(runCli({"--embedded", tiny().string(), target.string()}, environment()), cli::kComplete) << err.str();
    EXPECT_EQ(err.str(), "");
    const auto lines = linesOf(out.str());
    ASSERT_GE(lines.size(), 40u + 1 + 9);
    EXPECT_EQ(lines[0], "Conectando ao banco de dados Firebird 2.5");
    EXPECT_EQ(lines[1], "Conectado ao Firebird 2.5");
    // The start names what the target runs on.
    EXPECT_TRUE(lines[2].starts_with("Target: ")) << lines[2];
    EXPECT_NE(lines[2].find(", ODS 12.0, embedded engine, client "), std::string::npos) << lines[2];
    EXPECT_EQ(lines[3], "Conectando ao banco de dados MS Acces");
    EXPECT_EQ(lines[37], "Destas, 1 gravadas sem produto.");
    EXPECT_EQ(lines[38], "Transferência dos registros de peças aplicadas concluída");
    EXPECT_EQ(lines[39], "");
    EXPECT_EQ(lines[40], "table                read  written   failed  skipped   seconds");
    EXPECT_TRUE(lines[41].starts_with("cliente                 4        4        0        0")) << lines[41];
    EXPECT_TRUE(lines[45].starts_with("ordemservico            6        4        0        2")) << lines[45];
    EXPECT_TRUE(lines[46].starts_with("pecasaplicadas          6        5        0        1")) << lines[46];
    EXPECT_TRUE(lines[47].starts_with("total                  27       24        0        3")) << lines[47];
    // The magnetron went in without its product: written, and said so.
    EXPECT_EQ(lines[48], "pecasaplicadas: 0 gravadas sem ordem de serviço, 1 sem produto");
    ASSERT_EQ(lines.size(), 50u);
    EXPECT_EQ(lines[49], "Report: " + report().string());
    EXPECT_EQ(reader(target).count("ORDEMSERVICO"), 4);
}

TEST_F(Runner, OnATerminalAProgressLineGoesToStandardErrorAndIsClearedAgain) {
    const auto target = newTarget();
    cli::CliEnvironment e = environment();
    e.progressOnTerminal = true;
    ASSERT_EQ(runCli({"--embedded", "--commit-every", "100", tiny().string(), target.string()}, e), cli::kComplete);
    const std::string progress = err.str();
    EXPECT_NE(progress.find("\rpecasaplicadas 6/6 rows, "), std::string::npos) << progress;
    EXPECT_NE(progress.find(" rows/s"), std::string::npos);
    // Nothing but the bar and the blanks that clear it.
    EXPECT_EQ(progress.find('\n'), std::string::npos);
    EXPECT_TRUE(progress.ends_with("\r")) << progress;
    EXPECT_EQ(linesOf(out.str())[38], "Transferência dos registros de peças aplicadas concluída");
}

TEST_F(Runner, CtrlCStopsAtARowBoundaryWithWhatWasWrittenCommitted) {
    const auto target = newTarget();
    cli::CliEnvironment e = environment();
    // In batches, as through a server: the stop is heard at a batch's end.
    e.options.batchesWhenEmbedded = true;
    int polls = 0;
    // Polled while connecting too: counted from the first table's rows on.
    e.interrupted = [&] { return out.str().find("Foram encontrados") != std::string::npos && ++polls > 5; };
    ASSERT_EQ(runCli({"--embedded", "--commit-every", "1000", tiny().string(), target.string()}, e),
              cli::kInterrupted);
    EXPECT_NE(err.str().find("Stopped"), std::string::npos) << err.str();
    const auto lines = linesOf(out.str());
    ASSERT_GE(lines.size(), 4u);
    const std::string& clients = lines[lines.size() - 3];  // the last table, the total, the report
    EXPECT_EQ(clients.substr(0, 7), "cliente") << out.str();
    const int written = std::stoi(clients.substr(25, 9));
    EXPECT_GT(written, 0);
    EXPECT_EQ(reader(target).count("CLIENTES"), written);

    // The report was finished too, and says so.
    EXPECT_EQ(lines.back(), "Report: " + report().string());
    auto read = readReport(report());
    if (!read) CARRELO_SKIP_WITHOUT(OnTheMachine) << "python3 is needed to read the report back";
    EXPECT_TRUE(read->end.starts_with("Interrompida pelo operador")) << read->end;
    EXPECT_EQ(read->pageBytes.find("Em andamento"), std::string::npos);
    // The table it stopped in is in the summary.
    EXPECT_NE(read->pageBytes.find("<td>cliente</td><td>CLIENTES</td>"), std::string::npos);
    EXPECT_EQ(read->pageBytes.find("<td>produto</td>"), std::string::npos);
}

// The tiny workshop's summary is the last of standard output: its total,
// then its part written without its product.
bool summaryEnds(const std::string& out) {
    const auto lines = linesOf(out);
    return lines.size() >= 2 && lines[lines.size() - 2].starts_with("total") &&
           lines.back() == "pecasaplicadas: 0 gravadas sem ordem de serviço, 1 sem produto";
}

TEST_F(Runner, AReportThatCannotBeWrittenIsOneWarningAndTheRunGoesOn) {
    const auto target = newTarget();
    std::ofstream(folder / "blocker") << "a file where a folder should be";
    const auto page = folder / "blocker" / "run.html";
    ASSERT_EQ(runCli({"--embedded", "--report", page.string(), tiny().string(), target.string()}, environment()),
              cli::kComplete);
    const auto errors = linesOf(err.str());
    ASSERT_EQ(errors.size(), 1u) << err.str();
    // The file that could not be made: the CSV, the first one written.
    const auto csv = folder / "blocker" / "run.csv";
    EXPECT_TRUE(errors[0].starts_with("carrelo-cli: the run report could not be written to " + csv.string() + ": "))
        << errors[0];
    EXPECT_TRUE(summaryEnds(out.str())) << out.str();
    EXPECT_EQ(reader(target).count("ORDEMSERVICO"), 4);

    // Asked for none: none, and not a word about it.
    const auto second = newTarget();
    ASSERT_EQ(runCli({"--embedded", "--no-report", tiny().string(), second.string()}, environment()),
              cli::kComplete);
    EXPECT_EQ(err.str(), "");
    EXPECT_TRUE(summaryEnds(out.str())) << out.str();
    EXPECT_FALSE(std::filesystem::exists(report()));
}

TEST_F(Runner, FailedRowsGoToStandardErrorAndTheRunGoesOn) {
    const auto target = newTarget();
    reader(target).execute("alter table PRODUTOS add constraint CK_FUSIVEL check (PRO_DESCRICAO <> 'Fusível de vidro 5A')");
    ASSERT_EQ(runCli({"--embedded", tiny().string(), target.string()}, environment()), cli::kRowsFailed);
    // The caption on a line, then the box text (the database's message may
    // hold line breaks of its own).
    EXPECT_TRUE(err.str().starts_with("Impossível incluir ou salvar registro produto\nERRO  : \"")) << err.str();
    EXPECT_TRUE(err.str().ends_with("\" ;\n")) << err.str();
    EXPECT_NE(err.str().find("CK_FUSIVEL"), std::string::npos);
    EXPECT_EQ(err.str().find("ERRO", 10), err.str().rfind("ERRO"));
    EXPECT_NE(out.str().find("Foram transferidos 3 registros de produtos."), std::string::npos);
    EXPECT_NE(out.str().find("Transferência dos registros de peças aplicadas concluída"), std::string::npos);
}

// A table whose block the server does not prepare: one line on standard
// error says so, and its rows go one by one, each error as a run row by row
// gives it.
TEST_F(Runner, ATableWhoseBlockDoesNotPrepareIsOneLineOnStandardError) {
    const auto target = newTarget();
    {
        TargetReader db = reader(target);
        db.execute("alter table CLIENTES drop CLI_SITE");
        db.execute("alter table CLIENTES add CLI_SITE computed by ('x')");
    }
    cli::CliEnvironment e = environment();
    e.options.batchesWhenEmbedded = true;  // in batches, as through a server
    ASSERT_EQ(runCli({targetOption(), "--commit-every", "1000", tiny().string(), target.string()}, e),
              cli::kRowsFailed);
    int said = 0, boxes = 0;
    for (const std::string& line : linesOf(err.str())) {
        if (line.starts_with("carrelo-cli: the Firebird server did not prepare a block of many rows of the table "
                             "cliente, so they go one by one"))
            ++said;
        if (line == "Impossível INCLUIR cliente ") ++boxes;
    }
    EXPECT_EQ(said, 1) << err.str();
    EXPECT_EQ(boxes, 4) << err.str();
}

TEST_F(Runner, AnErrorThatEndsTheRunIsShownWithoutAnyPassword) {
    const auto target = newTarget();
    const auto missing = folder / "missing.mdb";
    ASSERT_EQ(runCli({"--embedded", missing.string(), target.string()}, environment("target-secret-1")),
              cli::kRunError);
    EXPECT_FALSE(err.str().empty());
    const auto lines = linesOf(out.str());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2].substr(0, 5), "total");
    EXPECT_EQ(lines.back(), "Report: " + report().string());
    for (const std::string& secret : {std::string("target-secret-1"), Settings::load().sourceDatabasePassword,
                                      Settings::load().defaultTargetPassword}) {
        EXPECT_EQ(out.str().find(secret), std::string::npos);
        EXPECT_EQ(err.str().find(secret), std::string::npos) << err.str();
    }
}

TEST_F(Runner, TheTargetPasswordComesFromTheEnvironmentThroughTheServer) {
    ASSERT_TRUE(localServerAnswers());
    const auto target = newTarget({.forServer = true});
    EXPECT_EQ(runCli({tiny().string(), target.string()}, environment("wrong-secret-2")), cli::kRunError);
    EXPECT_EQ(linesOf(out.str())[0], "Conectando ao banco de dados Firebird 2.5");
    EXPECT_EQ(err.str().find("wrong-secret-2"), std::string::npos) << err.str();
    EXPECT_EQ(out.str().find("wrong-secret-2"), std::string::npos);

    // Without the variable, the settings file's password.
    EXPECT_EQ(runCli({tiny().string(), target.string()}, environment()), cli::kComplete) << err.str();
}

// Brazilian users' folders hold accents, and names hold blanks and
// punctuation: both paths work, with the embedded engine and through the server.
TEST_F(Runner, PathsWithAccentsBlanksAndPunctuationWorkOnBothSides) {
    struct Case {
        const char* source;
        const char* target;
        bool server;
    };
    const Case cases[] = {
        {"Usu\u00e1rios/Jo\u00e3o/oficina velha.mdb", "p/a\u00e7\u00e3o.fdb", false},
        {"C\u00f3pia (2) de TAROVE; #1 & 'ok', {x}.mdb", "Usu\u00e1rios/cria\u00e7\u00e3o, teste & 'c\u00f3pia' #2.fdb", true},
        {"plain.mdb", "S\u00e3o Jo\u00e3o/Bras\u00edlia (cópia)/ação.fdb", false},
    };
    if (!localServerAnswers()) GTEST_FAIL() << localServerAnswers().message();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " -> " + c.target);
        const auto source = folder / std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(c.source)));
        std::filesystem::create_directories(source.parent_path());
        std::filesystem::copy_file(tiny(), source, std::filesystem::copy_options::overwrite_existing);
        const auto target = newTarget({.forServer = c.server, .fileName = c.target});
        std::vector<std::string> arguments = {source.string(), target.string()};
        if (!c.server) arguments.insert(arguments.begin(), "--embedded");
        EXPECT_EQ(runCli(arguments, environment()), cli::kComplete) << err.str();
        EXPECT_EQ(err.str(), "");
        TargetParameters read = targetParameters(target);
        if (c.server) read.host = "localhost";
        EXPECT_EQ(TargetReader(read).count("ORDEMSERVICO"), 4);
    }
}

// The settings file's commit interval makes the runner's default, and the
// command line overrides it: seen from a second attachment as the clients go
// in, one by one or all four at the table's end.
TEST_F(Runner, TheSettingsCommitIntervalHoldsUnlessTheCommandLineGivesOne) {
    struct Case {
        int setting;
        std::vector<std::string> options;
        bool oneByOne;
    };
    const Case cases[] = {
        {1, {}, true},
        {1000, {}, false},
        {1000, {"--commit-every", "1"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.setting) + (c.options.empty() ? "" : " " + c.options[1]));
        const auto target = newTarget();
        cli::CliEnvironment e = environment();
        e.loadSettings = [&] {
            Settings s = Settings::load();
            s.commitEvery = c.setting;
            return s;
        };
        std::set<int> seen;
        e.interrupted = [&] {
            seen.insert(TargetReader(targetParameters(target)).count("CLIENTES"));
            return false;
        };
        std::vector<std::string> arguments = {targetOption(), "--no-report"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.insert(arguments.end(), {tiny().string(), target.string()});
        ASSERT_EQ(runCli(arguments, e), cli::kComplete) << err.str();
        EXPECT_EQ(seen.count(1) == 1, c.oneByOne);
        EXPECT_EQ(reader(target).count("CLIENTES"), 4);
    }
}

// The start says what the target runs on, and so does the report's page.
TEST_F(Runner, TheStartNamesWhatTheTargetRunsOn) {
    ASSERT_TRUE(localServerAnswers());
    const auto target = newTarget({.forServer = true});
    ASSERT_EQ(runCli({"--host=" + serverHost(), tiny().string(), target.string()}, environment()), cli::kComplete)
        << err.str();
    const auto lines = linesOf(out.str());
    ASSERT_GE(lines.size(), 3u);
    const std::string& named = lines[2];
    EXPECT_TRUE(named.starts_with("Target: ")) << named;
    const std::string ods = againstFb25() ? "Firebird 2.5, ODS 11.2," : "Firebird 3.0, ODS 12.0,";
    EXPECT_NE(named.find(ods), std::string::npos) << named;
    // Last, the client library file that was loaded, as the system found it.
    const std::string through = ", server on " + serverHost() + ", client ";
    const auto at = named.find(through);
    ASSERT_NE(at, std::string::npos) << named;
    const std::filesystem::path client = named.substr(at + through.size());
    EXPECT_TRUE(client.is_absolute()) << named;
    EXPECT_TRUE(std::filesystem::is_regular_file(client)) << named;
    EXPECT_TRUE(client.filename().string().starts_with("libfb")) << named;

    std::ifstream page(report(), std::ios::binary);
    const std::string html((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    const std::string server = named.substr(8, at - 8);
    EXPECT_NE(html.find("<th>Servidor Firebird</th><td>" + serverHost() + " – " + server + "</td>"),
              std::string::npos)
        << server;
    EXPECT_NE(html.find("<th>Biblioteca cliente do Firebird</th><td>" + client.string() + "</td>"),
              std::string::npos)
        << client;
}

TEST_F(Runner, ATargetThatHoldsRecordsIsRefusedUnlessAppendIsGiven) {
    const auto target = newTarget();
    ASSERT_EQ(runCli({targetOption(), tiny().string(), target.string()}, environment()), cli::kComplete) << err.str();

    EXPECT_EQ(runCli({targetOption(), tiny().string(), target.string()}, environment()), cli::kRunError);
    EXPECT_TRUE(err.str().starts_with("Banco de dados já contém registros\n")) << err.str();
    for (const char* count : {"CLIENTES: 4\n", "PRODUTOS: 4\n", "ORDEMSERVICO: 4\n", "--append"}) {
        EXPECT_NE(err.str().find(count), std::string::npos) << count << " in " << err.str();
    }
    EXPECT_NE(out.str().find("Transferência cancelada: o banco de dados já contém registros.\n"), std::string::npos);
    EXPECT_EQ(reader(target).count("CLIENTES"), 4);

    EXPECT_EQ(runCli({targetOption(), "--append", tiny().string(), target.string()}, environment()), cli::kComplete)
        << err.str();
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(reader(target).count("CLIENTES"), 8);
}

// A check exits as the real run would and keeps nothing: 0 for the tiny
// workshop (its skipped rows are the rules', as in a real run), 1 into a
// target that holds records, told with the real run's own refusal, 0 again
// when --append is given.
TEST_F(Runner, ACheckExitsAsTheRealRunWouldAndWritesNothing) {
    const auto target = newTarget();
    ASSERT_EQ(runCli({targetOption(), "--check", tiny().string(), target.string()}, environment()), cli::kComplete)
        << err.str();
    EXPECT_EQ(err.str(), "");
    const std::string checkOut = out.str();
    EXPECT_NE(checkOut.find("\nCheck: nothing was written; \"written\" counts the rows a real run would write.\n"),
              std::string::npos)
        << checkOut;
    EXPECT_EQ(reader(target).count("CLIENTES"), 0);

    ASSERT_EQ(runCli({targetOption(), tiny().string(), target.string()}, environment()), cli::kComplete) << err.str();
    // The same status lines and counts (the seconds aside).
    auto withoutSeconds = [](const std::string& text) {
        std::string kept;
        for (const std::string& line : linesOf(text)) {
            if (line.starts_with("Check:") || line.starts_with("Report:")) continue;
            kept += line.substr(0, line.rfind(' ')) + "\n";
        }
        return kept;
    };
    EXPECT_EQ(withoutSeconds(checkOut), withoutSeconds(out.str()));
    EXPECT_EQ(writtenIn(checkOut, "total"), writtenIn(out.str(), "total"));

    EXPECT_EQ(runCli({targetOption(), "--check", tiny().string(), target.string()}, environment()), cli::kRunError);
    EXPECT_TRUE(err.str().starts_with("Banco de dados já contém registros\n")) << err.str();
    EXPECT_NE(err.str().find("CLIENTES: 4\n"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("A real run would be refused: the target holds records"), std::string::npos) << err.str();
    EXPECT_EQ(writtenIn(out.str(), "total"), writtenIn(checkOut, "total")) << "the check went on as an append";

    EXPECT_EQ(runCli({targetOption(), "--check", "--append", tiny().string(), target.string()}, environment()),
              cli::kComplete)
        << err.str();
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(reader(target).count("CLIENTES"), 4);
}

TEST_F(Runner, ACheckStoppedByCtrlCSaysThatNothingWasWritten) {
    const auto target = newTarget();
    cli::CliEnvironment e = environment();
    int polls = 0;
    e.interrupted = [&] { return out.str().find("Foram encontrados") != std::string::npos && ++polls > 5; };
    EXPECT_EQ(runCli({"--embedded", "--check", tiny().string(), target.string()}, e), cli::kInterrupted);
    EXPECT_NE(err.str().find("Stopped; nothing was written (a check keeps nothing).\n"), std::string::npos)
        << err.str();
    EXPECT_EQ(out.str().find("not committed"), std::string::npos) << out.str();
    EXPECT_EQ(reader(target).count("CLIENTES"), 0);
}

// Records a run that did not finish left: without --resume the runner answers
// No to the question that offers to continue it, --append included (it would
// write the first part twice), and --resume continues it.
TEST_F(Runner, AnUnfinishedRunIsContinuedOnlyWithResume) {
    // A run of the tiny workshop stopped by Ctrl+C after its first rows.
    auto interrupted = [&] {
        const auto target = newTarget();
        cli::CliEnvironment e = environment();
        int polls = 0;
        e.interrupted = [&] { return out.str().find("Foram encontrados") != std::string::npos && ++polls > 5; };
        EXPECT_EQ(runCli({"--embedded", tiny().string(), target.string()}, e), cli::kInterrupted) << err.str();
        return target;
    };
    const auto target = interrupted();
    const int clients = reader(target).count("CLIENTES");
    ASSERT_GT(clients, 0);

    // Neither flag: asked, answered No, then the records-held question, No too.
    EXPECT_EQ(runCli({"--embedded", tiny().string(), target.string()}, environment()), cli::kRunError);
    EXPECT_TRUE(err.str().starts_with("Transferência interrompida\n")) << err.str();
    EXPECT_NE(err.str().find("CLIENTES: " + std::to_string(clients) + "\n"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("Não: give --resume to continue that run where it stopped.\n"), std::string::npos)
        << err.str();
    EXPECT_NE(err.str().find("Não: nothing was written. Give --append"), std::string::npos) << err.str();
    EXPECT_EQ(reader(target).count("CLIENTES"), clients);

    EXPECT_EQ(runCli({"--embedded", "--resume", tiny().string(), target.string()}, environment()), cli::kComplete)
        << err.str();
    EXPECT_EQ(err.str().find("Transferência interrompida"), std::string::npos) << err.str();
    EXPECT_EQ(reader(target).count("CLIENTES"), 4);
    EXPECT_EQ(reader(target).count("ORDEMSERVICO"), 4);

    // --append keeps its meaning: a new run over the records, which writes
    // again what the stopped run wrote (and said so before it went on).
    const auto appended = interrupted();
    const int before = reader(appended).count("CLIENTES");
    EXPECT_EQ(runCli({"--embedded", "--append", tiny().string(), appended.string()}, environment()), cli::kComplete)
        << err.str();
    EXPECT_NE(err.str().find("Não: --append transfers into it as a new run"), std::string::npos) << err.str();
    EXPECT_EQ(reader(appended).count("CLIENTES"), before + 4);
}

TEST_F(Runner, ASingleTransactionStoppedByCtrlCKeepsNothingAndSaysSo) {
    const auto target = newTarget();
    cli::CliEnvironment e = environment();
    int polls = 0;
    // Polled while connecting too: counted from the first table's rows on.
    e.interrupted = [&] { return out.str().find("Foram encontrados") != std::string::npos && ++polls > 5; };
    ASSERT_EQ(runCli({"--embedded", "--single-transaction", tiny().string(), target.string()}, e),
              cli::kRolledBack);
    EXPECT_NE(err.str().find("Nothing was kept"), std::string::npos) << err.str();
    EXPECT_EQ(writtenIn(out.str(), "total"), 0) << out.str();
    EXPECT_NE(out.str().find("\nnot committed: "), std::string::npos) << out.str();
    EXPECT_EQ(reader(target).count("CLIENTES"), 0);

    // The target is as it was: a rerun asks nothing and runs whole.
    EXPECT_EQ(runCli({"--embedded", "--single-transaction", tiny().string(), target.string()}, environment()),
              cli::kComplete)
        << err.str();
    EXPECT_EQ(reader(target).count("CLIENTES"), 4);
}

#ifndef _WIN32
struct ProcessResult {
    int exitCode;
    std::string out, err;
};

ProcessResult runProgram(const std::filesystem::path& folder, const std::string& environmentAssignments,
                         const std::string& arguments) {
    const auto outFile = folder / "stdout.txt";
    const auto errFile = folder / "stderr.txt";
    const std::string command = environmentAssignments + " '" CARRELO_CLI_PROGRAM "' " + arguments + " >'" +
                                outFile.string() + "' 2>'" + errFile.string() + "' </dev/null";
    const int status = std::system(command.c_str());
    auto slurp = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(outFile), slurp(errFile)};
}

TEST_F(Runner, TheProgramItselfExitsWithItsCodesAndKeepsThePasswordToItself) {
    const auto target = newTarget();
    const ProcessResult usage = runProgram(folder, "", "--password hunter2-secret a.mdb b.fdb");
    EXPECT_EQ(usage.exitCode, cli::kUsageError);
    EXPECT_EQ(usage.err.find("hunter2-secret"), std::string::npos);
    EXPECT_EQ(usage.out, "");

    const ProcessResult run = runProgram(
        folder, "CARRELO_TARGET_PASSWORD=env-secret-3 XDG_DOCUMENTS_DIR='" + (folder / "Documentos").string() + "'",
        "--embedded '" + tiny().string() + "' '" + target.string() + "'");
    EXPECT_EQ(run.exitCode, cli::kComplete) << run.err;
    // By default the report goes to the documents folder.
    EXPECT_NE(run.out.find("\nReport: " + (folder / "Documentos" / "Carrelo").string() + "/"), std::string::npos)
        << run.out;
    // Not a terminal: no progress line.
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("Transferência dos registros de peças aplicadas concluída\n"), std::string::npos);
    EXPECT_EQ(run.out.find("env-secret-3"), std::string::npos);

    const ProcessResult error = runProgram(folder, "", "--embedded '" + (folder / "none.mdb").string() + "' '" +
                                                           target.string() + "'");
    EXPECT_EQ(error.exitCode, cli::kRunError);
    EXPECT_FALSE(error.err.empty());
}

// Standard output read by `head`, which leaves after a dozen lines: the run
// stops as on Ctrl+C, with the summary on standard error, and what it says
// and the report list is what the database holds.
TEST_F(Runner, AClosedStandardOutputStopsTheRunWithTheSummaryOnStandardError) {
    const auto target = newTarget();
    const auto source = folder / "small.mdb";
    testkit::WorkshopOptions options;
    options.size = testkit::WorkshopSize::Small;
    testkit::writeWorkshop(source, options);
    const std::string f = folder.string() + "/";
    const std::string script = "{ '" CARRELO_CLI_PROGRAM "' --embedded --commit-every 1000 --report '" + f +
                               "run.html' '" + source.string() + "' '" + target.string() + "' 2>'" + f +
                               "err.txt'; echo $? >'" + f + "rc.txt'; } | head -12 >'" + f + "out.txt'\n";
    std::ofstream(folder / "head.sh") << script;
    ASSERT_EQ(std::system(("sh '" + f + "head.sh'").c_str()), 0);
    auto slurp = [&](const char* name) {
        std::ifstream in(folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string errors = slurp("err.txt");
    EXPECT_EQ(std::stoi(slurp("rc.txt")), cli::kInterrupted) << errors;
    EXPECT_EQ(linesOf(slurp("out.txt")).size(), 12u);
    EXPECT_NE(errors.find("Standard output was closed"), std::string::npos) << errors;
    EXPECT_NE(errors.find("\nReport: " + f + "run.html\n"), std::string::npos) << errors;
    // The summary, on standard error, is what the database holds.
    const int clients = writtenIn(errors, "cliente");
    EXPECT_GT(clients, 0) << errors;
    EXPECT_EQ(reader(target).count("CLIENTES"), clients);
    EXPECT_EQ(reader(target).count("PRODUTOS"), std::max(0, writtenIn(errors, "produto")));
    EXPECT_EQ(writtenIn(errors, "ordemservico"), -1) << errors;
}

// In-process, a stream that fails from some line on does the same, in every
// commit mode: the line that says so comes first on standard error, then the
// summary.
TEST_F(Runner, AStandardOutputThatFailsEndsTheRunAsAStop) {
    // No buffer of its own: every character reaches overflow().
    class FailingAfter : public std::streambuf {
    public:
        explicit FailingAfter(int lines) : lines_(lines) {}

    protected:
        int overflow(int c) override {
            if (c == '\n' && --lines_ < 0) return traits_type::eof();
            return c;
        }

    private:
        int lines_;
    };
    struct Case {
        std::vector<std::string> options;
        int code;
        int clients;  // written, as the summary says and the database holds
    };
    for (const Case& c : {Case{{}, cli::kInterrupted, 4}, Case{{"--commit-every", "1000"}, cli::kInterrupted, 4},
                          Case{{"--single-transaction"}, cli::kRolledBack, 0}}) {
        SCOPED_TRACE(c.options.empty() ? std::string("a commit per row") : c.options.front());
        const auto target = newTarget();
        FailingAfter buffer(8);
        std::ostream closing(&buffer);
        err.str("");
        std::vector<std::string> arguments{"--embedded"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back(tiny().string());
        arguments.push_back(target.string());
        const int code = cli::runCli(arguments, closing, err, environment());
        EXPECT_EQ(code, c.code) << err.str();
        const std::string errors = err.str();
        const auto closed = errors.find("Standard output was closed: stopped as on Ctrl+C.\n");
        const auto summary = errors.find("\ntable ");
        ASSERT_NE(closed, std::string::npos) << errors;
        ASSERT_NE(summary, std::string::npos) << errors;
        EXPECT_LT(closed, summary) << errors;
        EXPECT_EQ(errors.find("Standard output was closed", closed + 1), std::string::npos) << errors;
        const int clients = writtenIn(errors, "cliente");
        EXPECT_EQ(clients, c.clients) << errors;
        EXPECT_EQ(reader(target).count("CLIENTES"), c.clients);
        EXPECT_EQ(writtenIn(errors, "ordemservico"), -1) << errors;
    }
}

#ifndef _WIN32
// A port on 127.0.0.1 that takes connections and never says a word, as a
// server that hangs; or, closed, one that nobody listens on.
class SilentServer {
public:
    explicit SilentServer(bool listening) {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        if (listening) {
            ::listen(socket_, 8);
        } else {
            ::close(socket_);
            socket_ = -1;
        }
    }
    ~SilentServer() {
        if (socket_ >= 0) ::close(socket_);
    }
    std::string host() const { return "127.0.0.1/" + std::to_string(port_); }

private:
    int socket_ = -1;
    int port_ = 0;
};

// A server that cannot be reached is named with the client's reason; one that
// never answers is given up after the connection timeout; and a stop request
// ends the attempt at once.
TEST_F(Runner, AServerThatCannotBeReachedOrNeverAnswersIsNamedAndAStopEndsTheWait) {
    const auto target = newTarget();
    using Clock = std::chrono::steady_clock;
    for (const bool listening : {false, true}) {
        SCOPED_TRACE(listening ? "never answers" : "nobody listens");
        const SilentServer server(listening);
        cli::CliEnvironment e = environment();
        e.options.connectTimeoutSeconds = 1;
        const auto started = Clock::now();
        EXPECT_EQ(runCli({"--host", server.host(), tiny().string(), target.string()}, e), cli::kRunError);
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(15));
        EXPECT_TRUE(err.str().starts_with("The Firebird server on " + server.host() +
                                          " could not be reached; nothing was written (Could not attach"))
            << err.str();
        EXPECT_EQ(err.str().find("was lost"), std::string::npos) << err.str();
        EXPECT_EQ(err.str().find("not committed"), std::string::npos) << err.str();
        // The library calls its own timeout a rejection; silence is what it was.
        EXPECT_EQ(err.str().find("rejected"), std::string::npos) << err.str();
        if (listening) {
            EXPECT_NE(err.str().find("the server did not answer within 1 second)"), std::string::npos) << err.str();
        }
    }
    const SilentServer hanging(true);
    cli::CliEnvironment e = environment();
    const auto started = Clock::now();
    e.interrupted = [&] { return Clock::now() - started > std::chrono::milliseconds(500); };
    EXPECT_EQ(runCli({"--host", hanging.host(), tiny().string(), target.string()}, e), cli::kInterrupted)
        << err.str();
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));
    EXPECT_NE(err.str().find("Stopped"), std::string::npos) << err.str();
}

// The port of the local server (the 2.5 server's when the suite runs against it).
std::string serverPort() {
    const std::string host = serverHost();
    const auto slash = host.find('/');
    return slash == std::string::npos ? "3050" : host.substr(slash + 1);
}

// A relative path given with a server on this machine is the file where the
// runner stands, not in the server's own folder, whichever name of this
// machine the server is given by.
TEST_F(Runner, ARelativeTargetPathThroughTheLocalServerIsTheFileWhereTheRunnerStands) {
    if (!localServerAnswers()) GTEST_FAIL() << localServerAnswers().message();
    for (const std::string& host : {std::string("localhost"), "localhost/" + serverPort(), "127.0.0.1/" + serverPort()}) {
        if (againstFb25() && host == "localhost") continue;  // the 2.5 server is not on the default port
        const auto target = newTarget({.forServer = true});
        const auto relative = std::filesystem::relative(target);
        ASSERT_TRUE(relative.is_relative());
        EXPECT_EQ(runCli({"--host", host, tiny().string(), relative.string()}, environment()), cli::kComplete)
            << host << ": " << err.str();
        TargetParameters readBack = targetParameters(target);
        readBack.host = host;
        EXPECT_EQ(TargetReader(readBack).count("ORDEMSERVICO"), 4) << host;
    }
}

// The target file deleted while the run writes: the run ends at the table's
// end with one error saying so, not as a run that went to its end; through
// the embedded engine and through a server on this machine, however named.
TEST_F(Runner, ATargetFileDeletedDuringTheRunEndsItWithOneErrorSayingSo) {
    const bool server = static_cast<bool>(localServerAnswers());
    std::vector<std::vector<std::string>> ways{{targetOption()}};
    if (server) {
        ways.push_back({"--host", "localhost/" + serverPort()});
        ways.push_back({"--host", "127.0.0.1/" + serverPort()});
    }
    for (const auto& way : ways) {
        const auto target = newTarget({.forServer = way.size() > 1});
        const auto kept = target.parent_path() / "kept.fdb";
        cli::CliEnvironment e = environment();
        bool moved = false;
        e.interrupted = [&] {
            // In the clients' rows; moved aside rather than deleted, so that the
            // test's guard can drop it.
            if (!moved && out.str().find("Foram encontrados") != std::string::npos) {
                std::filesystem::rename(target, kept);
                moved = true;
            }
            return false;
        };
        std::vector<std::string> arguments = way;
        arguments.push_back(tiny().string());
        arguments.push_back(target.string());
        EXPECT_EQ(runCli(arguments, e), cli::kRunError) << way.back() << ": " << err.str();
        EXPECT_NE(err.str().find("The target database file " + target.string() + " was deleted during the run"),
                  std::string::npos)
            << way.back() << ": " << err.str();
        EXPECT_EQ(writtenIn(out.str(), "produto"), -1) << way.back() << ": " << out.str();
        std::filesystem::rename(kept, target);
    }
}
#endif

std::vector<char> bytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::filesystem::path& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// What libmdb prints by itself when a file is damaged: none of it may reach
// the operator's streams.
void expectNoLibraryChatter(const ProcessResult& result) {
    for (const char* chatter : {"beyond EOF", "mdb_crack_row", "warning:", "Warning:", "mdb_read_table", "Oops"}) {
        EXPECT_EQ(result.err.find(chatter), std::string::npos) << result.err;
        EXPECT_EQ(result.out.find(chatter), std::string::npos) << result.out;
    }
}

// A file cut short (a copy that did not finish, a full disk) or with a
// damaged page is reported as damaged, with its path and what could not be
// read, and the run ends before any row of the damaged table is written.
TEST_F(Runner, ADamagedSourceFileIsReportedAsSuchWithItsPath) {
    constexpr std::size_t kPage = 4096;
    const std::vector<char> whole = bytesOf(tiny());
    ASSERT_EQ(whole.size() % kPage, 0u);
    const std::size_t pages = whole.size() / kPage;
    ASSERT_GE(pages, 8u);

    struct Cut {
        std::string name;
        std::size_t size;
    };
    // The catalog lies at the end of a generated file; libmdb, asked for a
    // page past the end, printed and then found no tables at all.
    const std::vector<Cut> cuts = {
        {"a quarter", pages / 4 * kPage},
        {"half", pages / 2 * kPage},
        {"all but the last page", whole.size() - kPage},
        {"in the middle of a page", whole.size() / 2 + 1000},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.name);
        const auto source = folder / "cortado.mdb";
        writeBytes(source, std::vector<char>(whole.begin(), whole.begin() + static_cast<long>(cut.size)));
        const auto target = newTarget();
        const ProcessResult run =
            runProgram(folder, "", "--embedded '" + source.string() + "' '" + target.string() + "'");
        EXPECT_EQ(run.exitCode, cli::kRunError) << run.out << run.err;
        EXPECT_NE(run.err.find("The database '" + source.string() + "' is damaged"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("cut short"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("does not exist"), std::string::npos) << run.err;
        expectNoLibraryChatter(run);
    }

    // A row whose own layout points outside it: the first row of the first
    // data page of a user table claims 65535 columns.
    std::vector<char> damaged = whole;
    bool found = false;
    for (std::size_t page = 3; page < pages && !found; ++page) {
        unsigned char* p = reinterpret_cast<unsigned char*>(damaged.data() + page * kPage);
        std::uint32_t owner = 0;  // little-endian, as the page stores it
        for (int k = 7; k >= 4; --k) owner = owner << 8 | p[k];
        const int rows = p[12] | (p[13] << 8);
        if (p[0] != 0x01 || owner == 2 || rows == 0) continue;
        const int firstRow = (p[14] | (p[15] << 8)) & 0x1FFF;
        p[firstRow] = 0xFF;
        p[firstRow + 1] = 0xFF;
        found = true;
    }
    ASSERT_TRUE(found);
    const auto source = folder / "pagina ruim.mdb";
    writeBytes(source, damaged);
    const auto target = newTarget();
    const ProcessResult run = runProgram(folder, "", "--embedded '" + source.string() + "' '" + target.string() + "'");
    EXPECT_EQ(run.exitCode, cli::kRunError) << run.out << run.err;
    EXPECT_NE(run.err.find("The database '" + source.string() + "' is damaged: stored row 1 of the table '"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("cannot be read"), std::string::npos) << run.err;
    expectNoLibraryChatter(run);
}

struct SignalCase {
    const char* name;
    const char* signal;
    bool server;  // through the server, with a second runner started meanwhile
};

class RunnerSignal : public Runner, public ::testing::WithParamInterface<SignalCase> {};

// The real program, stopped from outside while it writes the products with
// commits every 1000 rows: it commits, prints its summary and exits 130, and
// the summary says exactly what the database holds.
TEST_P(RunnerSignal, StopsAfterTheRowInHandWithASummaryThatMatchesTheDatabase) {
    const SignalCase& c = GetParam();
    if (c.server) {
        ASSERT_TRUE(localServerAnswers());
    }
    const auto target = newTarget({.forServer = c.server});
    const auto source = folder / "scaled.mdb";
    testkit::WorkshopOptions options;
    options.size = testkit::WorkshopSize::Small;
    options.scale = 10;
    testkit::writeWorkshop(source, options);
    const std::string where = c.server ? "--host localhost" : "--embedded";
    const std::string run = "'" CARRELO_CLI_PROGRAM "' " + where + " %s '" + source.string() + "' '" +
                            target.string() + "'";
    auto command = [&](const std::string& flags) {
        std::string line = run;
        line.replace(line.find("%s"), 2, flags);
        return line;
    };
    const std::string f = folder.string() + "/";
    std::string script = command("--commit-every 1000") + " >'" + f + "a.out' 2>'" + f + "a.err' </dev/null & a=$!\n" +
                         "i=0; until grep -q 'Iniciando transferência produto' '" + f +
                         "a.out'; do sleep 0.01; i=$((i+1)); [ $i -gt 12000 ] && break; done\n";
    // A second runner into the same target, the same way, meanwhile.
    script += command("") + " >'" + f + "b.out' 2>'" + f + "b.err' </dev/null; echo $? >'" + f + "b.rc'\n";
    script += std::string("kill -") + c.signal + " $a; wait $a; echo $? >'" + f + "a.rc'\n";
    std::ofstream(folder / "signal.sh") << script;
    ASSERT_EQ(std::system(("sh '" + f + "signal.sh'").c_str()), 0);

    auto slurp = [&](const char* name) {
        std::ifstream in(folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string printed = slurp("a.out");
    EXPECT_EQ(std::stoi(slurp("a.rc")), cli::kInterrupted) << slurp("a.err");
    EXPECT_NE(slurp("a.err").find("Stopped; every row written so far is committed."), std::string::npos);
    TargetParameters readBack = targetParameters(target);
    if (c.server) readBack.host = "localhost";
    TargetReader db(readBack);
    EXPECT_GT(writtenIn(printed, "cliente"), 0) << printed;
    EXPECT_EQ(db.count("CLIENTES"), writtenIn(printed, "cliente"));
    const int products = writtenIn(printed, "produto");
    EXPECT_GE(products, 0) << printed;
    EXPECT_EQ(db.count("PRODUTOS"), products);
    EXPECT_EQ(printed.find("not committed"), std::string::npos) << printed;

    // The second runner was refused at its start and wrote nothing (the
    // embedded engine's own lock on the file gets the same refusal).
    EXPECT_EQ(std::stoi(slurp("b.rc")), cli::kRunError);
    EXPECT_NE(slurp("b.err").find("is being written by another run"), std::string::npos) << slurp("b.err");
    EXPECT_EQ(writtenIn(slurp("b.out"), "total"), 0);
}

// The real program killed outright (SIGKILL, as a power cut leaves it) at
// random instants, in each commit mode, then continued with --resume and
// perhaps killed again, until it ends: the target holds, row for row, what a
// run never killed leaves.
TEST_F(Runner, KilledAtRandomInstantsAndContinuedItEndsAsARunNeverKilled) {
    const auto source = folder / "workshop.mdb";
    testkit::WorkshopOptions options;
    options.size = testkit::WorkshopSize::Small;
    options.moneyAsText = true;
    testkit::writeWorkshop(source, options);
    const std::string f = folder.string() + "/";
    // Through a server, as the users run it: the killed runner holds only a
    // client attachment. A process killed while it ran the embedded engine
    // can leave that engine's shared files under /tmp/firebird locked for
    // every later embedded user of the machine (seen once in some hundreds
    // of kills), which no test may risk on a shared machine.
    const bool fb25 = againstFb25();
    if (!fb25) {
        ASSERT_TRUE(localServerAnswers());
    }
    const std::string where = fb25 ? targetOption() : "--host localhost";
    auto newKillTarget = [&] { return fb25 ? newTarget() : newTarget({.forServer = true}); };
    // One run of the program; killed after `seconds` when above 0. Its exit status.
    auto runFor = [&](const std::filesystem::path& target, const std::string& flags, double seconds) {
        std::string line = "'" CARRELO_CLI_PROGRAM "' " + where + " --no-report " + flags + " '" +
                           source.string() + "' '" + target.string() + "' >>'" + f + "run.out' 2>>'" + f + "run.err' </dev/null";
        std::string script = seconds > 0 ? line + " & p=$!\nsleep " + std::to_string(seconds) +
                                               "\nkill -KILL $p 2>/dev/null\nwait $p\necho $? >'" + f + "rc'\n"
                                         : line + "\necho $? >'" + f + "rc'\n";
        std::ofstream(folder / "kill.sh") << script;
        if (std::system(("sh '" + f + "kill.sh'").c_str()) != 0) return -1;
        std::ifstream in(folder / "rc");
        int rc = -1;
        in >> rc;
        return rc;
    };
    auto rowsOf = [&](const std::filesystem::path& target) {
        TargetParameters parameters = targetParameters(target);
        if (!fb25) parameters.host = "localhost";
        TargetReader db(parameters);
        return comparableTables(db);
    };
    const auto plain = newKillTarget();
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(runFor(plain, "", 0), cli::kRowsFailed) << f;
    const double runSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const auto expected = rowsOf(plain);

    std::mt19937 random(2027);
    for (const std::string mode : {"--commit-every=1", "--commit-every=7", "--commit-every=1000"}) {
        SCOPED_TRACE(mode);
        // The instants are drawn within this mode's own time (a run that
        // commits every few rows is much faster than one per row); a first
        // kill that came after the end is drawn again, earlier, on a new target.
        const auto timed = newKillTarget();
        const auto modeStarted = std::chrono::steady_clock::now();
        ASSERT_EQ(runFor(timed, mode, 0), cli::kRowsFailed) << f;
        const double modeSeconds =
            std::min(runSeconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - modeStarted).count());
        auto target = timed;
        int kills = 0, rc = -1;
        auto saidSoFar = [&] {
            std::stringstream said;
            said << std::ifstream(folder / "run.err").rdbuf();
            return said.str();
        };
        std::size_t lastRunSaidFrom = 0;
        for (int round = 0; round < 4 && kills == 0; ++round) {
            target = newKillTarget();
            const double latest = std::max(0.1, 0.8 * modeSeconds / (1 << round));
            for (int attempt = 0; attempt < 5; ++attempt) {
                const double seconds =
                    attempt < 4 ? std::uniform_real_distribution<double>(0.05, latest)(random) : 0;
                lastRunSaidFrom = saidSoFar().size();
                rc = runFor(target, mode + (attempt > 0 ? " --resume" : ""), seconds);
                if (rc != 137) break;
                ++kills;
            }
        }
        // The folder goes with the test: the end of what the runners said is shown here.
        const std::string runnerSaid = saidSoFar();
        // A kill that came after the run had ended and dropped its progress
        // tables leaves a complete target, which a continuation refuses as
        // records no unfinished run explains: the rows below still show it whole.
        const bool killedAfterItsEnd =
            kills > 0 && rc == cli::kRunError &&
            runnerSaid.find("no unfinished run of this program", lastRunSaidFrom) != std::string::npos;
        if (!killedAfterItsEnd) {
            EXPECT_EQ(rc, cli::kRowsFailed)
                << runnerSaid.substr(runnerSaid.size() > 3000 ? runnerSaid.size() - 3000 : 0);
        }
        EXPECT_GT(kills, 0) << "never killed before its end: the case proves nothing";
        EXPECT_TRUE(rowsOf(target) == expected) << "the continued run's rows differ from the plain run's";
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, RunnerSignal,
                         ::testing::Values(SignalCase{"TermThroughTheServerWithASecondRunner", "TERM", true},
                                           SignalCase{"HangUpEmbeddedWithASecondRunner", "HUP", false}),
                         [](const auto& instance) { return std::string(instance.param.name); });
#endif

}  // namespace
}  // namespace carrelo::test
