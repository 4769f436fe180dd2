// Whole runs through the Win32 window: the generated `tiny` workshop read
// through Wine's odbc32.dll (the machine's unixODBC and the Access driver of
// the Linux build), written through the Firebird 2.5 client for Windows into
// fresh databases of the Firebird 2.5 server, with the run on its own thread
// and the operator acting while it waits.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <thread>

#include "platform/utf8_path.h"
#include "screenshot.h"
#include "tests/support/environment_skip.h"
#include "tests/transfer/target_reader.h"
#include "tests/transfer/tiny_workshop_log.h"
#include "tools/create_database.h"
#include "window_fixture.h"

namespace carrelo::test {
namespace {

namespace fs = std::filesystem;

const std::string kReportPrefix = "Relatório da transferência: ";

// A Linux path as this Windows program reaches it (Wine's Z: drive).
fs::path fromLinux(const std::string& path)
{
    std::string windows = "Z:" + path;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return pathFromUtf8(windows);
}

// Reads the list just before the window is destroyed: after a close, the
// window is gone by the time the test looks.
class LinesAtDestroy {
public:
    explicit LinesAtDestroy(HWND window) : window_(window)
    {
        current_ = this;
        hook_ = SetWindowsHookExW(WH_CBT, onEvent, nullptr, GetCurrentThreadId());
    }
    ~LinesAtDestroy()
    {
        UnhookWindowsHookEx(hook_);
        current_ = nullptr;
    }
    std::vector<std::string> lines;
    bool destroyed = false;

private:
    static LRESULT CALLBACK onEvent(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HCBT_DESTROYWND && current_ && reinterpret_cast<HWND>(wParam) == current_->window_) {
            current_->destroyed = true;
            for (HWND child = GetWindow(current_->window_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                if (className(child) == "SysListView32")
                    current_->lines = listLines(child);
            }
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline LinesAtDestroy* current_ = nullptr;
    HWND window_;
    HHOOK hook_ = nullptr;
};

class Win32WindowRun : public ::testing::Test {
protected:
    std::string port;
    std::string folder;  // a Linux path: the server and the Access driver take those
    Recorded recorded;
    std::unique_ptr<win32::TfrmCarrelo> window;
    int databases = 0;

    void SetUp() override
    {
        port = environmentVariable("CARRELO_FB25_PORT");
        if (port.empty() || environmentVariable("CARRELO_FB25_DIR").empty())
            CARRELO_SKIP_WITHOUT(BesideTheClone)
                << "CARRELO_FB25_PORT and CARRELO_FB25_DIR are not set: no Firebird 2.5 server runs "
                            "(the Firebird 2.5 stage of scripts/test starts one)";
        if (findFirebirdClient().empty())
            CARRELO_SKIP_WITHOUT(BesideTheClone)
                << "no Firebird 2.5 client for Windows: ../shared/firebird25/windows is not beside the repository";
        folder = environmentVariable("CARRELO_WINDOW_TEST_DIR");
        if (folder.empty())
            CARRELO_SKIP_WITHOUT(OnTheMachine)
                << "no source file: CARRELO_LINUX_BUILD_DIR names no Linux build with the workshop generator";
    }

    void TearDown() override { window.reset(); }

    TargetParameters target(const std::string& path) const
    {
        TargetParameters parameters;
        parameters.host = "localhost";
        parameters.port = std::stoi(port);
        parameters.database = path;
        parameters.password = Settings::load().defaultTargetPassword;
        return parameters;
    }

    // A new, empty target database; its Linux path.
    std::string newTarget()
    {
        const std::string path = folder + "/target" + std::to_string(++databases) + ".fdb";
        CreateDatabaseOptions options;
        options.target = target(path);
        createTargetDatabase(options);
        return path;
    }

    std::string reportPage() const { return utf8FromPath(fromLinux(folder) / "relatorio.html"); }

    // The window over the workshop and `targetPath`, shown and ready for a press.
    win32::TfrmCarrelo& open(const std::string& targetPath)
    {
        window.reset();
        WindowEnvironment environment = recordingEnvironment(recorded);
        environment.host = "localhost/" + port;
        environment.migrationOptions.reportPath = reportPage();
        window = std::make_unique<win32::TfrmCarrelo>(Settings::load(), RegionalSettings::brazilian(),
                                                      std::move(environment));
        window->show();
        window->setPaths(environmentVariable("CARRELO_WINDOW_TEST_MDB"), targetPath);
        return *window;
    }

    // On this thread, the window's: the run has started when this returns.
    void press() { SendMessageW(window->control("Button1"), BM_CLICK, 0, 0); }

    bool runEnded()
    {
        if (!pumpUntil(window.get(), [&] { return !window->logic().running(); }, 120s))
            return false;
        // What the run posted last (the bar's end) is shown.
        pumpUntil(window.get(), [] { return false; }, 200ms);
        return true;
    }

    std::vector<std::string> lines() const { return listLines(window->control("Lv_registro")); }

    std::pair<LRESULT, LRESULT> bar() const
    {
        const HWND shown = window->control("Bar");
        return {SendMessageW(shown, PBM_GETPOS, 0, 0), SendMessageW(shown, PBM_GETRANGE, FALSE, 0)};
    }

    std::vector<std::string> tinyLogWithReport(std::size_t lines) const
    {
        std::vector<std::string> log(tinyWorkshopLog().begin(),
                                     tinyWorkshopLog().begin() + static_cast<std::ptrdiff_t>(lines));
        log.push_back(kReportPrefix + reportPage());
        return log;
    }
};

TEST_F(Win32WindowRun, ACompleteRunShowsTheEnginesLogAndTheFullBar)
{
    const std::string path = newTarget();
    open(path);
    press();
    ASSERT_TRUE(runEnded());

    EXPECT_EQ(lines(), tinyLogWithReport(tinyWorkshopLog().size()));
    EXPECT_EQ(bar(), (std::pair<LRESULT, LRESULT>{6, 6}));
    EXPECT_TRUE(fs::exists(fromLinux(folder) / "relatorio.html"));
    TargetReader reader(target(path));
    EXPECT_EQ(reader.count("CLIENTES"), 4);
    EXPECT_EQ(reader.count("ORDEMSERVICO"), 4);

    // For a reviewer's eyes: the window as the operator sees it now.
    const std::string build = environmentVariable("CARRELO_BINARY_DIR");
    saveScreenshot(window->handle(),
                   pathFromUtf8(build.empty() ? "." : build) / "screenshots" / "carrelo-window-win32-run.png");
}

// While a row's box waits, the run waits on its thread: the list and the bar
// show where it stands, and a press meanwhile starts nothing.
TEST_F(Win32WindowRun, ARefusedRowWaitsForItsBoxAndAPressMeanwhileIsIgnored)
{
    const std::string path = newTarget();
    TargetReader(target(path)).execute("alter table CLIENTES add constraint CK_RECUSADO check (CLI_COD <> 3)");
    open(path);
    press();
    SeenBox seen;
    std::vector<std::string> linesMeanwhile;
    std::pair<LRESULT, LRESULT> barMeanwhile;
    asOperator(window.get(), [&] {
        const HWND box = waitForDialog(window->handle(), 60s);
        ASSERT_NE(box, nullptr);
        seen = readBox(box);
        linesMeanwhile = lines();
        barMeanwhile = bar();
        SendMessageW(window->control("Button1"), BM_CLICK, 0, 0);
        pressButton(box, IDOK);
    });
    ASSERT_TRUE(runEnded());

    EXPECT_EQ(seen.caption, "Impossível INCLUIR cliente ");
    EXPECT_TRUE(seen.text.starts_with("ERRO  : \"")) << seen.text;
    EXPECT_TRUE(seen.text.ends_with("CODCLI:3\" ;")) << seen.text;
    EXPECT_NE(seen.text.find("CK_RECUSADO"), std::string::npos) << seen.text;
    EXPECT_FALSE(seen.icon);
    EXPECT_EQ(seen.buttons, std::vector<int>{IDOK});
    EXPECT_EQ(linesMeanwhile, std::vector<std::string>(tinyWorkshopLog().begin(), tinyWorkshopLog().begin() + 7));
    EXPECT_EQ(barMeanwhile, (std::pair<LRESULT, LRESULT>{2, 4}));

    const std::vector<std::string> shown = lines();
    ASSERT_EQ(shown.size(), tinyWorkshopLog().size() + 1);
    EXPECT_EQ(shown[7], "Foram transferidos 3 registros de clientes");
    EXPECT_EQ(shown.back(), kReportPrefix + reportPage());
    EXPECT_EQ(TargetReader(target(path)).count("CLIENTES"), 3);
}

// A close, the system's request to stop and the session's end, each while a
// row's box waits: the box closes without the operator, the run stops after
// the row in hand with what it wrote committed, and the window closes.
TEST_F(Win32WindowRun, ARequestToStopWhileARowBoxWaitsClosesTheBoxStopsTheRunAndCloses)
{
    struct Case {
        const char* name;
        std::function<void(HWND window, Recorded& recorded)> request;
    };
    const Case cases[] = {
        {"close", [](HWND main, Recorded&) { PostMessageW(main, WM_CLOSE, 0, 0); }},
        {"the system's request to stop", [](HWND, Recorded& r) { r.interrupt = true; }},
        {"the session's end",
         [](HWND main, Recorded&) {
             // The system is asked to wait while the run commits and stops.
             EXPECT_EQ(SendMessageW(main, WM_QUERYENDSESSION, 0, 0), FALSE);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorded.interrupt = false;
        const std::string path = newTarget();
        TargetReader(target(path)).execute("alter table CLIENTES add constraint CK_RECUSADO check (CLI_COD <> 3)");
        open(path);
        LinesAtDestroy atDestroy(window->handle());
        press();
        bool boxClosedByItself = false;
        asOperator(window.get(), [&] {
            const HWND box = waitForDialog(window->handle(), 60s);
            ASSERT_NE(box, nullptr);
            c.request(window->handle(), recorded);
            boxClosedByItself = waitFor([&] { return !IsWindow(box); }, 10s);
        });
        EXPECT_TRUE(boxClosedByItself);
        EXPECT_TRUE(pumpUntil(window.get(), [&] { return window->handle() == nullptr; }, 60s));
        EXPECT_TRUE(atDestroy.destroyed);
        EXPECT_EQ(atDestroy.lines, tinyLogWithReport(7));
        EXPECT_EQ(TargetReader(target(path)).rows("CLIENTES", {"cast(CLI_COD as integer)"}, "CLI_ID"),
                  (Rows{{"1"}, {"2"}}));
        EXPECT_EQ(recorded.endProgramCalls, 0);
    }
}

TEST_F(Win32WindowRun, ASecondPressIntoTheSameDatabaseAsksFirst)
{
    const std::string path = newTarget();
    open(path);
    press();
    ASSERT_TRUE(runEnded());
    press();
    SeenBox seen;
    asOperator(window.get(), [&] {
        const HWND box = waitForDialog(window->handle(), 60s);
        ASSERT_NE(box, nullptr);
        seen = readBox(box);
        pressButton(box, IDNO);
    });
    ASSERT_TRUE(runEnded());

    EXPECT_EQ(seen.caption, "Banco de dados já contém registros");
    EXPECT_NE(seen.text.find("CLIENTES: 4\n"), std::string::npos) << seen.text;
    EXPECT_TRUE(seen.text.ends_with("Deseja continuar mesmo assim?")) << seen.text;
    EXPECT_TRUE(seen.icon);
    EXPECT_EQ(seen.buttons, (std::vector<int>{IDYES, IDNO}));
    EXPECT_EQ(seen.defaultButton, IDNO);
    std::vector<std::string> expected = tinyLogWithReport(tinyWorkshopLog().size());
    const std::vector<std::string> second = tinyLogWithReport(4);
    expected.insert(expected.end(), second.begin(), second.end() - 1);
    expected.push_back("Transferência cancelada: o banco de dados já contém registros.");
    expected.push_back(kReportPrefix + reportPage());
    EXPECT_EQ(lines(), expected);
    EXPECT_EQ(TargetReader(target(path)).count("CLIENTES"), 4);
}

}  // namespace
}  // namespace carrelo::test
