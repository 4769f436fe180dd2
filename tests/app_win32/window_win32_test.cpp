// The Win32 window as shown on a display: its caption, place and client area,
// every control read back from the system and compared with the design table
// (kind, place, size, caption, hint, keyboard order), the browse buttons over
// the real open-file dialog, each box drawn as the window logic made it and
// its answer given back, and a press whose run fails at once. Which box, text
// or answer each case gets is the window logic's, tested in its own tests.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <thread>

#include "app/logic/operator_box.h"
#include "app/logic/window_design.h"
#include "platform/defaults.h"
#include "platform/utf8_path.h"
#include "screenshot.h"
#include "tests/support/temp_folder.h"
#include "window_fixture.h"

namespace carrelo::test {
namespace {

namespace fs = std::filesystem;

class Win32Window : public ::testing::Test {
protected:
    Recorded recorded;
    std::unique_ptr<win32::TfrmCarrelo> window;

    void SetUp() override { open(recordingEnvironment(recorded)); }

    void open(WindowEnvironment environment)
    {
        window.reset();
        window = std::make_unique<win32::TfrmCarrelo>(Settings{}, RegionalSettings::brazilian(),
                                                      std::move(environment));
        window->show();
        pumpUntil(window.get(), [] { return false; }, 200ms);
        // Run again at another resolution by the test below.
        if (const std::string dpi = environmentVariable("CARRELO_EXPECT_DPI"); !dpi.empty()) {
            EXPECT_EQ(window->dpi(), std::stoi(dpi));
        }
    }

