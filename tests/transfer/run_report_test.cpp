// The run report: which rows it lists, what its page says about how the run
// ended, that both files read back with outside parsers, and where it goes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>

#include "testkit/workshop.h"
#include "tests/support/environment_skip.h"
#include "tests/transfer/engine_fixture.h"
#include "tests/transfer/report_reader.h"
#include "transfer/run_report.h"

namespace carrelo::test {
namespace {

namespace fs = std::filesystem;

#define READ_REPORT_OR_SKIP(var, html)                                                     \
    auto var##Read = readReport(html);                                                     \
    if (!var##Read)                                                                        \
        CARRELO_SKIP_WITHOUT(OnTheMachine) << "python3 is needed to read the report back"; \
    const ReadReport& var = *var##Read

// Three of everything, every row sound; `secondClient` and `secondModel`
// name the second client and the second order's model.
SourceFixture basic(const std::string& secondClient = "Bruno", const std::string& secondModel = "M2") {
    SourceFixture s;
    s.row("cliente", {{"codcliente", number(1)}, {"nomecliente", text("Ana")}})
        .row("cliente", {{"codcliente", number(2)}, {"nomecliente", text(secondClient)}})
        .row("cliente", {{"codcliente", number(3)}, {"nomecliente", text("Carla")}});
    s.row("produto", {{"codpeca", text("A")}, {"descricao", text("Fusível")}});
    s.row("porcentecnico", {{"codtipo", number(1)}, {"tipo", text("TV")}});
    s.row("marcaproduto", {{"codmarca", number(1)}, {"marcaaparelho", text("Philco")}});
    s.row("ordemservico", {{"codcliente", number(1)}, {"codos", number(1)}, {"modelo", text("M1")}})
        .row("ordemservico", {{"codcliente", number(2)}, {"codos", number(2)}, {"modelo", text(secondModel)}})
        .row("ordemservico", {{"codcliente", number(3)}, {"codos", number(3)}, {"modelo", text("M3")}});
    s.row("pecasaplicadas", {{"codos", number(1)}, {"codpeca", text("0000")}, {"descricao", text("Solda")}})
        .row("pecasaplicadas", {{"codos", number(3)}, {"codpeca", text("S/COd")}, {"descricao", text("Brinde")}});
    return s;
}

// No password setting, as written or as the test run uses it, in either file.
void expectNoPassword(const ReadReport& report) {
    const Settings defaults;
    for (const std::string& secret :
         {defaults.defaultTargetPassword, defaults.sourceDatabasePassword, targetPassword()}) {
        EXPECT_EQ(report.pageBytes.find(secret), std::string::npos);
        EXPECT_EQ(report.csvBytes.find(secret), std::string::npos);
    }
}

std::map<std::string, std::vector<std::vector<std::string>>> byTable(const ReadReport& report) {
    std::map<std::string, std::vector<std::vector<std::string>>> tables;
    for (const auto& row : report.rows) tables[row.at(kTable)].push_back(row);
    return tables;
}

// The number after `label` in a key such as "OS 12, peça 0000".
std::string keyPart(const std::string& key, const std::string& label) {
    const auto at = key.find(label + " ");
    if (at == std::string::npos) return {};
    const auto start = at + label.size() + 1;
    return key.substr(start, key.find(',', start) - start);
}

class Report : public EngineTest {
protected:
    fs::path page() const { return folder / "report.html"; }
};

TEST_F(Report, TheSmallWorkshopsReportListsExactlyTheRowsNotWritten) {
    const auto source = folder / "small.mdb";
    testkit::WorkshopOptions options;
    options.size = testkit::WorkshopSize::Small;
    testkit::writeWorkshop(source, options);
    const auto target = newTarget();
    ASSERT_TRUE(migration().start(inputs(source, target)));
    ASSERT_EQ(port.reportsWritten, std::vector<std::string>{page().string()});
    EXPECT_TRUE(port.reportProblems.empty());

    READ_REPORT_OR_SKIP(report, page());
    EXPECT_EQ(report.header, (std::vector<std::string>{"Tabela", "Posição", "Chave", "Resultado", "Ocorrência",
                                                       "Título da caixa", "Texto da caixa",
                                                       "Valores lidos na origem"}));
    EXPECT_EQ(report.listedOnPage, static_cast<int>(report.rows.size()));
    auto all = byTable(report);
    // The rows not written; the parts written with a warning apart.
    std::map<std::string, std::vector<std::vector<std::string>>> listed, warned;
    for (const auto& [table, rows] : all) {
        for (const auto& row : rows) (row.at(kResult) == "gravado com aviso" ? warned : listed)[table].push_back(row);
    }
    int failed = 0;
    for (const TableSummary& t : migration().summary()) {
        SCOPED_TRACE(t.table);
        EXPECT_EQ(static_cast<int>(listed[t.table].size()), t.failed + t.skipped);
        int withoutOrder = 0, withoutProduct = 0;
        for (const auto& row : warned[t.table]) {
            const std::string& problem = row.at(kProblem);
            withoutOrder += problem.starts_with("Gravada sem ordem de serviço");
            withoutProduct += problem.find("sem produto") != std::string::npos;
            EXPECT_NE(row.at(kValues).find("codos="), std::string::npos) << row.at(kValues);
        }
        EXPECT_EQ(withoutOrder, t.withoutOrder);
        EXPECT_EQ(withoutProduct, t.withoutProduct);
        int skipped = 0;
        for (const auto& row : listed[t.table]) {
            skipped += row.at(kResult) == "ignorado";
            // A failed row names its box; every row carries its source values.
            if (row.at(kResult) == "falha") {
                EXPECT_FALSE(row.at(kCaption).empty());
            }
            // The products that fail are those whose NCM code has points: no number.
            if (t.table == "produto") {
                EXPECT_EQ(row.at(kProblem), "Valor da origem que não pôde ser convertido");
            }
            EXPECT_NE(row.at(kValues).find("=") , std::string::npos);
        }
        EXPECT_EQ(skipped, t.skipped);
        failed += t.failed;
    }
    EXPECT_EQ(report.end, failed > 0 ? "Completa, com registros recusados" : "Completa");
    ASSERT_GT(report.rows.size(), 0u);

    // Against the target: source rows = rows written + rows listed, and no
    // listed row is in the target.
    TargetReader db = reader(target);
    std::map<std::string, int> read;
    for (const TableSummary& t : migration().summary()) read[t.table] = t.read;
    auto expectSplit = [&](const std::string& table, const Rows& written, const std::string& label,
                           bool byPosition) {
        SCOPED_TRACE(table);
        std::set<std::string> keys;
        for (const auto& row : written) keys.insert(row.at(0));
        EXPECT_EQ(keys.size(), written.size());
        for (const auto& row : listed[table]) {
            const std::string key = byPosition ? row.at(kPosition) : keyPart(row.at(kKey), label);
            EXPECT_TRUE(keys.insert(key).second) << key << " is listed and in the target";
        }
        EXPECT_EQ(static_cast<int>(keys.size()), read[table]);
    };
    expectSplit("cliente", db.rows("CLIENTES", {"cast(CLI_COD as integer)"}, "CLI_ID"), "Cliente", false);
    // Products, types and brands are numbered by their position in the source.
    expectSplit("produto", db.rows("PRODUTOS", {"cast(PRO_CODPROD as integer)"}, "PRO_ID"), "", true);
    expectSplit("porcentecnico", db.rows("TIPOPRODUTO", {"cast(TP_CODTIPO as integer)"}, "TP_ID"), "", true);
    expectSplit("marcaproduto", db.rows("MARCAS", {"cast(MA_CODMARCA as integer)"}, "MA_ID"), "", true);
    expectSplit("ordemservico", db.rows("ORDEMSERVICO", {"cast(OS_CODORDEM as integer)"}, "OS_ID"), "OS", false);
    EXPECT_EQ(db.count("PECASMANUAL") + db.count("PECASESTOQUE") +
                  static_cast<int>(listed["pecasaplicadas"].size()),
              read["pecasaplicadas"]);
    // The parts listed with a warning are those the target holds without
    // their order or product; this workshop has some of each.
    const TableSummary parts = migration().summary().back();
    EXPECT_EQ(std::stoi(db.value("select (select count(*) from PECASMANUAL where PEM_IDOS = 0) + "
                                 "(select count(*) from PECASESTOQUE where PEE_IDOS = 0) as V from RDB$DATABASE")),
              parts.withoutOrder);
    EXPECT_EQ(std::stoi(db.value("select count(*) as V from PECASESTOQUE where PEE_IDPROD = 0")),
              parts.withoutProduct);
    EXPECT_GT(parts.withoutOrder, 0);
    EXPECT_GT(parts.withoutProduct, parts.withoutOrder);
    expectNoPassword(report);
}

TEST_F(Report, ThePageSaysHowTheRunEnded) {
    struct Case {
        const char* name;
        std::function<SourceFixture()> source;
        std::string constraint;  // on the target, before the run
        int stopAfterRows;
        std::string end;         // how the page starts its verdict
    };
    const std::vector<Case> cases = {
        {"complete", [] { return basic(); }, "", 0, "Completa"},
        {"refused client", [] { return basic("Recusado"); },
         "alter table CLIENTES add constraint CK_RECUSADO check (CLI_NOME <> 'Recusado')", 0,
         "Completa, com registros recusados"},
        {"failed order", [] { return basic("Bruno", "Recusado"); },
         "alter table ORDEMSERVICO add constraint CK_MODELO check (OS_MODELO <> 'Recusado')", 0,
         "Encerrada: uma ordem de serviço não pôde ser gravada"},
        {"missing table", [] { return basic().without("marcaproduto"); }, "", 0, "Encerrada por um erro. "},
        {"stopped", [] { return basic(); }, "", 2, "Interrompida pelo operador"},
        // Parts whose orders are not in the target are written, and listed.
        {"parts without their order",
         [] {
             SourceFixture s = basic();
             s.row("pecasaplicadas", {{"codos", number(8)}, {"codpeca", text("0000")}, {"descricao", text("Cabo")}})
                 .row("pecasaplicadas",
                      {{"codos", number(9)}, {"codpeca", text("A")}, {"descricao", text("Fusível")}});
             return s;
         },
         "", 0, "Completa"},
    };
    // Table, position, key, result and occurrence of each listed row, per case.
    const std::map<std::string, std::vector<std::vector<std::string>>> rows = {
        {"complete", {{"pecasaplicadas", "2", "OS 3, peça S/COd", "ignorado", "Ignorado: peça com código \"S/COd\""}}},
        {"refused client",
         {{"cliente", "2", "Cliente 2", "falha", "Recusado pelo banco de destino"},
          {"ordemservico", "2", "OS 2", "ignorado", "Ignorado: cliente não encontrado no banco de destino"},
          {"pecasaplicadas", "2", "OS 3, peça S/COd", "ignorado", "Ignorado: peça com código \"S/COd\""}}},
        {"failed order", {{"ordemservico", "2", "OS 2", "falha", "Recusado pelo banco de destino"}}},
        {"missing table", {}},
        {"stopped", {}},
        {"parts without their order",
         {{"pecasaplicadas", "2", "OS 3, peça S/COd", "ignorado", "Ignorado: peça com código \"S/COd\""},
          {"pecasaplicadas", "3", "OS 8, peça 0000", "gravado com aviso",
           "Gravada sem ordem de serviço: a ordem não está no banco de destino (PEM_IDOS / PEE_IDOS 0)"},
          {"pecasaplicadas", "4", "OS 9, peça A", "gravado com aviso",
           "Gravada sem ordem de serviço e sem produto: a ordem não está no banco de destino (PEE_IDOS 0, "
           "PEE_IDPROD 0)"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto target = newTarget();
        if (!c.constraint.empty()) reader(target).execute(c.constraint);
        port.clear();
        port.reportsWritten.clear();
        port.stopAfterRows = c.stopAfterRows;
        run(c.source(), target, "case" + std::to_string(&c - cases.data()) + ".mdb");
        port.stopAfterRows = 0;
        ASSERT_EQ(port.reportsWritten.size(), 1u);

        READ_REPORT_OR_SKIP(report, page());
        EXPECT_TRUE(report.end.starts_with(c.end)) << report.end;
        EXPECT_EQ(report.pageBytes.find("Em andamento"), std::string::npos);
        std::vector<std::vector<std::string>> seen;
        for (const auto& row : report.rows) seen.push_back({row.begin(), row.begin() + kCaption});
        EXPECT_EQ(seen, rows.at(c.name));
        EXPECT_EQ(report.listedOnPage, static_cast<int>(report.rows.size()));
        if (std::string(c.name) == "failed order") {
            // The box as the operator saw it.
            ASSERT_EQ(port.boxes.size(), 1u);
            EXPECT_EQ(report.rows.at(0).at(kCaption), port.boxes[0].caption);
            EXPECT_EQ(report.rows.at(0).at(kText), port.boxes[0].text);
        }
        if (std::string(c.name) == "parts without their order") {
            // Every value of the source row, as for a row not written.
            EXPECT_NE(report.rows.at(1).back().find("descricao=Cabo"), std::string::npos) << report.rows.at(1).back();
        }
        if (std::string(c.name) == "missing table") {
            ASSERT_EQ(port.generalErrors.size(), 1u);
            // The error as the component gave it, quoted in the page's Portuguese.
            std::string message = port.generalErrors[0];
            if (!message.ends_with('.')) message += '.';
            EXPECT_EQ(report.end, "Encerrada por um erro. Mensagem original: " + message);
        }
        expectNoPassword(report);
    }
}

// A refused client's box, and then the connection lost at the commit that
// follows the box: the report lists the client as the row at which the run
// ended, with the box the operator saw and the error that ended the run.
TEST_F(Report, ARowWhoseCommitEndsTheRunAfterItsBoxKeepsItsBox) {
    MigrationOptions options;
    options.reportPath = page().string();
    options.today = [] { return kToday; };
    // One commit per row, also when the suite sends its rows in batches.
    Migration own(port, Settings{}, RegionalSettings::brazilian(), options);
    const auto target = newTarget();
    reader(target).execute("alter table CLIENTES add constraint CK_RECUSADO check (CLI_NOME <> 'Recusado')");
    port.onBox = [&](const RowBox&) {
        reader(target).execute(
            "delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection and MON$SYSTEM_FLAG = 0");
    };
    basic("Recusado").write(folder / "source.mdb");
    EXPECT_FALSE(own.start(inputs(folder / "source.mdb", target)));
    ASSERT_EQ(port.boxes.size(), 1u);
    ASSERT_EQ(port.generalErrors.size(), 1u);

    READ_REPORT_OR_SKIP(report, page());
    ASSERT_EQ(report.rows.size(), 1u);
    const auto& client = report.rows[0];
    EXPECT_EQ(std::vector<std::string>(client.begin(), client.begin() + kCaption),
              (std::vector<std::string>{"cliente", "2", "Cliente 2", "falha",
                                        "Erro que encerrou a transferência neste registro"}));
    EXPECT_EQ(client.at(kCaption), port.boxes[0].caption);
    EXPECT_FALSE(client.at(kText).empty());
    EXPECT_NE(port.generalErrors[0].find(client.at(kText)), std::string::npos) << port.generalErrors[0];
}

TEST_F(Report, OutsideTextsAreEscapedOnThePageAndQuotedInTheCsv) {
    const std::string name = "<b>Zé & \"Filhos\"; 'Ltda'</b>\nsegunda linha";
    const auto target = newTarget();
    reader(target).execute("alter table CLIENTES add constraint CK_DOIS check (CLI_COD <> 2)");
    ASSERT_TRUE(run(basic(name), target));

    READ_REPORT_OR_SKIP(report, page());
    ASSERT_GE(report.rows.size(), 1u);
    const auto& client = report.rows[0];
    EXPECT_EQ(client.at(kKey), "Cliente 2");
    EXPECT_NE(client.at(kValues).find("nomecliente=" + name + " | "), std::string::npos) << client.at(kValues);
    EXPECT_NE(client.at(kText).find("CK_DOIS"), std::string::npos);
    EXPECT_EQ(report.pageBytes.find("<b>Zé"), std::string::npos);
    EXPECT_NE(report.pageBytes.find("&lt;b&gt;Zé &amp; &quot;Filhos&quot;; &#39;Ltda&#39;&lt;/b&gt;"),
              std::string::npos);
}

// A user whose code page is Latin-1: a UTF8 target gets the name as the
// source holds it and the report lists nothing for it; a NONE target gets
// the code page's bytes, and the row, written, is listed with a warning that
// shows both texts, while the table still counts it written.
TEST_F(Report, ATextTheTargetCannotCarryIsWrittenAndListedWithAWarning) {
    const std::string name = "Oficina \xE2\x82\xAC \xE2\x80\x93 \xE2\x80\x9Cum\xE2\x80\x9D \xE4\xB8\xAD";
    struct Case {
        const char* characterSet;
        std::string stored;
        std::vector<std::string> listed;  // table, position, key, result, text of each row listed for its texts
    };
    const Case cases[] = {
        {"UTF8", name, {}},
        {"NONE", "Oficina ? ? ?um? ?",
         {"cliente", "2", "Cliente 2", "gravado com aviso",
          "nomecliente: \"" + name + "\" na origem, gravado como \"Oficina ? ? ?um? ?\""}},
    };
    RegionalSettings latin1 = RegionalSettings::brazilian();
    latin1.codePage = "ISO-8859-1";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.characterSet);
        const auto target = newTarget({.characterSet = c.characterSet});
        const auto html = folder / (std::string(c.characterSet) + ".html");
        migration_.reset();
        MigrationOptions options;
        options.reportPath = html.string();
        migration(latin1, options);
        ASSERT_TRUE(run(basic(name), target));
        EXPECT_EQ(reader(target).value("select CLI_NOME as V from CLIENTES where CLI_COD = 2"), c.stored);
        EXPECT_EQ(reader(target).count("CLIENTES"), 3);

        READ_REPORT_OR_SKIP(report, html);
        std::vector<std::string> listed;
        for (const auto& row : report.rows) {
            if (row.at(kResult) != "gravado com aviso") continue;
            listed.insert(listed.end(), {row.at(kTable), row.at(kPosition), row.at(kKey), row.at(kResult), row.at(kText)});
            EXPECT_NE(row.at(kValues).find("nomecliente=Oficina ? ? ?um? ? | "), std::string::npos) << row.at(kValues);
        }
        EXPECT_EQ(listed, c.listed);
        // Its table counts it written, and the page still says no row of it
        // was left out.
        const std::string clients = report.pageBytes.substr(report.pageBytes.find("<h2>Clientes"));
        const std::string section = clients.substr(0, clients.find("<h2>", 4));
        EXPECT_NE(section.find("Nenhum registro desta tabela deixou de ser gravado."), std::string::npos) << section;
        EXPECT_EQ(section.find("Gravado com aviso: texto com caracteres que o banco de destino n\xC3\xA3o p\xC3\xB4" "de "
                               "guardar (1)") != std::string::npos,
                  !c.listed.empty())
            << section;
    }
}

TEST_F(Report, AFolderThatCannotBeWrittenGivesOneWarningAndTheRunGoesOn) {
    std::ofstream(folder / "blocker") << "a file where a folder should be";
    MigrationOptions options;
    options.reportPath = (folder / "blocker" / "sub" / "report.html").string();
    migration(RegionalSettings::brazilian(), options);
    const auto target = newTarget();
    EXPECT_TRUE(run(basic(), target));

    EXPECT_TRUE(port.reportsWritten.empty());
    ASSERT_EQ(port.reportProblems.size(), 1u);
    // The folder that could not be made.
    EXPECT_TRUE(port.reportProblems[0].starts_with((folder / "blocker" / "sub").string() + ": "))
        << port.reportProblems[0];
    EXPECT_TRUE(port.generalErrors.empty());
    EXPECT_EQ(reader(target).count("ORDEMSERVICO"), 3);
}

// Whichever of the report's files cannot be written, the warning names that
// one, not the page the operator asked for.
TEST_F(Report, AFileThatCannotBeWrittenIsTheOneTheWarningNames) {
    const struct {
        const char* name;
        const char* blocked;  // made a folder where the file goes
    } cases[] = {{"the CSV", "run.csv"}, {"the page", "run.html"}};
    basic().write(folder / "source.mdb");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path where = folder / c.name;
        fs::create_directories(where / c.blocked / "inside");
        MigrationOptions options;
        options.reportPath = (where / "run.html").string();
        Migration own(port, Settings{}, RegionalSettings::brazilian(), options);
        port.reportProblems.clear();
        EXPECT_TRUE(own.start(inputs(folder / "source.mdb", newTarget())));
        ASSERT_EQ(port.reportProblems.size(), 1u);
        const std::string blocked = (where / c.blocked).string();
        EXPECT_TRUE(port.reportProblems[0].starts_with(blocked + ": ") ||
                    port.reportProblems[0].starts_with(blocked + ".tmp: "))
            << port.reportProblems[0];
    }
}

// The CSV holds each row as soon as the run has met it: a run killed in the
// middle of a table leaves the rows it refused listed.
TEST_F(Report, EachRowIsInTheCsvAsSoonAsItIsMet) {
    MigrationOptions options;
    options.reportPath = page().string();
    migration(RegionalSettings::brazilian(), options);
    const auto target = newTarget();
    reader(target).execute("alter table CLIENTES add constraint CK_RECUSADO check (CLI_NOME <> 'Recusado')");
    std::vector<std::string> csvAtEachRow;
    port.onRowDone = [&](int) {
        std::ifstream in(fs::path(page()).replace_extension(".csv"), std::ios::binary);
        csvAtEachRow.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_TRUE(run(basic("Recusado"), target));
    ASSERT_GE(csvAtEachRow.size(), 3u);
    // The second client was refused: its line is there when the clients'
    // last row is done (row by row, already when its own is), before the
    // table ends and its page is written.
    const std::size_t seenAt = batchedRuns() ? 2 : 1;
    EXPECT_NE(csvAtEachRow[seenAt].find("cliente;2;Cliente 2;falha;"), std::string::npos) << csvAtEachRow[seenAt];
}

// The page's rows wait on disk beside it, not in memory, while the run goes
// on: that file is its owner's only, and gone when the run has ended, which
// leaves the page and the CSV alone in the folder.
TEST_F(Report, TheRowsPutAsideForThePageArePrivateAndGoneAtTheEnd) {
    MigrationOptions options;
    options.reportPath = page().string();
    migration(RegionalSettings::brazilian(), options);
    const auto target = newTarget();
    reader(target).execute("alter table CLIENTES add constraint CK_RECUSADO check (CLI_NOME <> 'Recusado')");
    const fs::path aside = page().string() + ".rows.tmp";
    std::vector<fs::perms> asideWhileRunning;
    port.onRowDone = [&](int) {
        std::error_code error;
        if (fs::exists(aside, error)) asideWhileRunning.push_back(fs::status(aside).permissions());
    };
    EXPECT_TRUE(run(basic("Recusado"), target));
    ASSERT_FALSE(asideWhileRunning.empty());
#ifndef _WIN32
    for (fs::perms p : asideWhileRunning) EXPECT_EQ(p, fs::perms::owner_read | fs::perms::owner_write);
#endif
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(page().parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("report.", 0) == 0) left.insert(name);
    }
    EXPECT_EQ(left, (std::set<std::string>{"report.csv", "report.html"}));
    READ_REPORT_OR_SKIP(report, page());
    // The refused client, its order (its client is not there) and the part without a code.
    EXPECT_EQ(report.listedOnPage, 3);
    EXPECT_EQ(report.listedOnPage, static_cast<int>(report.rows.size()));
}

// A run that was one transaction and ended early kept nothing: the page and
// the CSV say so, and how many rows of each table were undone.
TEST_F(Report, ARolledBackRunSaysNothingWasKeptAndHowManyRowsWereUndone) {
    MigrationOptions options;
    options.reportPath = page().string();
    options.singleTransaction = true;
    migration(RegionalSettings::brazilian(), options);
    const auto target = newTarget();
    reader(target).execute("alter table CLIENTES add constraint CK_RECUSADO check (CLI_NOME <> 'Recusado')");
    // Stopped in the service orders: three tables behind it, written and undone.
    port.onPendingMessages = [&] {
        if (!port.status.empty() && port.status.back().find("ordem serviço") != std::string::npos)
            port.stopAfterRows = 1;
    };
    EXPECT_FALSE(run(basic("Recusado"), target));
    ASSERT_TRUE(migration().rolledBack());
    EXPECT_EQ(reader(target).count("CLIENTES"), 0);
    const auto& summary = migration().summary();
    ASSERT_GE(summary.size(), 4u);
    EXPECT_EQ(summary[0].written, 0);
    EXPECT_EQ(summary[0].notCommitted, 2);
    EXPECT_EQ(summary[0].failed, 1);

    READ_REPORT_OR_SKIP(report, page());
    EXPECT_TRUE(report.end.starts_with("Interrompida pelo operador e desfeita")) << report.end;
    EXPECT_NE(report.end.find("nada dela foi mantido"), std::string::npos) << report.end;
    // Said only of the service orders, stopped before their first row.
    std::size_t said = 0;
    for (auto at = report.pageBytes.find("Nenhum registro desta tabela deixou de ser gravado"); at != std::string::npos;
         at = report.pageBytes.find("Nenhum registro desta tabela deixou de ser gravado", at + 1))
        ++said;
    EXPECT_EQ(said, 1u);
    EXPECT_NE(report.pageBytes.find("<th class=\"n\">Desfeitos</th>"), std::string::npos);
    EXPECT_NE(report.pageBytes.find("2 registros desta tabela foram gravados e depois desfeitos"), std::string::npos);
    // The refused client, then one line per table that had rows undone.
    std::vector<std::vector<std::string>> undone;
    for (const auto& row : report.rows) {
        if (row.at(kResult) == "desfeito") undone.push_back({row.at(kTable), row.at(kProblem).substr(0, 2)});
    }
    std::vector<std::vector<std::string>> expected;
    for (const TableSummary& t : summary) {
        if (t.notCommitted > 0) expected.push_back({t.table, std::to_string(t.notCommitted) + " "});
    }
    EXPECT_EQ(undone, expected);
    EXPECT_EQ(report.rows.front().at(kResult), "falha");
}

#ifndef _WIN32
// The report names the workshop's clients: its files are the user's only,
// in a folder only the user reaches, whatever the umask.
TEST_F(Report, ItsFilesAndTheirFolderAreTheOwnersOnly) {
    const fs::path documents = folder / "Documentos";
    ::setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    // A Carrelo folder that an earlier version left open to everyone.
    fs::create_directories(documents / "Carrelo");
    fs::permissions(documents / "Carrelo", fs::perms::all);
    const mode_t before = ::umask(0);
    MigrationOptions options;
    Migration own(port, Settings{}, RegionalSettings::brazilian(), options);
    basic("Recusado").write(folder / "TAROVE.MDB");
    own.start(inputs(folder / "TAROVE.MDB", newTarget()));
    // A folder of the operator's choosing, made for the report.
    MigrationOptions chosen;
    chosen.reportPath = (folder / "escolhida" / "sub" / "run.html").string();
    Migration second(port, Settings{}, RegionalSettings::brazilian(), chosen);
    second.start(inputs(folder / "TAROVE.MDB", newTarget()));
    ::umask(before);
    ::unsetenv("XDG_DOCUMENTS_DIR");

    ASSERT_EQ(port.reportsWritten.size(), 2u);
    const auto ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    for (const std::string& written : port.reportsWritten) {
        const fs::path html(written);
        SCOPED_TRACE(written);
        EXPECT_EQ(fs::status(html).permissions(), ownerOnly);
        EXPECT_EQ(fs::status(fs::path(html).replace_extension(".csv")).permissions(), ownerOnly);
        EXPECT_EQ(fs::status(html.parent_path()).permissions(), fs::perms::owner_all);
    }
    EXPECT_EQ(fs::status(folder / "escolhida").permissions(), fs::perms::owner_all);
}
#endif

#ifndef _WIN32
TEST_F(Report, WithoutAPathItGoesToTheDocumentsFolderUnderNamesOfItsOwn) {
    const fs::path documents = folder / "Documentos";
    ::setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    MigrationOptions options;
    options.today = [] { return kToday; };
    Migration own(port, Settings{}, RegionalSettings::brazilian(), options);
    basic().write(folder / "TAROVE.MDB");
    for (int i = 0; i < 2; ++i) own.start(inputs(folder / "TAROVE.MDB", newTarget()));

    ASSERT_EQ(port.reportsWritten.size(), 2u);
    EXPECT_NE(port.reportsWritten[0], port.reportsWritten[1]);
    const std::regex name(R"(\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d_TAROVE(_2)?\.html)");
    for (const std::string& written : port.reportsWritten) {
        const fs::path html(written);
        EXPECT_EQ(html.parent_path(), documents / "Carrelo");
        EXPECT_TRUE(std::regex_match(html.filename().string(), name)) << written;
        EXPECT_TRUE(fs::exists(html));
        EXPECT_TRUE(fs::exists(fs::path(html).replace_extension(".csv")));
    }
}
#endif

TEST(ReportFileStem, TheStartAndTheSourceNameCutDownToWhatAnyFileSystemTakes) {
    const LocalTime at{2026, 3, 7, 9, 5, 1};
    const struct {
        const char* source;
        const char* stem;
    } cases[] = {
        {"C:\\TAROVE\\TAROVE.MDB", "2026-03-07_09-05-01_TAROVE"},
        {"/home/ana/Oficina João & Filhos.mdb", "2026-03-07_09-05-01_Oficina_Jo_o_Filhos"},
        {"../a:b*c?.mdb", "2026-03-07_09-05-01_a_b_c"},
        {"/dados/.mdb", "2026-03-07_09-05-01_mdb"},
        {"", "2026-03-07_09-05-01"},
        {"/x/<>|.mdb", "2026-03-07_09-05-01"},
    };
    for (const auto& c : cases) EXPECT_EQ(reportFileStem(at, c.source), c.stem) << c.source;
    // A very long name is cut.
    EXPECT_LE(reportFileStem(at, std::string(300, 'x') + ".mdb").size(), 20u + 60u);
}

}  // namespace
}  // namespace carrelo::test
