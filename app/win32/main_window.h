#pragma once
// frmCarrelo with Win32 controls, the window of the Windows build: the same
// window as the Qt one, built from the same design and driven by the same
// WindowLogic. It draws and forwards. The run goes on a thread of its own,
// so that the window repaints and answers while rows are written; the run's
// calls of the window (status lines, boxes) are carried over to the window's
// thread, and the run waits while a box is open.
#include <windows.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/logic/window_logic.h"
#include "app/win32/message_box.h"

namespace carrelo::win32 {

class TfrmCarrelo final : private WindowShell {
public:
    TfrmCarrelo(Settings settings, RegionalSettings regional, WindowEnvironment environment = {});
    ~TfrmCarrelo() override;
    TfrmCarrelo(const TfrmCarrelo&) = delete;
    TfrmCarrelo& operator=(const TfrmCarrelo&) = delete;

    // Shows the window; the first show runs FormShow.
    void show(int showCommand = SW_SHOWNORMAL);
    // Paths named on the command line, in place of FormShow's defaults.
    void setPaths(const std::optional<std::string>& accessPath, const std::optional<std::string>& firebirdPath);

    HWND handle() const { return window_; }
    // A control of the design by its name (Ed_Access, Bar, ...).
    HWND control(std::string_view name) const;
    // The resolution the window was laid out for.
    int dpi() const { return dpi_; }
    WindowLogic& logic() { return *logic_; }

    // What the message loop does with a message before dispatching it: the
    // keys that move between the controls. True when it was handled.
    bool preTranslate(MSG& message);
    // The message loop, until the window is gone; the program's exit status.
    int runMessageLoop();

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void createControls();
    void fitCaption(HWND control, const ControlDesign& design);
    void applyProgress();
    void modalEnded();

    // The run's calls are carried to the window's thread, and wait there.
    template <class F>
    auto onWindowThread(F&& call) -> decltype(call());

    // What the logic has drawn and shown.
    std::string text(Edit edit) override;
    void setText(Edit edit, const std::string& text) override;
    void clearStatusLines() override;
    void addStatusLine(const std::string& line) override;
    void showProgress(int maximum, int position) override;
    BoxButton showBox(const OperatorBox& box) override;
    std::optional<std::string> chooseFile(const FileFilter& filter) override;
    void closeOpenDialogs() override;
    void startRun(const RunInputs& inputs) override;
    void processPendingMessages() override {}
    void closeWindow() override;

    HWND window_ = nullptr;
    DWORD windowThread_ = 0;
    int dpi_ = 96;
    bool shown_ = false;
    std::vector<std::pair<const ControlDesign*, HWND>> controls_;
    HWND tooltips_ = nullptr;
    HWND focusBeforeDeactivation_ = nullptr;
    HFONT font_ = nullptr;
    std::vector<HFONT> fittedFonts_;

    // OPD_AbreArquivo: one dialog state for both browse buttons, so that it
    // remembers the file and the folder last confirmed through either.
    std::wstring fileName_;

    OpenDialogs openDialogs_;
    int modalDepth_ = 0;
    bool closingDialogs_ = false;
    bool destroyAfterModal_ = false;

    // The last progress the run reported, shown by the window's thread.
    std::mutex progressLock_;
    int progressMaximum_ = kBarMaximum;
    int progressPosition_ = 0;
    bool progressPosted_ = false;

    std::thread run_;
    std::unique_ptr<WindowLogic> logic_;
};

}  // namespace carrelo::win32
