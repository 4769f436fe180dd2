/*
 * The Windows build's main window, driven by a WindowLogic it creates and owns. The constructor
 * registers the class and creates a frame whose client area has the scaled design size. It then
 * builds the controls from the design, creates the logic and starts the interrupt timer.
 * `procedure` finds the object through GWLP_USERDATA and hands messages to `onMessage`, which
 * forwards show, clicks, close, timer and session end to the logic. The run executes on `run_`;
 * its window calls reach the window's thread through `onWindowThread` or the coalesced progress
 * message. ModalScope counts open boxes and dialogs so that a close arriving under one is put off
 * until the last has ended.
 */
#include "app/win32/main_window.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <functional>
#include <stdexcept>
#include <type_traits>

#include "app/win32/resources.h"
#include "platform/wide_text_windows.h"

namespace carrelo::win32 {

namespace {

constexpr wchar_t kClassName[] = L"TfrmCarrelo";
// The lParam of this message is the address of a std::function owned by the sending thread; it
// stays valid only because the message is sent with SendMessageW and waited for.
constexpr UINT kCallOnWindowThread = WM_APP + 1;
constexpr UINT kShowProgress = WM_APP + 2;
constexpr UINT kRunEnded = WM_APP + 3;
constexpr UINT kDestroyNow = WM_APP + 4;
// One timer only, told apart in WM_TIMER by this identifier.
constexpr UINT_PTR kInterruptTimer = 1;
// Control identifiers start above IDOK and IDCANCEL, which the dialog keys send.
constexpr int kFirstControlId = 100;
// Identifies the speed-button subclass, so that WM_NCDESTROY removes exactly the one
// SetWindowSubclass installed.
constexpr UINT_PTR kSpeedButtonSubclass = 1;

std::wstring wide(const std::string& text)
{
    return windows::wideFromUtf8(text);
}

HINSTANCE instance()
{
    return GetModuleHandleW(nullptr);
}

int screenDpi()
{
    const HDC screen = GetDC(nullptr);
    // Without a screen device context, or with a reading that is not positive, the layout falls
    // back to 96 dots per inch.
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

struct ControlClass {
    const wchar_t* name;
    DWORD style;
    DWORD exStyle;
};

// A speed button gets the same class and style as a push button; what sets it apart is the
// subclass installed after creation. Any kind not listed becomes a plain static control.
ControlClass classOf(ControlKind kind)
{
    constexpr DWORD child = WS_CHILD | WS_VISIBLE;
    switch (kind) {
    case ControlKind::Edit: return {WC_EDITW, child | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case ControlKind::PasswordEdit: return {WC_EDITW, child | ES_AUTOHSCROLL | ES_PASSWORD, WS_EX_CLIENTEDGE};
    case ControlKind::SpeedButton: return {WC_BUTTONW, child | BS_PUSHBUTTON, 0};
    case ControlKind::Label: return {WC_STATICW, child | SS_LEFT | SS_NOPREFIX, 0};
    case ControlKind::PushButton: return {WC_BUTTONW, child | BS_PUSHBUTTON, 0};
    case ControlKind::ProgressBar: return {PROGRESS_CLASSW, child, 0};
    case ControlKind::ReportList:
        return {WC_LISTVIEWW, child | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
                WS_EX_CLIENTEDGE};
    }
    return {WC_STATICW, child, 0};
}

// A speed button is pressed and clicked with the mouse like a button, but
// never takes the focus from the control that has it.
LRESULT CALLBACK speedButtonProcedure(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                      DWORD_PTR)
{
    const auto inside = [button, lParam] {
        RECT area;
        GetClientRect(button, &area);
        // Client coordinates pass through short so that a pointer left of or above the captured
        // button gives negative values and counts as outside.
        const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        return PtInRect(&area, point) != FALSE;
    };
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // Returning without DefSubclassProc keeps the button's default press handling, and with it
        // the focus change, from running; the capture lets the button see the release even outside
        // its area.
        SetCapture(button);
        SendMessageW(button, BM_SETSTATE, TRUE, 0);
        return 0;
    case WM_MOUSEMOVE:
        if (GetCapture() == button)
            SendMessageW(button, BM_SETSTATE, inside() ? TRUE : FALSE, 0);
        break;
    case WM_LBUTTONUP:
        if (GetCapture() == button) {
            const bool click = inside();
            ReleaseCapture();
            SendMessageW(button, BM_SETSTATE, FALSE, 0);
            // Only a release over the button clicks, and the parent gets the same BN_CLICKED
            // notification a standard button sends, so onMessage needs no special case.
            if (click)
                SendMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                             reinterpret_cast<LPARAM>(button));
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Whenever the capture is lost, the pressed look is dropped, because no release will come
        // to clear it.
        SendMessageW(button, BM_SETSTATE, FALSE, 0);
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(button, speedButtonProcedure, kSpeedButtonSubclass);
        break;
    default: break;
    }
    return DefSubclassProc(button, message, wParam, lParam);
}

void registerWindowClass(WNDPROC procedure)
{
    // The static makes registration happen once per process, so the procedure passed on later
    // calls is not used. A failed registration leaves the atom at 0, and every later construction
    // throws again.
    static const ATOM atom = [procedure] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = instance();
        // The program's own icon; a program without it (the tests) shows the system's.
        windowClass.hIcon = LoadIconW(instance(), MAKEINTRESOURCEW(CARRELO_ICON));
        if (!windowClass.hIcon) windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
        windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance(), MAKEINTRESOURCEW(CARRELO_ICON), IMAGE_ICON,
                                                            GetSystemMetrics(SM_CXSMICON),
                                                            GetSystemMetrics(SM_CYSMICON), 0));
        if (!windowClass.hIconSm) windowClass.hIconSm = LoadIconW(nullptr, IDI_APPLICATION);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        // A system colour index plus one is the documented way to pass a system colour as a class
        // brush.
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        windowClass.lpszClassName = kClassName;
        return RegisterClassExW(&windowClass);
    }();
    if (atom == 0)
        throw std::runtime_error("The window class could not be registered (error " +
                                 std::to_string(GetLastError()) + ")");
}