    HWND control(const char* name) const { return window->control(name); }
    DesignRect designed(const char* name) const { return scaled(controlDesign(name).rect, window->dpi()); }
    HWND main() const { return window->handle(); }
};

DesignRect placeOf(HWND shown)
{
    const RECT r = placeInParent(shown);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

int idOf(BoxButton button)
{
    switch (button) {
    case BoxButton::Ok: return IDOK;
    case BoxButton::Cancel: return IDCANCEL;
    case BoxButton::Yes: return IDYES;
    case BoxButton::No: return IDNO;
    }
    return 0;
}

// The system's box shows what the logic's box says and offers.
void expectDrawnAsMade(const SeenBox& seen, const OperatorBox& made)
{
    EXPECT_EQ(seen.caption, made.caption);
    EXPECT_EQ(seen.text, made.text);
    EXPECT_EQ(seen.icon, made.icon != BoxIcon::None);
    // readBox lists the buttons in the order OK, Cancel, Yes, No.
    std::vector<int> buttons;
    for (const int id : {IDOK, IDCANCEL, IDYES, IDNO}) {
        for (const BoxButton button : made.buttons) {
            if (idOf(button) == id)
                buttons.push_back(id);
        }
    }
    EXPECT_EQ(seen.buttons, buttons);
    EXPECT_EQ(seen.defaultButton, idOf(made.defaultButton));
}

TEST_F(Win32Window, CaptionPlaceAndClientArea)
{
    EXPECT_EQ(windowText(main()), kWindowCaption);
    RECT frame;
    GetWindowRect(main(), &frame);
    EXPECT_EQ(frame.left, scaledPixels(kWindowLeft, window->dpi()));
    EXPECT_EQ(frame.top, scaledPixels(kWindowTop, window->dpi()));
    RECT client;
    GetClientRect(main(), &client);
    EXPECT_EQ(client.right, scaledPixels(kClientWidth, window->dpi()));
    EXPECT_EQ(client.bottom, scaledPixels(kClientHeight, window->dpi()));
    // An ordinary sizeable frame.
    const LONG style = GetWindowLongW(main(), GWL_STYLE);
    EXPECT_TRUE(style & WS_THICKFRAME);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_MAXIMIZEBOX);

    // For a reviewer's eyes: the window as the operator first sees it, at
    // the designed resolution (Wine's screen copy does not follow another).
    if (window->dpi() == 96) {
        const std::string build = environmentVariable("CARRELO_BINARY_DIR");
        saveScreenshot(main(), pathFromUtf8(build.empty() ? "." : build) / "screenshots" / "carrelo-window-win32.png");
    }
}

// The window at 144 DPI (150 %): the place, the client area and every
// control scaled from the designed pixels, and every caption still whole.
// Wine reads the resolution from the registry when a program starts, so the
// two tests above run again in a program of their own.
TEST(Win32WindowResolution, AtAnotherResolutionEveryDesignedPixelIsScaled)
{
    constexpr wchar_t kKey[] = L"Control Panel\\Desktop";
    DWORD before = 0;
    DWORD size = sizeof before;
    const bool had = RegGetValueW(HKEY_CURRENT_USER, kKey, L"LogPixels", RRF_RT_REG_DWORD, nullptr, &before, &size) ==
                     ERROR_SUCCESS;
    const DWORD dpi = 144;
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"LogPixels", REG_DWORD, &dpi, sizeof dpi), ERROR_SUCCESS);
    SetEnvironmentVariableW(L"CARRELO_EXPECT_DPI", L"144");
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(program) +
                               L"\" --gtest_filter=Win32Window.CaptionPlaceAndClientArea:"
                               L"Win32Window.EveryControlAsDesignedAndInPlaceAfterAResize";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const BOOL started =
        CreateProcessW(program, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    DWORD status = 1;
    if (started) {
        WaitForSingleObject(process.hProcess, 120000);
        GetExitCodeProcess(process.hProcess, &status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    SetEnvironmentVariableW(L"CARRELO_EXPECT_DPI", nullptr);
    if (had)
        RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"LogPixels", REG_DWORD, &before, sizeof before);
    else
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, L"LogPixels");
    ASSERT_TRUE(started);
    EXPECT_EQ(status, 0u) << "the window's tests failed at 144 DPI (their output is above)";
}

TEST_F(Win32Window, EveryControlAsDesignedAndInPlaceAfterAResize)
{
    SetWindowPos(main(), nullptr, 0, 0, 640, 520, SWP_NOMOVE | SWP_NOZORDER);
    pumpUntil(window.get(), [] { return false; }, 100ms);
    const auto hints = tooltips(main());
    const auto hintOf = [&](HWND control) {
        for (const auto& [tool, text] : hints) {
            if (tool == control)
                return text;
        }
        return std::string();
    };
    int children = 0;
    for (HWND child = GetWindow(main(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        ++children;

    // The system's control for each kind of the design.
    const std::map<ControlKind, std::string> classOf = {
        {ControlKind::Edit, "Edit"},          {ControlKind::PasswordEdit, "Edit"},
        {ControlKind::SpeedButton, "Button"}, {ControlKind::Label, "Static"},
        {ControlKind::PushButton, "Button"},  {ControlKind::ProgressBar, "msctls_progress32"},
        {ControlKind::ReportList, "SysListView32"},
    };
    for (const ControlDesign& design : frmCarreloControls()) {
        SCOPED_TRACE(design.name);
        const HWND shown = control(design.name);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(GetParent(shown), main());
        EXPECT_EQ(className(shown), classOf.at(design.kind));
        EXPECT_EQ(placeOf(shown), designed(design.name));
        EXPECT_TRUE(IsWindowVisible(shown));
        // The edits show what the logic put there (below); the rest their caption.
        if (design.kind != ControlKind::Edit && design.kind != ControlKind::PasswordEdit) {
            EXPECT_EQ(windowText(shown), design.caption);
        }
        EXPECT_EQ(hintOf(shown), design.hint);
        EXPECT_EQ((GetWindowLongW(shown, GWL_STYLE) & WS_TABSTOP) != 0, design.takesFocus);
        // A caption is shown whole in its designed box, whatever the font.
        if (*design.caption) {
            const HDC dc = GetDC(shown);
            const HGDIOBJ before = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(shown, WM_GETFONT, 0, 0)));
            const std::wstring caption = wide(design.caption);
            SIZE size{};
            GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
            SelectObject(dc, before);
            ReleaseDC(shown, dc);
            EXPECT_LE(size.cx, designed(design.name).width);
        }
    }
    // Nothing else sits on the window: no converter or data component is a control.
    EXPECT_EQ(children, static_cast<int>(frmCarreloControls().size()));
}

// Tab visits the controls that take focus in the design's keyboard order,
// and comes round to the first again.
TEST_F(Win32Window, KeyboardOrder)
{
    std::vector<std::string> order;
    for (const ControlDesign* design : keyboardOrder()) {
        if (design->takesFocus)
            order.push_back(design->name);
    }
    ASSERT_FALSE(order.empty());
    order.push_back(order.front());
    const auto nameOf = [&](HWND shown) {
        for (const ControlDesign& design : frmCarreloControls()) {
            if (control(design.name) == shown)
                return std::string(design.name);
        }
        return std::string("?");
    };
    std::vector<std::string> chain{"Ed_Access"};
    HWND at = control("Ed_Access");
    for (std::size_t i = 1; i < order.size(); ++i) {
        at = GetNextDlgTabItem(main(), at, FALSE);
        chain.push_back(nameOf(at));
    }
    EXPECT_EQ(chain, order);

    // What the Tab key really visits.
    SetForegroundWindow(main());
    SetFocus(control("Ed_Access"));
    std::vector<std::string> visited{nameOf(GetFocus())};
    for (std::size_t i = 1; i < order.size(); ++i) {
        PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 0x000F0001);
        PostMessageW(GetFocus(), WM_KEYUP, VK_TAB, static_cast<LPARAM>(0xC00F0001u));
        pumpUntil(window.get(), [] { return false; }, 50ms);
        visited.push_back(nameOf(GetFocus()));
    }
    EXPECT_EQ(visited, order);
}

TEST_F(Win32Window, BarListAndPassword)
{
    const HWND bar = control("Bar");
    PBRANGE range{};
    SendMessageW(bar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(range.iLow, 0);
    EXPECT_EQ(range.iHigh, kBarMaximum);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 0);
    EXPECT_EQ(SendMessageW(bar, PBM_GETSTEP, 0, 0), 1);
    EXPECT_FALSE(GetWindowLongW(bar, GWL_STYLE) & PBS_VERTICAL);

    const HWND list = control("Lv_registro");
    EXPECT_EQ(GetWindowLongW(list, GWL_STYLE) & LVS_TYPEMASK, LVS_REPORT);
    EXPECT_TRUE(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_FULLROWSELECT);
    const HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 1);
    wchar_t heading[64] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = heading;
    column.cchTextMax = 64;
    ASSERT_TRUE(SendMessageW(list, LVM_GETCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)));
    EXPECT_EQ(utf8(heading), kListHeading);
    EXPECT_EQ(column.cx, scaledPixels(kListColumnWidth, window->dpi()));
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);

    const HWND senha = control("Ed_senha");
    EXPECT_TRUE(GetWindowLongW(senha, GWL_STYLE) & ES_PASSWORD);
    EXPECT_EQ(SendMessageW(senha, EM_GETPASSWORDCHAR, 0, 0), L'#');
    EXPECT_EQ(windowText(senha), Settings{}.defaultTargetPassword);
}

