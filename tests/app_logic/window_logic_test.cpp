// The window's decisions without a toolkit: FormShow, the browse buttons, when
// a press starts a run, what a close and the system's request to stop do
// during a run and outside one, the boxes, and the run's last status line.
// The engine runs for real where a test needs a run to end; its target then
// fails at once (no client library by that name), which needs no database.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "app/logic/window_logic.h"
#include "fake_shell.h"
#include "platform/defaults.h"
#include "platform/utf8_path.h"
#include "tests/support/temp_folder.h"

namespace carrelo::test {
namespace {

namespace fs = std::filesystem;

const std::string kNoClient = "carrelo-no-such-client-library";

// A run's target fails at once; the report is written only where a test names it.
WindowEnvironment environment(Recorded& recorded, const fs::path& reportPage = {})
{
    WindowEnvironment environment = recordingEnvironment(recorded, pathFromUtf8("/srv/Migração/"));
    environment.migrationOptions.clientLibraryNames = {kNoClient};
    environment.migrationOptions.writeReport = !reportPage.empty();
    environment.migrationOptions.reportPath = utf8FromPath(reportPage);
    return environment;
}

class Logic : public ::testing::Test {
protected:
    FakeShell shell;
    Recorded recorded;
    TempFolder folder;
    WindowLogic logic{shell, Settings{}, RegionalSettings::brazilian(), environment(recorded)};

