/*
 * Shows an operator box with MessageBoxW and makes Escape and the close button answer the box's
 * chosen escape button. While a box is shown, a thread-local pointer names its Pending state; a
 * CBT hook finds the box when it activates, subclasses it and records it in OpenDialogs, and a
 * message-filter hook turns Escape into WM_CLOSE. The subclass then answers WM_CLOSE with a click
 * of the escape button. closeAll answers every recorded box, newest first, and cancels any other
 * visible dialog the owner has. Nested boxes save and restore the pointer, so each hook call sees
 * the innermost box.
 */
#include "app/win32/message_box.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "platform/wide_text_windows.h"

namespace carrelo::win32 {

namespace {

// The box that showMessageBox is about to show: the hooks below find it
// when it activates, on the same thread.
struct Pending {
    OpenDialogs* open = nullptr;
    int escapeId = IDOK;
    HHOOK activation = nullptr;
    HHOOK keys = nullptr;
    // Null until the activation hook has found the box; the key filter does nothing before then.
    HWND window = nullptr;
};
// Thread-local because both hooks are installed for the current thread only, and nested boxes
// replace it for as long as they are shown.
thread_local Pending* pending = nullptr;

constexpr UINT_PTR kEscapeSubclass = 1;

// Escape and the close button answer the box's escape button.
LRESULT CALLBACK boxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR escapeId)
{
    // The low four bits of a system command are used by the system, so they are masked off before
    // comparing with SC_CLOSE.
    if (message == WM_CLOSE || (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE)) {
        const int id = static_cast<int>(escapeId);
        // Sending a click of the escape identifier ends MessageBoxW with that identifier as its
        // answer.
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
        return 0;
    }
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(window, boxProcedure, kEscapeSubclass);
    return DefSubclassProc(window, message, wParam, lParam);
}

bool isDialog(HWND window)
{
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    // "#32770" is the system's dialog class, which MessageBoxW windows use.
    return std::wstring(name) == L"#32770";
}

LRESULT CALLBACK onActivation(int code, WPARAM wParam, LPARAM lParam)
{
    // Only the first dialog activated after the box was requested is taken, since pending->window
    // is set then.
    if (code == HCBT_ACTIVATE && pending && !pending->window) {
        const HWND window = reinterpret_cast<HWND>(wParam);
        if (isDialog(window)) {
            pending->window = window;
            SetWindowSubclass(window, boxProcedure, kEscapeSubclass, static_cast<DWORD_PTR>(pending->escapeId));
            pending->open->boxes_.push_back({window, pending->escapeId});
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The dialog's own loop turns Escape into its Cancel before any window
// procedure sees the key; the message filter comes first.
LRESULT CALLBACK onDialogMessage(int code, WPARAM wParam, LPARAM lParam)
{
    auto* message = reinterpret_cast<MSG*>(lParam);
    if (code == MSGF_DIALOGBOX && pending && pending->window && message->message == WM_KEYDOWN &&
        message->wParam == VK_ESCAPE &&
        (message->hwnd == pending->window || IsChild(pending->window, message->hwnd))) {
        // Returning TRUE keeps the dialog from handling the key itself; the posted WM_CLOSE
        // reaches boxProcedure, which answers with the escape button.
        PostMessageW(pending->window, WM_CLOSE, 0, 0);
        return TRUE;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

UINT flagsOf(const OperatorBox& box)
{
    UINT flags = MB_APPLMODAL | MB_SETFOREGROUND;
    const auto has = [&](BoxButton b) { return std::find(box.buttons.begin(), box.buttons.end(), b) != box.buttons.end(); };
    // Yes chooses Yes/No, otherwise Cancel chooses OK/Cancel, otherwise OK alone; any other button
    // in the list does not change the style.
    if (has(BoxButton::Yes))
        flags |= MB_YESNO;
    else if (has(BoxButton::Cancel))
        flags |= MB_OKCANCEL;
    else
        flags |= MB_OK;
    switch (box.icon) {
    case BoxIcon::None: break;
    case BoxIcon::Error: flags |= MB_ICONERROR; break;
    case BoxIcon::Question: flags |= MB_ICONQUESTION; break;
    }
    // A default button in second place sets MB_DEFBUTTON2. One in first place, or one not in the
    // list, leaves the first button as the default.
    const auto place = std::find(box.buttons.begin(), box.buttons.end(), box.defaultButton) - box.buttons.begin();
    if (place == 1)
        flags |= MB_DEFBUTTON2;
    return flags;
}

BoxButton buttonOf(int id, const OperatorBox& box)
{
    switch (id) {
    case IDOK: return BoxButton::Ok;
    case IDCANCEL: return BoxButton::Cancel;
    case IDYES: return BoxButton::Yes;
    case IDNO: return BoxButton::No;
    // Any other answer, including 0 when MessageBoxW fails, counts as the escape button.
    default: return box.escapeButton;
    }
}

struct Search {
    HWND owner;
    const std::vector<OpenDialogs::Box>* boxes;
};

BOOL CALLBACK cancelOtherDialog(HWND window, LPARAM data)
{
    const Search& search = *reinterpret_cast<const Search*>(data);
    const bool box = std::any_of(search.boxes->begin(), search.boxes->end(),
                                 [window](const OpenDialogs::Box& b) { return b.window == window; });
    // Recorded boxes are skipped here because the loop in closeAll has already answered them; only
    // visible dialogs owned by the window are cancelled.
    if (!box && isDialog(window) && IsWindowVisible(window) && GetWindow(window, GW_OWNER) == search.owner)
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return TRUE;
}

}  // namespace

int buttonId(BoxButton button)
{
    switch (button) {
    case BoxButton::Ok: return IDOK;
    case BoxButton::Cancel: return IDCANCEL;
    case BoxButton::Yes: return IDYES;
    case BoxButton::No: return IDNO;
    }
    return IDOK;
}

void OpenDialogs::closeAll(HWND owner) const
{
    // Newest first, so an inner box is answered before the box under it.
    for (auto box = boxes_.rbegin(); box != boxes_.rend(); ++box) {
        SendMessageW(box->window, WM_COMMAND, MAKEWPARAM(box->escapeId, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(box->window, box->escapeId)));
    }
    // Any other dialog the window owns (the open-file dialog) is cancelled.
    Search search{owner, &boxes_};
    EnumThreadWindows(GetCurrentThreadId(), cancelOtherDialog, reinterpret_cast<LPARAM>(&search));
}

BoxButton showMessageBox(HWND owner, const OperatorBox& box, OpenDialogs& open)
{
    const std::wstring text = windows::wideFromUtf8(box.text);
    const std::wstring caption = windows::wideFromUtf8(box.caption);

    Pending state;
    state.open = &open;
    state.escapeId = buttonId(box.escapeButton);
    Pending* outer = pending;
    pending = &state;
    state.activation = SetWindowsHookExW(WH_CBT, onActivation, nullptr, GetCurrentThreadId());
    state.keys = SetWindowsHookExW(WH_MSGFILTER, onDialogMessage, nullptr, GetCurrentThreadId());
    const int answer = MessageBoxW(owner, text.c_str(), caption.c_str(), flagsOf(box));
    // A hook that could not be installed is null and is not removed.
    if (state.keys)
        UnhookWindowsHookEx(state.keys);
    if (state.activation)
        UnhookWindowsHookEx(state.activation);
    pending = outer;
    if (state.window) {
        // The box is gone once MessageBoxW returns, so its entry is removed and closeAll does not
        // answer it again.
        std::erase_if(open.boxes_, [&](const OpenDialogs::Box& b) { return b.window == state.window; });
    }
    return buttonOf(answer, box);
}

}  // namespace carrelo::win32