// FormShow runs on the first show only, and the paths it fills reach the
// edits (which paths they are is the logic's).
TEST_F(Win32Window, FormShowStartsTheToolOnceAndFillsThePaths)
{
    EXPECT_EQ(recorded.launched, std::vector<std::string>{"Tavelin.exe"});
    ShowWindow(main(), SW_HIDE);
    ShowWindow(main(), SW_SHOW);
    EXPECT_EQ(recorded.launched.size(), 1u);
    EXPECT_EQ(windowText(control("Ed_Access")), "C:\\Migração\\TAROVE.MDB");
    EXPECT_EQ(windowText(control("Ed_Firebird")), defaultTargetPath());

    // Paths from the command line replace the defaults.
    window->setPaths(std::string("D:\\Oficina São João\\TAROVE.MDB"), std::nullopt);
    EXPECT_EQ(windowText(control("Ed_Access")), "D:\\Oficina São João\\TAROVE.MDB");
    EXPECT_EQ(windowText(control("Ed_Firebird")), defaultTargetPath());
}

enum class Answer { ExistingFile, MissingName, Cancel };

struct BrowseCase {
    const char* button;
    const char* edit;
    const char* filter;
    Answer answer;
};

void PrintTo(const BrowseCase& c, std::ostream* out)
{
    const char* answers[] = {"existing_file", "missing_name", "cancel"};
    *out << c.button << "_" << answers[static_cast<int>(c.answer)];
}

class Browse : public Win32Window, public ::testing::WithParamInterface<BrowseCase> {};

