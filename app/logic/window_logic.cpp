#include "app/logic/window_logic.h"

#include <cstdlib>
#include <exception>
#include <utility>

#include "platform/defaults.h"
#include "platform/program_launcher.h"
#include "platform/terminal.h"
#include "platform/utf8_path.h"
#include "transfer/run_report.h"

namespace carrelo {

namespace {

WindowEnvironment withDefaults(WindowEnvironment environment)
{
    if (!environment.launchProgram)
        environment.launchProgram = [](const std::string& name) { return launchProgram(name); };
    if (!environment.programFolder)
        environment.programFolder = [] { return programFolder(); };
    if (!environment.interruptRequested)
        environment.interruptRequested = [] { return interruptRequested(); };
    if (!environment.endProgram)
        environment.endProgram = [] { std::_Exit(EXIT_FAILURE); };
    return environment;
}

// The commit interval is the technician's choice, in the settings file.
std::unique_ptr<Migration> migrationFor(OperatorPort& port, Settings settings, RegionalSettings regional,
                                        MigrationOptions options)
{
    options.commitEvery = settings.commitEvery;
    return std::make_unique<Migration>(port, std::move(settings), std::move(regional), std::move(options));
}

}  // namespace

WindowLogic::WindowLogic(WindowShell& shell, Settings settings, RegionalSettings regional,
                         WindowEnvironment environment)
    : shell_(shell), environment_(withDefaults(std::move(environment)))
{
    // The password edit starts with the technician's password for the
    // target, which the window shows masked.
    shell_.setText(Edit::Ed_senha, settings.defaultTargetPassword);
    migration_ = migrationFor(*this, std::move(settings), std::move(regional), environment_.migrationOptions);
}

WindowLogic::~WindowLogic() = default;

void WindowLogic::FormShow()
{
    shell_.clearStatusLines();
    // The creation tool is a convenience: whatever stops it from starting is
    // not the operator's concern here.
    try {
        (void)environment_.launchProgram("Tavelin.exe");
    } catch (...) {
    }
    try {
        shell_.setText(Edit::Ed_Access, utf8FromPath(environment_.programFolder()) + "TAROVE.MDB");
    } catch (const std::exception& e) {
        showGeneralError(e.what());
    }
    shell_.setText(Edit::Ed_Firebird, defaultTargetPath());
}

void WindowLogic::Bt_AccessClick()
{
    browse(Edit::Ed_Access, kAccessFilter);
}

void WindowLogic::Bt_FirebirdClick()
{
    browse(Edit::Ed_Firebird, kFirebirdFilter);
}

void WindowLogic::browse(Edit edit, const FileFilter& filter)
{
    if (closing_)
        return;
    try {
        const std::optional<std::string> chosen = shell_.chooseFile(filter);
        // A cancel leaves the edit as it was and asks nothing.
        if (!chosen)
            return;
        shell_.setText(edit, "");
        shell_.setText(edit, *chosen);
        if (!fileExists(*chosen))
            ask(openErrorBox());
    } catch (const std::exception& e) {
        showGeneralError(e.what());
    }
}

void WindowLogic::Button1Click()
{
    // One run at a time: the engine would ignore the press as well, but a
    // press that reached it would also act on a close asked of this run.
    if (running_ || closing_)
        return;
    RunInputs inputs;
    try {
        inputs.accessPath = shell_.text(Edit::Ed_Access);
        inputs.firebirdPath = shell_.text(Edit::Ed_Firebird);
        // Sent as typed, blanks included; empty means the default password.
        inputs.password = shell_.text(Edit::Ed_senha);
        inputs.host = environment_.host;
        running_ = true;
        shell_.startRun(inputs);
    } catch (const std::exception& e) {
        running_ = false;
        showGeneralError(e.what());
    }
}

void WindowLogic::run(const RunInputs& inputs)
{
    try {
        migration_->start(inputs);
    } catch (const std::exception& e) {
        showGeneralError(e.what());
    }
    bool closeNow = false;
    {
        // A close that came during the run, however late, is either seen
        // here or finds the run ended and closes the window itself.
        std::lock_guard lock(runEnd_);
        running_ = false;
        closeNow = stopRun_;
    }
    if (closeNow)
        shell_.closeWindow();
}

bool WindowLogic::requestClose()
{
    closing_ = true;
    shell_.closeOpenDialogs();
    {
        std::lock_guard lock(runEnd_);
        if (running_) {
            // The run notices at its next row boundary, after that row's
            // commit; run() asks the window to close once it has returned.
            stopRun_ = true;
            return false;
        }
    }
    FormClose();
    return true;
}

void WindowLogic::FormClose()
{
    migration_->disconnect();
}

void WindowLogic::pollInterrupt()
{
    if (interruptSeen_ || !environment_.interruptRequested())
        return;
    interruptSeen_ = true;
    terminate();
}

void WindowLogic::terminate()
{
    closing_ = true;
    {
        std::lock_guard lock(runEnd_);
        if (running_)
            stopRun_ = true;
    }
    shell_.closeOpenDialogs();
    shell_.closeWindow();
}

BoxButton WindowLogic::ask(const OperatorBox& box)
{
    // A window on its way out asks nothing more: the answer is the one that
    // neither ends the program nor writes anything, and the run's report
    // keeps what the box would have said.
    if (closing_)
        return box.escapeButton;
    return shell_.showBox(box);
}

void WindowLogic::AdicionaStatus(const std::string& line)
{
    shell_.addStatusLine(line);
}

void WindowLogic::progressChanged(int maximum, int position)
{
    const BarState bar = barFor(maximum, position);
    shell_.showProgress(bar.maximum, bar.position);
}

void WindowLogic::showRowError(const std::string& text, const std::string& caption)
{
    ask(rowErrorBox(text, caption));
}

void WindowLogic::processPendingMessages()
{
    shell_.processPendingMessages();
    lastRepaint_ = std::chrono::steady_clock::now();
}

void WindowLogic::showGeneralError(const std::string& message)
{
    if (ask(generalErrorBox(message)) == BoxButton::Cancel)
        environment_.endProgram();
}

// The window speaks Portuguese: the run's error as the report tells it.
void WindowLogic::runEndedByError(const std::string& message, const std::string& operatorText)
{
    showGeneralError(operatorText.empty() ? message : operatorText);
}

bool WindowLogic::askYesNo(const std::string& text, const std::string& caption)
{
    return ask(questionBox(text, caption)) == BoxButton::Yes;
}

// Drawn as the records-held question is, in its place.
bool WindowLogic::askToContinue(const std::string& text, const std::string& caption)
{
    return askYesNo(text, caption);
}

bool WindowLogic::stopRequested()
{
    // A request from the system stops the run at once, also before the
    // window's timer has seen it.
    if (!stopRun_ && running_ && environment_.interruptRequested())
        stopRun_ = true;
    return stopRun_;
}

void WindowLogic::rowDone()
{
    // The window draws again once an interval has passed since it last did
    // (here, or at the run's last processing point).
    if (lastRepaint_ &&
        std::chrono::steady_clock::now() - *lastRepaint_ < std::chrono::milliseconds(environment_.repaintIntervalMs))
        return;
    shell_.rowDone();
    lastRepaint_ = std::chrono::steady_clock::now();
}

// The run's last status line says where its report is, or that there is none.
void WindowLogic::reportWritten(const std::string& htmlPath)
{
    AdicionaStatus("Relatório da transferência: " + htmlPath);
}

void WindowLogic::reportFailed(const std::string& path, const std::string& reason)
{
    AdicionaStatus("Não foi possível gravar o relatório da transferência em " + path + ": " + reason);
}

void WindowLogic::rowsGoOneByOne(const std::string& sourceTable, const std::string& reason)
{
    AdicionaStatus(oneByOneText(sourceTable, reason));
}

}  // namespace carrelo