    // A press of the start button with these edits; the run is left waiting.
    void press()
    {
        shell.edits[Edit::Ed_Access] = "/dados/TAROVE.MDB";
        shell.edits[Edit::Ed_Firebird] = "/dados/BancoTarove.fdb";
        shell.edits[Edit::Ed_senha] = " senha com brancos ";
        logic.Button1Click();
    }
};

// What the window shows before anything happens: the technician's password
// in its edit, and a bar that is never a range of nothing.
TEST(LogicStart, ThePasswordEditStartsWithTheTechniciansPassword)
{
    FakeShell shell;
    Recorded recorded;
    Settings settings;
    settings.defaultTargetPassword = " oficina 2026 ";
    WindowLogic logic{shell, settings, RegionalSettings::brazilian(), environment(recorded)};
    EXPECT_EQ(shell.edits[Edit::Ed_senha], " oficina 2026 ");
}

TEST_F(Logic, TheBarOfAnEmptyTableIsDrawnEmpty)
{
    logic.progressChanged(40, 17);
    logic.progressChanged(0, 0);
    EXPECT_EQ(shell.progress, (std::vector<std::pair<int, int>>{{40, 17}, {1, 0}}));
}

TEST_F(Logic, FormShowEmptiesTheListStartsTheToolAndFillsBothPaths)
{
    shell.lines = {"de antes"};
    logic.FormShow();
    EXPECT_EQ(shell.clearCalls, 1);
    EXPECT_TRUE(shell.lines.empty());
    EXPECT_EQ(recorded.launched, std::vector<std::string>{"Tavelin.exe"});
    EXPECT_EQ(shell.edits[Edit::Ed_Access], "/srv/Migração/TAROVE.MDB");
    EXPECT_EQ(shell.edits[Edit::Ed_Firebird], defaultTargetPath());
    EXPECT_TRUE(shell.shown.empty());
}

// The creation tool's fate is not the operator's concern: started, not
// started or failing, the paths get their defaults and nothing is shown.
TEST(LogicFormShow, TheDefaultsWhetherTheToolStartsOrNot)
{
    enum class Launch { Starts, DoesNotStart, Throws };
    for (const Launch launch : {Launch::Starts, Launch::DoesNotStart, Launch::Throws}) {
        SCOPED_TRACE(static_cast<int>(launch));
        FakeShell shell;
        Recorded recorded;
        WindowEnvironment env = environment(recorded);
        env.launchProgram = [&](const std::string& name) -> bool {
            recorded.launched.push_back(name);
            if (launch == Launch::Throws)
                throw std::runtime_error("não foi possível iniciar");
            return launch == Launch::Starts;
        };
        env.programFolder = [] { return pathFromUtf8("/srv/Migra Teste/"); };
        WindowLogic logic(shell, Settings{}, RegionalSettings::brazilian(), env);
        logic.FormShow();
        EXPECT_EQ(recorded.launched, std::vector<std::string>{"Tavelin.exe"});
        EXPECT_EQ(shell.edits[Edit::Ed_Access], "/srv/Migra Teste/TAROVE.MDB");
        EXPECT_EQ(shell.edits[Edit::Ed_Firebird], defaultTargetPath());
        EXPECT_TRUE(shell.shown.empty());
    }
}

// Without a folder of its own, the Access path is in the running program's
// folder, and the creation tool that is nowhere to be found goes unnoticed.
TEST(LogicFormShow, TheRealPlatformGivesTheRunningProgramsFolder)
{
    FakeShell shell;
    Recorded recorded;
    WindowEnvironment env = environment(recorded);
    env.launchProgram = nullptr;
    env.programFolder = nullptr;
    WindowLogic logic(shell, Settings{}, RegionalSettings::brazilian(), env);
    logic.FormShow();
    EXPECT_TRUE(shell.shown.empty());
    const fs::path access = pathFromUtf8(shell.edits[Edit::Ed_Access]);
    EXPECT_EQ(access.filename(), "TAROVE.MDB");
    EXPECT_TRUE(fs::exists(access.parent_path() / "window_logic_tests") ||
                fs::exists(access.parent_path() / "window_logic_tests.exe"))
        << shell.edits[Edit::Ed_Access];
}

TEST(LogicFormShow, WhateverTheToolDoesAndAFolderThatCannotBeTold)
{
    FakeShell shell;
    Recorded recorded;
    WindowEnvironment env = environment(recorded);
    env.launchProgram = [](const std::string&) -> bool { throw std::runtime_error("sem permissão"); };
    env.programFolder = []() -> fs::path { throw std::runtime_error("caminho do programa ilegível"); };
    WindowLogic logic(shell, Settings{}, RegionalSettings::brazilian(), env);
    shell.answers = {BoxButton::Ok};
    logic.FormShow();
    // The tool's failure goes unnoticed; the folder's is an error the operator reads.
    ASSERT_EQ(shell.shown.size(), 1u);
    EXPECT_EQ(shell.shown[0].kind, BoxKind::GeneralError);
    EXPECT_EQ(shell.shown[0].message, "caminho do programa ilegível");
    EXPECT_EQ(shell.edits.count(Edit::Ed_Access), 0u);
    EXPECT_EQ(shell.edits[Edit::Ed_Firebird], defaultTargetPath());
}

enum class Choice { ExistingFile, MissingName, Folder, Cancel };

struct BrowseCase {
    bool access;
    Choice choice;
    bool editChanges;
    bool openError;
};

TEST_F(Logic, BrowseFillsTheEditAndReportsANameThatIsNoFile)
{
    const fs::path existing = folder.path() / "Banco Velho.db";
    std::ofstream(existing) << "x";
    const BrowseCase cases[] = {
        {true, Choice::ExistingFile, true, false},  {true, Choice::MissingName, true, true},
        {true, Choice::Folder, true, true},         {true, Choice::Cancel, false, false},
        {false, Choice::ExistingFile, true, false}, {false, Choice::MissingName, true, true},
        {false, Choice::Cancel, false, false},
    };
    for (const BrowseCase& c : cases) {
        SCOPED_TRACE(std::string(c.access ? "Bt_Access " : "Bt_Firebird ") + std::to_string(int(c.choice)));
        const Edit edit = c.access ? Edit::Ed_Access : Edit::Ed_Firebird;
        shell.edits[edit] = "antes";
        shell.shown.clear();
        shell.filters.clear();
        std::optional<std::string> answer;
        switch (c.choice) {
        case Choice::ExistingFile: answer = utf8FromPath(existing); break;
        case Choice::MissingName: answer = utf8FromPath(folder.path() / u8"não existe.mdb"); break;
        case Choice::Folder: answer = utf8FromPath(folder.path()); break;
        case Choice::Cancel: break;
        }
        shell.files = {answer};
        shell.answers = {BoxButton::Ok};
        c.access ? logic.Bt_AccessClick() : logic.Bt_FirebirdClick();

        EXPECT_EQ(shell.filters, std::vector<std::string>{c.access ? "Banco(*.mdb)|*.mdb" : "Banco(*.fdb)|*.fdb"});
        EXPECT_EQ(shell.edits[edit], c.editChanges ? *answer : "antes");
        ASSERT_EQ(shell.shown.size(), c.openError ? 1u : 0u);
        if (c.openError) {
            EXPECT_EQ(shell.shown[0].kind, BoxKind::OpenError);
        }
    }
}

// What each box says and offers, and which answer is safe to give unasked.
TEST(LogicBoxes, CaptionTextIconButtonsDefaultAndEscape)
{
    struct Case {
        OperatorBox box;
        std::string caption, text;
        BoxIcon icon;
        std::vector<BoxButton> buttons;
        BoxButton defaultButton, escapeButton;
    };
    const std::string instructions =
        "\n\nPress OK to ignore and risk data corruption.\nPress Cancel to kill the program.";
    const Case cases[] = {
        {rowErrorBox("ERRO  : \"violação CODCLI:7\" ;", "Erro Clientes"), "Erro Clientes",
         "ERRO  : \"violação CODCLI:7\" ;", BoxIcon::None, {BoxButton::Ok}, BoxButton::Ok, BoxButton::Ok},
        {openErrorBox(), "Erro ao Abrir", "O arquivo especificado não existe.", BoxIcon::Error, {BoxButton::Ok},
         BoxButton::Ok, BoxButton::Ok},
        {generalErrorBox("Falha de conexão"), "Carrelo", "Falha de conexão." + instructions, BoxIcon::Error,
         {BoxButton::Ok, BoxButton::Cancel}, BoxButton::Ok, BoxButton::Ok},
        {generalErrorBox("I/O error for file \"x.fdb\"."), "Carrelo", "I/O error for file \"x.fdb\"." + instructions,
         BoxIcon::Error, {BoxButton::Ok, BoxButton::Cancel}, BoxButton::Ok, BoxButton::Ok},
        // A full stop only where the message's last line lacks one.
        {generalErrorBox("Aguarde..."), "Carrelo", "Aguarde..." + instructions, BoxIcon::Error,
         {BoxButton::Ok, BoxButton::Cancel}, BoxButton::Ok, BoxButton::Ok},
        {generalErrorBox("linha 1\nlinha 2"), "Carrelo", "linha 1\nlinha 2." + instructions, BoxIcon::Error,
         {BoxButton::Ok, BoxButton::Cancel}, BoxButton::Ok, BoxButton::Ok},
        {questionBox("CLIENTES: 4\nDeseja continuar mesmo assim?", "Banco de dados já contém registros"),
         "Banco de dados já contém registros", "CLIENTES: 4\nDeseja continuar mesmo assim?", BoxIcon::Question,
         {BoxButton::Yes, BoxButton::No}, BoxButton::No, BoxButton::No},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.box.caption, c.caption);
        EXPECT_EQ(c.box.text, c.text);
        EXPECT_EQ(c.box.icon, c.icon);
        EXPECT_EQ(c.box.buttons, c.buttons);
        EXPECT_EQ(c.box.defaultButton, c.defaultButton);
        EXPECT_EQ(c.box.escapeButton, c.escapeButton);
    }
    EXPECT_EQ(generalErrorBox("Falha").message, "Falha");
}

TEST_F(Logic, GeneralErrorOkGoesOnCancelEndsTheProgram)
{
    shell.answers = {BoxButton::Ok, BoxButton::Cancel};
    logic.showGeneralError("Falha de conexão");
    EXPECT_EQ(recorded.endProgramCalls, 0);
    logic.showGeneralError("Falha de conexão");
    EXPECT_EQ(recorded.endProgramCalls, 1);
}

TEST_F(Logic, TheQuestionIsYesOnlyWhenYesIsChosen)
{
    shell.answers = {BoxButton::Yes, BoxButton::No};
    EXPECT_TRUE(logic.askYesNo("Deseja continuar mesmo assim?", "Banco de dados já contém registros"));
    EXPECT_FALSE(logic.askYesNo("Deseja continuar mesmo assim?", "Banco de dados já contém registros"));
}

TEST_F(Logic, APressStartsOneRunAndAPressDuringItIsIgnored)
{
    press();
    ASSERT_EQ(shell.runsStarted.size(), 1u);
    const RunInputs& inputs = shell.runsStarted[0];
    EXPECT_EQ(inputs.accessPath, "/dados/TAROVE.MDB");
    EXPECT_EQ(inputs.firebirdPath, "/dados/BancoTarove.fdb");
    EXPECT_EQ(inputs.password, " senha com brancos ");  // as typed
    EXPECT_EQ(inputs.host, "localhost");
    EXPECT_TRUE(logic.running());

    press();
    EXPECT_EQ(shell.runsStarted.size(), 1u);
    EXPECT_FALSE(logic.stopRequested());

    // The run ends (its target cannot be reached): the box of the general
    // error, and the window stays for the next press.
    shell.answers = {BoxButton::Ok};
    logic.run(inputs);
    EXPECT_FALSE(logic.running());
    ASSERT_EQ(shell.shown.size(), 1u);
    // In Portuguese, as the report tells it, the client library's words quoted.
    EXPECT_EQ(shell.shown[0].message.rfind("Mensagem original: ", 0), 0u) << shell.shown[0].message;
    EXPECT_NE(shell.shown[0].message.find(kNoClient), std::string::npos) << shell.shown[0].message;
    EXPECT_EQ(shell.lines, std::vector<std::string>{"Conectando ao banco de dados Firebird 2.5"});
    EXPECT_EQ(shell.closeWindowCalls, 0);
    press();
    EXPECT_EQ(shell.runsStarted.size(), 2u);
}

TEST_F(Logic, CloseOutsideARunClosesAtOnce)
{
    EXPECT_TRUE(logic.requestClose());
    EXPECT_TRUE(shell.shown.empty());
    // A closing window starts nothing more.
    press();
    EXPECT_TRUE(shell.runsStarted.empty());
}

TEST_F(Logic, CloseDuringARunStopsItAtTheRowBoundaryAndThenCloses)
{
    press();
    EXPECT_FALSE(logic.requestClose());
    EXPECT_TRUE(logic.stopRequested());
    EXPECT_EQ(shell.closeWindowCalls, 0);

    // The run returns; its general error is not shown to a window on its way out.
    logic.run(shell.runsStarted.at(0));
    EXPECT_TRUE(shell.shown.empty());
    EXPECT_EQ(shell.closeWindowCalls, 1);
    EXPECT_TRUE(logic.requestClose());
}

// A close or a request to stop while a box waits answers the box as Escape
// would; nothing is left waiting for an operator who is not there.
TEST_F(Logic, ARequestToStopWhileARowBoxIsOpenClosesTheBoxAndStopsTheRun)
{
    struct Case {
        const char* name;
        std::function<void(WindowLogic&, Recorded&)> request;
    };
    const Case cases[] = {
        {"SIGTERM", [](WindowLogic& l, Recorded& r) { r.interrupt = true; l.pollInterrupt(); }},
        {"session end", [](WindowLogic& l, Recorded&) { l.terminate(); }},
        {"close", [](WindowLogic& l, Recorded&) { EXPECT_FALSE(l.requestClose()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeShell fake;
        Recorded rec;
        WindowLogic windowLogic(fake, Settings{}, RegionalSettings::brazilian(), environment(rec));
        windowLogic.Button1Click();
        ASSERT_TRUE(windowLogic.running());
        int ticks = 0;
        fake.onWait = [&] {
            if (++ticks == 3)
                c.request(windowLogic, rec);
        };
        windowLogic.showRowError("ERRO  : \"violação CODCLI:3\" ;", "Impossível INCLUIR cliente ");

        EXPECT_FALSE(fake.gaveUp) << "the box was still open";
        EXPECT_EQ(fake.closeOpenDialogsCalls, 1);
        EXPECT_TRUE(windowLogic.stopRequested());
        // The rest of the run asks nothing: a second failed row is not shown.
        windowLogic.showRowError("ERRO  : \"violação CODCLI:4\" ;", "Impossível INCLUIR cliente ");
        EXPECT_EQ(fake.shown.size(), 1u);
        EXPECT_FALSE(windowLogic.askYesNo("Deseja continuar mesmo assim?", "Banco de dados já contém registros"));

        // The run returns: the window closes.
        windowLogic.run(fake.runsStarted.at(0));
        EXPECT_GE(fake.closeWindowCalls, 1);
        EXPECT_TRUE(windowLogic.requestClose());
        EXPECT_EQ(rec.endProgramCalls, 0);
    }
}

TEST_F(Logic, TheSystemsRequestToStopOutsideARunClosesTheWindowOnce)
{
    logic.pollInterrupt();
    EXPECT_EQ(shell.closeWindowCalls, 0);
    recorded.interrupt = true;
    logic.pollInterrupt();
    logic.pollInterrupt();
    EXPECT_EQ(shell.closeWindowCalls, 1);
    EXPECT_TRUE(logic.requestClose());
}

// During a run the window draws at a row boundary once the repaint interval
// has passed since it last drew, at a row boundary or a processing point.
TEST(LogicRun, TheWindowDrawsAtARowBoundaryOncePerRepaintInterval)
{
    struct Case {
        int intervalMs;
        int drawn;
    };
    const Case cases[] = {{0, 3}, {3'600'000, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intervalMs);
        FakeShell shell;
        Recorded recorded;
        WindowEnvironment env = environment(recorded);
        env.repaintIntervalMs = c.intervalMs;
        WindowLogic logic(shell, Settings{}, RegionalSettings::brazilian(), env);
        logic.rowDone();
        logic.rowDone();
        logic.processPendingMessages();
        logic.rowDone();
        EXPECT_EQ(shell.rowDoneCalls, c.drawn);
    }
}

TEST_F(Logic, TheRunsLastStatusLineNamesItsReportOrWhyThereIsNone)
{
    logic.reportWritten("/home/João/Documentos/Carrelo/2026-12-17_07-16-40_TAROVE.html");
    logic.reportFailed("/home/ana/Documentos/Carrelo", "Permission denied");
    EXPECT_EQ(shell.lines, (std::vector<std::string>{
                               "Relatório da transferência: /home/João/Documentos/Carrelo/2026-12-17_07-16-40_TAROVE.html",
                               "Não foi possível gravar o relatório da transferência em /home/ana/Documentos/Carrelo: "
                               "Permission denied"}));
}

// Whichever answer the run's general error gets, the run's status lines end
// with the line of its report; Cancel also ends the program.
TEST(LogicRun, AWholeRunEndsWithTheLineOfItsReport)
{
    for (const BoxButton answer : {BoxButton::Ok, BoxButton::Cancel}) {
        SCOPED_TRACE(answer == BoxButton::Ok ? "OK" : "Cancel");
        FakeShell shell;
        Recorded recorded;
        TempFolder folder;
        const fs::path page = folder.path() / "relatorio.html";
        WindowLogic logic(shell, Settings{}, RegionalSettings::brazilian(), environment(recorded, page));
        shell.answers = {answer};
        logic.Button1Click();
        logic.run(shell.runsStarted.at(0));
        ASSERT_EQ(shell.shown.size(), 1u);
        EXPECT_EQ(shell.shown[0].kind, BoxKind::GeneralError);
        EXPECT_EQ(shell.lines, (std::vector<std::string>{"Conectando ao banco de dados Firebird 2.5",
                                                         "Relatório da transferência: " + utf8FromPath(page)}));
        EXPECT_TRUE(fs::exists(page));
        EXPECT_EQ(recorded.endProgramCalls, answer == BoxButton::Cancel ? 1 : 0);
        EXPECT_FALSE(logic.running());
    }
}

}  // namespace
}  // namespace carrelo::test