// Keeps the count of open boxes and dialogs right whatever leaves them.
class ModalScope {
public:
    // The depth rises on construction and falls on destruction, so returns and exceptions leave
    // the count unchanged.
    ModalScope(int& depth, std::function<void()> ended) : depth_(depth), ended_(std::move(ended)) { ++depth_; }
    ~ModalScope()
    {
        --depth_;
        // The callback runs after the decrement, so modalEnded sees the depth without this scope.
        ended_();
    }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

private:
    int& depth_;
    std::function<void()> ended_;
};

}  // namespace

TfrmCarrelo::TfrmCarrelo(Settings settings, RegionalSettings regional, WindowEnvironment environment)
    : windowThread_(GetCurrentThreadId()), dpi_(screenDpi()), fileName_(32768, L'\0')
{
    registerWindowClass(procedure);
    // Placed where designed, with the designed client area inside an
    // ordinary sizeable frame.
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    const int clientWidth = scaledPixels(kClientWidth, dpi_);
    const int clientHeight = scaledPixels(kClientHeight, dpi_);
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    // Passing this as the creation parameter lets `procedure` store the object and set window_
    // during WM_NCCREATE; the return value is not kept, which is why window_ is tested next.
    CreateWindowExW(0, kClassName, wide(kWindowCaption).c_str(), style, scaledPixels(kWindowLeft, dpi_),
                    scaledPixels(kWindowTop, dpi_), frame.right - frame.left, frame.bottom - frame.top, nullptr,
                    nullptr, instance(), this);
    if (!window_)
        throw std::runtime_error("The window could not be created (error " + std::to_string(GetLastError()) + ")");
    // Where the system's frame is not the one asked for, the client area
    // still gets its designed size.
    RECT client;
    GetClientRect(window_, &client);
    // Example: had the client area come out 396 by 300 instead of 400 by 300, the outer width
    // grows by 4 and the height stays.
    if (client.right != clientWidth || client.bottom != clientHeight) {
        RECT outer;
        GetWindowRect(window_, &outer);
        SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left + clientWidth - client.right,
                     outer.bottom - outer.top + clientHeight - client.bottom,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    createControls();
    // The logic is created only after the controls. Until then onMessage hands every message to
    // DefWindowProc, so messages sent while the window and controls are being created never reach
    // the logic.
    logic_ = std::make_unique<WindowLogic>(static_cast<WindowShell&>(*this), std::move(settings),
                                           std::move(regional), std::move(environment));
    // The system's request to stop is looked for also while a box waits for
    // the operator: it closes the box and then the window.
    SetTimer(window_, kInterruptTimer, kInterruptPollMs, nullptr);
}

TfrmCarrelo::~TfrmCarrelo()
{
    // A window is closed only after its run; should it go while one is in
    // progress, the run is stopped and waited for, its calls still answered.
    if (logic_ && logic_->running()) {
        logic_->terminate();
        // The messages are pumped while waiting, because the run thread blocks in SendMessageW for
        // each call carried to this thread. Without dispatching them, the run would never end and
        // running() would never turn false. Each wait returns after at most 50 ms or as soon as
        // input arrives.
        while (logic_->running()) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
    }
    if (run_.joinable())
        run_.join();
    // The logic goes before the window, so that messages arriving during DestroyWindow find no
    // logic and go to DefWindowProc.
    logic_.reset();
    if (window_)
        DestroyWindow(window_);
    // Fonts are deleted only after the window and its controls, which still have them selected,
    // are destroyed.
    for (HFONT font : fittedFonts_)
        DeleteObject(font);
    if (font_)
        DeleteObject(font_);
}

void TfrmCarrelo::createControls()
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        font_ = CreateFontIndirectW(&metrics.lfMessageFont);

    // The keyboard order is the order the controls are made in: the ones
    // in the order first, then the others as the layout lists them.
    const auto& all = frmCarreloControls();
    for (const ControlDesign* design : keyboardOrder()) {
        const ControlClass kind = classOf(design->kind);
        const DesignRect place = scaled(design->rect, dpi_);
        // The identifier comes from the design's position in the full list, not from creation
        // order. For example, the third entry of frmCarreloControls gets 102 whatever its place in
        // the keyboard order.
        const int id = kFirstControlId + static_cast<int>(design - all.data());
        const HWND control = CreateWindowExW(kind.exStyle, kind.name, wide(design->caption).c_str(),
                                             kind.style | (design->takesFocus ? WS_TABSTOP : 0), place.left,
                                             place.top, place.width, place.height, window_,
                                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance(), nullptr);
        if (!control)
            throw std::runtime_error(std::string("The control ") + design->name + " could not be created (error " +
                                     std::to_string(GetLastError()) + ")");
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT)),
                     FALSE);
        controls_.emplace_back(design, control);
        // Controls with an empty caption keep the shared font and are not measured.
        if (*design->caption)
            fitCaption(control, *design);
    }

    for (const char* name : {"Bt_Access", "Bt_Firebird"})
        SetWindowSubclass(control(name), speedButtonProcedure, kSpeedButtonSubclass, 0);

    const HWND senha = control("Ed_senha");
    // The character shown for each hidden letter of the password field is '#'.
    SendMessageW(senha, EM_SETPASSWORDCHAR, L'#', 0);

    const HWND bar = control("Bar");
    // The bar starts at position 0 of 0 to kBarMaximum; applyProgress later sets both the range
    // and the position from the run's reports.
    SendMessageW(bar, PBM_SETRANGE32, 0, kBarMaximum);
    SendMessageW(bar, PBM_SETSTEP, 1, 0);
    SendMessageW(bar, PBM_SETPOS, 0, 0);

    const HWND list = control("Lv_registro");
    // The same flags as mask and value turn on exactly these two extended styles and leave the
    // others as they were.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER,
                 LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    std::wstring heading = wide(kListHeading);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = heading.data();
    column.cx = scaledPixels(kListColumnWidth, dpi_);
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));

    // Hints shown as tooltips when the pointer rests on a control.
    tooltips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                                instance(), nullptr);
    for (const auto& [design, control] : controls_) {
        if (!*design->hint || !tooltips_)
            continue;
        std::wstring hint = wide(design->hint);
        TTTOOLINFOW tool{};
        // The size every version of the common controls takes.
        tool.cbSize = TTTOOLINFOW_V2_SIZE;
        // With TTF_IDISHWND, uId holds the control's handle. TTF_SUBCLASS lets the tooltip watch
        // that control's mouse messages itself.
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = window_;
        tool.uId = reinterpret_cast<UINT_PTR>(control);
        tool.lpszText = hint.data();
        SendMessageW(tooltips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

// A caption's font shrinks, as the logic says, until the whole caption
// fits the control's designed box.
void TfrmCarrelo::fitCaption(HWND control, const ControlDesign& design)
{
    const std::wstring caption = wide(design.caption);
    const bool button = design.kind == ControlKind::PushButton || design.kind == ControlKind::SpeedButton;
    // A button draws its caption inside its edges and its focus frame.
    const int available = scaledPixels(design.rect.width - (button ? 8 : 0), dpi_);
    LOGFONTW font{};
    HFONT current = font_ ? font_ : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    GetObjectW(current, sizeof font, &font);
    // The sign of lfHeight selects character height or cell height, so each size tried keeps the
    // sign of the starting font.
    const bool negative = font.lfHeight < 0;
    const HDC dc = GetDC(control);
    // Each height that differs from the current one makes a new font, kept in fittedFonts_ for
    // deletion in the destructor. The caption is measured with it in the control's device context,
    // whose old font is restored. `current` is left holding the font of the last height tried.
    auto fits = [&](int height) {
        if (height != std::abs(font.lfHeight)) {
            font.lfHeight = negative ? -height : height;
            font.lfWidth = 0;
            current = CreateFontIndirectW(&font);
            fittedFonts_.push_back(current);
        }
        const HGDIOBJ before = SelectObject(dc, current);
        SIZE size{};
        GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
        SelectObject(dc, before);
        return size.cx <= available;
    };
    // The search runs from the font's own height down to the scaled smallest caption size in steps
    // of one. Whatever font the last call of fits left in `current` becomes the control's font.
    fittedCaptionSize(static_cast<int>(std::abs(font.lfHeight)), scaledPixels(kSmallestCaptionPixels, dpi_), 1, fits);
    ReleaseDC(control, dc);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(current), FALSE);
}

HWND TfrmCarrelo::control(std::string_view name) const
{
    // Linear search by design name; an unknown name gives a null handle.
    for (const auto& [design, control] : controls_) {
        if (name == design->name)
            return control;
    }
    return nullptr;
}

void TfrmCarrelo::show(int showCommand)
{
    ShowWindow(window_, showCommand);
    UpdateWindow(window_);
}

void TfrmCarrelo::setPaths(const std::optional<std::string>& accessPath,
                           const std::optional<std::string>& firebirdPath)
{
    if (accessPath)
        setText(Edit::Ed_Access, *accessPath);
    if (firebirdPath)
        setText(Edit::Ed_Firebird, *firebirdPath);
}

bool TfrmCarrelo::preTranslate(MSG& message)
{
    // Tab and the arrow keys move between the controls, as in a dialog.
    return window_ && IsDialogMessageW(window_, &message) != FALSE;
}

int TfrmCarrelo::runMessageLoop()
{
    MSG message;
    // The loop ends when WM_NCDESTROY has cleared window_, on WM_QUIT, or when GetMessageW fails
    // with -1; the result is 0 in every case.
    while (window_ && GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!preTranslate(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return 0;
}

LRESULT CALLBACK TfrmCarrelo::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages that come before WM_NCCREATE find no stored pointer and go to DefWindowProc.
    if (message == WM_NCCREATE) {
        auto* self = static_cast<TfrmCarrelo*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window_ = window;
    }
    auto* self = reinterpret_cast<TfrmCarrelo*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // Clearing window_ ends runMessageLoop, and it keeps the destructor from destroying the
        // window twice.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->window_ = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->onMessage(message, wParam, lParam);
}

LRESULT TfrmCarrelo::onMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!logic_)
        return DefWindowProcW(window_, message, wParam, lParam);
    switch (message) {
    case WM_SHOWWINDOW:
        // FormShow runs once, on the first time the window is shown; hiding passes a zero wParam
        // and is ignored.
        if (wParam && !shown_) {
            shown_ = true;
            logic_->FormShow();
        }
        break;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            const HWND from = reinterpret_cast<HWND>(lParam);
            // Controls are told apart by handle, so a click from any other button is not forwarded
            // to the logic.
            if (from && from == control("Bt_Access"))
                logic_->Bt_AccessClick();
            else if (from && from == control("Bt_Firebird"))
                logic_->Bt_FirebirdClick();
            else if (from && from == control("Button1"))
                logic_->Button1Click();
        }
        return 0;
    case WM_CLOSE:
        // The logic decides whether the window may close; when it refuses, the message is
        // swallowed and nothing happens.
        if (logic_->requestClose()) {
            // Not from under a box or dialog still on the way out.
            if (modalDepth_ > 0)
                destroyAfterModal_ = true;
            else
                DestroyWindow(window_);
        }
        return 0;
    case WM_ACTIVATE:
        // The control that had the focus gets it back when the window is
        // active again (after a box or the open-file dialog), as in a dialog.
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focus = GetFocus();
            if (focus && IsChild(window_, focus))
                focusBeforeDeactivation_ = focus;
        } else if (!HIWORD(wParam)) {
            SetFocus(focusBeforeDeactivation_ && IsWindow(focusBeforeDeactivation_) ? focusBeforeDeactivation_
                                                                                     : control("Ed_Access"));
        }
        // Returning without DefWindowProc keeps the default activation handling from setting the
        // focus itself.
        return 0;
    case WM_TIMER:
        if (wParam == kInterruptTimer) {
            logic_->pollInterrupt();
            return 0;
        }
        break;
    case WM_QUERYENDSESSION:
        // The session ends: a run stops at its next row boundary, with that
        // row committed, and the window then closes; until then the system
        // is asked to wait.
        if (logic_->running()) {
            logic_->terminate();
            return FALSE;
        }
        return TRUE;
    case WM_ENDSESSION:
        // A nonzero wParam means the session really ends. A run still going has already been told
        // to terminate in WM_QUERYENDSESSION.
        if (wParam && !logic_->running())
            logic_->FormClose();
        return 0;
    case WM_SETCURSOR:
        // While a run is going, the pointer over the client area shows the working-in-background
        // cursor.
        if (logic_->running() && LOWORD(lParam) == HTCLIENT) {
            SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
            return TRUE;
        }
        break;
    case kCallOnWindowThread:
        (*reinterpret_cast<std::function<void()>*>(lParam))();
        return 0;
    case kShowProgress:
        applyProgress();
        return 0;
    case kRunEnded:
        // The run thread posts this message after logic_->run returns, so the join waits only for
        // the thread to finish. The final progress is then shown.
        if (run_.joinable())
            run_.join();
        applyProgress();
        return 0;
    case kDestroyNow:
        DestroyWindow(window_);
        return 0;
    default: break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