// Each button opens the real dialog with its filter and hands the operator's
// answer to the logic: a name is taken as typed (the dialog itself refuses
// none), a cancel hands nothing, and the box the logic then makes is drawn.
// Which answers make that box is the logic's.
TEST_P(Browse, TheOpenDialogHandsItsAnswerToTheLogic)
{
    const BrowseCase& c = GetParam();
    TempFolder folder("carrelo-browse");
    const fs::path existing = folder.file("Banco Velho.mdb");
    std::ofstream(existing) << "x";
    const fs::path missing = folder.path() / u8"não existe.fdb";
    const std::string answer = utf8FromPath(c.answer == Answer::ExistingFile ? existing : missing);
    const HWND edit = control(c.edit);
    const std::string before = windowText(edit);
    SetForegroundWindow(main());
    SetFocus(control("Ed_senha"));

    std::string filter;
    std::optional<SeenBox> openError;
    PostMessageW(control(c.button), BM_CLICK, 0, 0);
    asOperator(window.get(), [&] {
        const HWND dialog = waitForDialog(main());
        ASSERT_NE(dialog, nullptr) << "no open-file dialog";
        filter = dialogFilter(dialog);
        if (c.answer == Answer::Cancel) {
            pressButton(dialog, IDCANCEL);
            return;
        }
        typeFileName(dialog, answer);
        pressButton(dialog, IDOK);
        ASSERT_TRUE(waitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }));
        if (c.answer == Answer::MissingName) {
            const HWND box = waitForDialog(main());
            ASSERT_NE(box, nullptr) << "no \"Erro ao Abrir\"";
            openError = readBox(box);
            pressButton(box, IDOK);
        }
    });
    pumpUntil(window.get(), [&] { return openDialog(main()) == nullptr; }, 5s);

    EXPECT_EQ(filter, c.filter);
    EXPECT_EQ(windowText(edit), c.answer == Answer::Cancel ? before : answer);
    if (c.answer == Answer::MissingName) {
        ASSERT_TRUE(openError.has_value());
        expectDrawnAsMade(*openError, openErrorBox());
    } else {
        EXPECT_FALSE(openError.has_value());
    }
    // A speed button takes no focus from the control that has it.
    EXPECT_EQ(GetFocus(), control("Ed_senha"));
}

INSTANTIATE_TEST_SUITE_P(Buttons, Browse,
                         ::testing::Values(BrowseCase{"Bt_Access", "Ed_Access", kAccessFilter.label, Answer::ExistingFile},
                                           BrowseCase{"Bt_Firebird", "Ed_Firebird", kFirebirdFilter.label, Answer::MissingName},
                                           BrowseCase{"Bt_Access", "Ed_Access", kAccessFilter.label, Answer::Cancel}));

