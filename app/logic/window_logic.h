#pragma once
// What frmCarrelo decides, apart from any toolkit: what FormShow fills in,
// what a browse leaves in its edit, when a press starts a run, what a press,
// a close and the system's request to stop do during a run and outside one,
// the boxes and which answer ends the program, and the run's last status
// line. It is the engine's operator port for both windows; each window only
// draws (WindowShell) and forwards its events here.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/logic/operator_box.h"
#include "app/logic/window_design.h"
#include "common/regional_settings.h"
#include "platform/settings.h"
#include "transfer/migration.h"
#include "transfer/operator_port.h"

namespace carrelo {

// The three edits the logic reads and fills.
enum class Edit { Ed_Access, Ed_Firebird, Ed_senha };

// What a window does for the logic. The window makes its controls before
// the logic is made on it, with the keyboard order of keyboardOrder(), and
// looks for the system's request to stop every kInterruptPollMs
// (pollInterrupt). The calls marked "run" come from the
// run, which a window may run on a thread of its own (it then carries them
// over to its window's thread); all others come on the window's thread.
class WindowShell {
public:
    virtual ~WindowShell() = default;
    virtual std::string text(Edit edit) = 0;
    virtual void setText(Edit edit, const std::string& text) = 0;
    // Lv_registro emptied.
    virtual void clearStatusLines() = 0;
    // Run: one line appended to Lv_registro, which is not scrolled to it.
    virtual void addStatusLine(const std::string& line) = 0;
    // Run: Bar's maximum and position, as barFor draws them (never 0..0).
    virtual void showProgress(int maximum, int position) = 0;
    // Run: shows the box modally and returns the button that closed it.
    virtual BoxButton showBox(const OperatorBox& box) = 0;
    // OPD_AbreArquivo with `filter`: the path the operator confirmed, or
    // nothing after a cancel.
    virtual std::optional<std::string> chooseFile(const FileFilter& filter) = 0;
    // The window is closing: every box and dialog it has open is answered
    // with its escape button (the open-file dialog is cancelled), and any
    // box asked for from now on is answered so at once, without showing it.
    virtual void closeOpenDialogs() = 0;
    // Runs WindowLogic::run(inputs), here or on a thread of its own.
    virtual void startRun(const RunInputs& inputs) = 0;
    // Run: lets the window handle what is waiting (repaints, clicks, a close).
    virtual void processPendingMessages() = 0;
    // Run: a row ended and the window may draw what changed, once per
    // repaint interval (WindowLogic decides when). A window that runs the
    // run on a thread of its own repaints by itself and needs none.
    virtual void rowDone() {}
    // Run: asks the window to close; the request comes back through
    // WindowLogic::requestClose.
    virtual void closeWindow() = 0;
};

// What the window takes from the operating system. Each member left empty
// falls back to the real thing; tests fill in the ones they observe.
struct WindowEnvironment {
    std::function<bool(const std::string&)> launchProgram;  // empty: the platform's launcher
    std::function<std::filesystem::path()> programFolder;   // empty: the running program's
    // Whether the system asked the program to stop (SIGTERM, SIGHUP, Ctrl+C,
    // the console's close or log-off); empty: the platform's flag.
    std::function<bool()> interruptRequested;
    std::function<void()> endProgram;  // empty: exit at once
    std::string host = "localhost";    // empty: the embedded engine
    // How long a run goes between two rowDone calls of the window
    // (0: at every row boundary).
    int repaintIntervalMs = kRepaintIntervalMs;
    MigrationOptions migrationOptions;
};

class WindowLogic final : public OperatorPort {
public:
    WindowLogic(WindowShell& shell, Settings settings, RegionalSettings regional,
                WindowEnvironment environment = {});
    ~WindowLogic() override;
    WindowLogic(const WindowLogic&) = delete;
    WindowLogic& operator=(const WindowLogic&) = delete;

    // The window was shown for the first time: the list emptied, the creation
    // tool "Tavelin.exe" started (whatever happens to it goes unnoticed), and
    // both paths given their defaults.
    void FormShow();
    // A browse button: the dialog with its filter; a confirmed name goes into
    // the edit, and "Erro ao Abrir" follows when it names no existing file. A
    // cancel changes nothing and asks nothing.
    void Bt_AccessClick();
    void Bt_FirebirdClick();
    // The start button: a run of what the edits hold, handed to the window to
    // run. A press while a run is in progress (or the window is closing) is
    // ignored.
    void Button1Click();
    // The run of a press, wherever the window runs it. When a close came
    // during it, the window is asked to close again at its end.
    void run(const RunInputs& inputs);

    // A request to close the window, from the operator or from the system.
    // An open box or dialog is answered with its escape button first: a close
    // never waits for an operator who may not be there. True when the window
    // may close now (FormClose has run); false during a run, which stops at
    // its next row boundary, with that row committed, and then closes.
    bool requestClose();
    // FormClose: disconnects the target, then the source.
    void FormClose();
    // The system's request to stop, as the window's timer polls it: the
    // first time it is seen, a termination.
    void pollInterrupt();
    // A termination request (SIGTERM, the session's end): the open box is
    // closed, the run stops as for a close, and the window closes.
    void terminate();

    bool running() const { return running_; }
    bool closing() const { return closing_; }
    Migration& migration() { return *migration_; }

    // The engine's port. stopRequested may come from the run's thread.
    void AdicionaStatus(const std::string& line) override;
    void progressChanged(int maximum, int position) override;
    void showRowError(const std::string& text, const std::string& caption) override;
    void processPendingMessages() override;
    void showGeneralError(const std::string& message) override;
    void runEndedByError(const std::string& message, const std::string& operatorText) override;
    bool askYesNo(const std::string& text, const std::string& caption) override;
    bool askToContinue(const std::string& text, const std::string& caption) override;
    bool stopRequested() override;
    void rowDone() override;
    void reportWritten(const std::string& htmlPath) override;
    void reportFailed(const std::string& path, const std::string& reason) override;
    void rowsGoOneByOne(const std::string& sourceTable, const std::string& reason) override;

private:
    void browse(Edit edit, const FileFilter& filter);
    BoxButton ask(const OperatorBox& box);

    WindowShell& shell_;
    WindowEnvironment environment_;
    std::atomic<bool> running_{false};
    // Set by a close or a termination request and never cleared: the
    // window is on its way out.
    std::atomic<bool> closing_{false};
    // The run in progress must stop at its next row boundary.
    std::atomic<bool> stopRun_{false};
    // Orders the end of a run against a close: see run() and requestClose().
    std::mutex runEnd_;
    bool interruptSeen_ = false;
    // When the run last let the window draw; only the run touches it.
    std::optional<std::chrono::steady_clock::time_point> lastRepaint_;
    std::unique_ptr<Migration> migration_;  // after what it reports to
};

}  // namespace carrelo