template <class F>
auto TfrmCarrelo::onWindowThread(F&& call) -> decltype(call())
{
    using Result = decltype(call());
    // On the window's own thread the call is made directly, with no message.
    if (GetCurrentThreadId() == windowThread_)
        return call();
    // SendMessageW waits until the window's thread has run the call, and
    // that thread runs it also while it shows a box of its own.
    std::exception_ptr error;
    if constexpr (std::is_void_v<Result>) {
        std::function<void()> job = [&] {
            // Exceptions are caught inside the job so that they do not unwind through the window
            // procedure and message dispatch; they are rethrown on the calling thread.
            try {
                call();
            } catch (...) {
                error = std::current_exception();
            }
        };
        SendMessageW(window_, kCallOnWindowThread, 0, reinterpret_cast<LPARAM>(&job));
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<Result> result;
        std::function<void()> job = [&] {
            try {
                result.emplace(call());
            } catch (...) {
                error = std::current_exception();
            }
        };
        SendMessageW(window_, kCallOnWindowThread, 0, reinterpret_cast<LPARAM>(&job));
        if (error)
            std::rethrow_exception(error);
        // No result and no error means SendMessageW returned without running the job, which
        // happens when the window no longer exists.
        if (!result)
            throw std::runtime_error("The window is gone");
        return *result;
    }
}