// Each box drawn as the logic made it (caption, text, icon, buttons, the
// default), and the operator's button or key handed back to the logic:
// Escape gives the box's escape answer, never the general error's Cancel,
// which would end the program; Enter gives its default.
TEST_F(Win32Window, EachBoxDrawnAsMadeAndItsAnswerGivenBack)
{
    struct Case {
        const char* name;
        OperatorBox made;                        // as the logic's call below makes it
        std::function<int(WindowLogic&)> show;  // what the box's answer led to
        int answer;                             // a button, or a key: VK_ESCAPE, VK_RETURN
        int result;
    };
    const auto rowError = [](WindowLogic& logic) {
        logic.showRowError("ERRO  : \"violação CODCLI:7\" ;", "Impossível INCLUIR cliente ");
        return 0;
    };
    const auto general = [this](WindowLogic& logic) {
        const int before = recorded.endProgramCalls;
        logic.showGeneralError("Falha de conexão");
        return recorded.endProgramCalls - before;  // 1: the program ends
    };
    const auto question = [](WindowLogic& logic) {
        return logic.askYesNo("CLIENTES: 4\n\nDeseja continuar mesmo assim?", "Banco de dados já contém registros") ? 1 : 0;
    };
    const OperatorBox rowBox = rowErrorBox("ERRO  : \"violação CODCLI:7\" ;", "Impossível INCLUIR cliente ");
    const OperatorBox generalBox = generalErrorBox("Falha de conexão");
    const OperatorBox questionMade =
        questionBox("CLIENTES: 4\n\nDeseja continuar mesmo assim?", "Banco de dados já contém registros");
    const Case cases[] = {
        {"row error", rowBox, rowError, IDOK, 0},
        {"general error, OK", generalBox, general, IDOK, 0},
        {"general error, Escape", generalBox, general, VK_ESCAPE, 0},
        {"general error, Enter", generalBox, general, VK_RETURN, 0},
        {"general error, Cancel", generalBox, general, IDCANCEL, 1},
        {"question, Yes", questionMade, question, IDYES, 1},
        {"question, No", questionMade, question, IDNO, 0},
        {"question, Escape", questionMade, question, VK_ESCAPE, 0},
        {"question, Enter", questionMade, question, VK_RETURN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeenBox seen;
        bool shown = false;
        std::atomic<bool> answered{false};
        std::thread operatorThread([&] {
            const HWND box = waitForDialog(main());
            if (box) {
                shown = true;
                seen = readBox(box);
                c.answer == VK_ESCAPE || c.answer == VK_RETURN ? pressKey(box, static_cast<WPARAM>(c.answer)) : pressButton(box, c.answer);
            }
            answered = true;
        });
        // The box is modal: the call returns once the operator has answered.
        const int result = c.show(window->logic());
        operatorThread.join();
        ASSERT_TRUE(shown);
        expectDrawnAsMade(seen, c.made);
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(IsWindow(main()));
    }
}

// A press whose run cannot even attach: the run goes on its own thread, its
// status line and its general error reach the window, OK returns to the
// window, and the last status line names the run's report.
TEST(Win32WindowPress, WithoutAClientLibraryTheGeneralErrorBoxAndTheReportLine)
{
    for (const int answer : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(answer == IDOK ? "OK" : "Cancel");
        Recorded recorded;
        TempFolder folder("carrelo-press");
        WindowEnvironment environment = recordingEnvironment(recorded);
        environment.migrationOptions.clientLibraryNames = {"carrelo-sem-cliente.dll"};
        environment.migrationOptions.reportPath = utf8FromPath(folder.file("relatorio.html"));
        win32::TfrmCarrelo window(Settings{}, RegionalSettings::brazilian(), std::move(environment));
        window.show();
        PostMessageW(window.control("Button1"), BM_CLICK, 0, 0);
        SeenBox seen;
        asOperator(&window, [&] {
            const HWND box = waitForDialog(window.handle());
            ASSERT_NE(box, nullptr);
            seen = readBox(box);
            pressButton(box, answer);
        });
        ASSERT_TRUE(pumpUntil(&window, [&] { return !window.logic().running(); }));
        pumpUntil(&window, [] { return false; }, 100ms);

        EXPECT_EQ(seen.caption, kApplicationTitle);
        EXPECT_NE(seen.text.find("carrelo-sem-cliente.dll"), std::string::npos) << seen.text;
        EXPECT_EQ(listLines(window.control("Lv_registro")),
                  (std::vector<std::string>{"Conectando ao banco de dados Firebird 2.5",
                                            "Relatório da transferência: " + utf8FromPath(folder.file("relatorio.html"))}));
        EXPECT_EQ(recorded.endProgramCalls, answer == IDCANCEL ? 1 : 0);
        EXPECT_TRUE(IsWindowVisible(window.handle()));
    }
}

TEST_F(Win32Window, CloseOutsideARunClosesAtOnce)
{
    PostMessageW(main(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(pumpUntil(window.get(), [&] { return window->handle() == nullptr; }, 5s));
    EXPECT_EQ(recorded.endProgramCalls, 0);
}

// A request to stop from the system while a box waits: the box is closed
// without the operator, and the window closes.
TEST_F(Win32Window, TheSystemsRequestToStopClosesAnOpenBoxAndTheWindow)
{
    PostMessageW(control("Bt_Access"), BM_CLICK, 0, 0);
    bool closedByItself = false;
    asOperator(window.get(), [&] {
        const HWND dialog = waitForDialog(main());
        ASSERT_NE(dialog, nullptr);
        typeFileName(dialog, "Z:\\nao\\existe.mdb");
        pressButton(dialog, IDOK);
        ASSERT_TRUE(waitFor([&] { HWND box = openDialog(main()); return box && box != dialog; }));
        recorded.interrupt = true;
        closedByItself = waitFor([&] { return !IsWindow(main()); }, 5s);
    });
    EXPECT_TRUE(closedByItself);
    EXPECT_TRUE(pumpUntil(window.get(), [&] { return window->handle() == nullptr; }, 5s));
}

}  // namespace
}  // namespace carrelo::test

namespace carrelo {
void PrintTo(const DesignRect& r, std::ostream* out)
{
    *out << r.left << "," << r.top << " " << r.width << "x" << r.height;
}
}  // namespace carrelo