std::string TfrmCarrelo::text(Edit edit)
{
    // Any Edit other than the two path fields reads the password field.
    const char* name = edit == Edit::Ed_Access ? "Ed_Access" : edit == Edit::Ed_Firebird ? "Ed_Firebird" : "Ed_senha";
    const HWND control = this->control(name);
    // One character more for the terminating null; the string is then cut to the count actually
    // copied.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return windows::utf8FromWide(text);
}

void TfrmCarrelo::setText(Edit edit, const std::string& text)
{
    const char* name = edit == Edit::Ed_Access ? "Ed_Access" : edit == Edit::Ed_Firebird ? "Ed_Firebird" : "Ed_senha";
    SetWindowTextW(control(name), wide(text).c_str());
}

void TfrmCarrelo::clearStatusLines()
{
    SendMessageW(control("Lv_registro"), LVM_DELETEALLITEMS, 0, 0);
}

void TfrmCarrelo::addStatusLine(const std::string& line)
{
    onWindowThread([&] {
        // Appended only; the list is not scrolled to it, the operator scrolls.
        const HWND list = control("Lv_registro");
        std::wstring text = wide(line);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        // Inserting at the current item count appends the line after the last row.
        item.iItem = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        item.pszText = text.data();
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    });
}

void TfrmCarrelo::showProgress(int maximum, int position)
{
    // The run reports every row; the window shows the latest whenever it
    // gets to it, with one message on its way at a time.
    bool post = false;
    {
        std::lock_guard lock(progressLock_);
        progressMaximum_ = maximum;
        progressPosition_ = position;
        // Only the first report since the window last applied progress posts a message. For
        // example, 500 rows reported before the window gets to it give one message, which then
        // shows the 500th values.
        post = !progressPosted_;
        progressPosted_ = true;
    }
    if (GetCurrentThreadId() == windowThread_)
        applyProgress();
    else if (post)
        PostMessageW(window_, kShowProgress, 0, 0);
}

void TfrmCarrelo::applyProgress()
{
    int maximum = 0;
    int position = 0;
    {
        std::lock_guard lock(progressLock_);
        maximum = progressMaximum_;
        position = progressPosition_;
        // The flag is cleared under the lock, so the next report after this read posts again.
        progressPosted_ = false;
    }
    const HWND bar = control("Bar");
    // The range is set each time because the run may report a different maximum.
    SendMessageW(bar, PBM_SETRANGE32, 0, maximum);
    SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void TfrmCarrelo::modalEnded()
{
    // The deferred destruction is posted only when the outermost box or dialog has ended and a
    // close was put off meanwhile.
    if (modalDepth_ == 0 && destroyAfterModal_)
        PostMessageW(window_, kDestroyNow, 0, 0);
}

BoxButton TfrmCarrelo::showBox(const OperatorBox& box)
{
    return onWindowThread([&] {
        // The bar shows where the run stands while the box waits.
        applyProgress();
        // Once closeOpenDialogs has run, every later box is answered at once with its escape
        // button and never shown.
        if (closingDialogs_)
            return box.escapeButton;
        ModalScope modal(modalDepth_, [this] { modalEnded(); });
        return showMessageBox(window_, box, openDialogs_);
    });
}

std::optional<std::string> TfrmCarrelo::chooseFile(const FileFilter& filter)
{
    if (closingDialogs_)
        return std::nullopt;
    // The filter needs a null after the label and one after the pattern; the string's own
    // terminator gives the final null that ends the list.
    const std::wstring filterText = wide(filter.label) + L'\0' + wide(filter.pattern) + L'\0';
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = window_;
    dialog.lpstrFilter = filterText.c_str();
    dialog.nFilterIndex = 1;
    // The buffer is both input and output, so the dialog opens on the name and folder last
    // confirmed with either browse button.
    dialog.lpstrFile = fileName_.data();
    dialog.nMaxFile = static_cast<DWORD>(fileName_.size());
    // A typed name that does not exist is accepted: the window reports it.
    // The current folder stays where it was: the creation tool is looked for there.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLESIZING;
    BOOL confirmed = FALSE;
    {
        ModalScope modal(modalDepth_, [this] { modalEnded(); });
        confirmed = GetOpenFileNameW(&dialog);
    }
    if (!confirmed) {
        // A zero extended error means the operator cancelled; anything else is a failure of the
        // dialog and throws.
        if (const DWORD error = CommDlgExtendedError(); error != 0)
            throw std::runtime_error("The open-file dialog failed (error " + std::to_string(error) + ")");
        return std::nullopt;
    }
    // c_str stops at the first null, so the rest of the buffer is not converted.
    return windows::utf8FromWide(fileName_.c_str());
}

void TfrmCarrelo::closeOpenDialogs()
{
    // The flag is set first, so that boxes asked for after this point return at once.
    closingDialogs_ = true;
    openDialogs_.closeAll(window_);
}

void TfrmCarrelo::startRun(const RunInputs& inputs)
{
    // A previous run's thread is joined before the member is reused; assigning to a joinable
    // std::thread would call std::terminate.
    if (run_.joinable())
        run_.join();
    // The inputs are copied into the thread, so the caller's object need not outlive the run.
    run_ = std::thread([this, inputs] {
        logic_->run(inputs);
        PostMessageW(window_, kRunEnded, 0, 0);
    });
}

void TfrmCarrelo::closeWindow()
{
    // Posting lets the close go through WM_CLOSE in the message loop, with requestClose and the
    // modal check.
    PostMessageW(window_, WM_CLOSE, 0, 0);
}

}  // namespace carrelo::win32
