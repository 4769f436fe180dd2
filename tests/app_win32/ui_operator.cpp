#include "ui_operator.h"

#include <commctrl.h>
#include <dlgs.h>

#include <cstring>
#include <map>
#include <stdexcept>
#include <thread>

namespace carrelo::test {

std::wstring wide(const std::string& text)
{
    if (text.empty())
        return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
    return result;
}

std::string utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size, nullptr,
                        nullptr);
    return result;
}

std::string windowText(HWND window)
{
    // WM_GETTEXT is carried between processes, unlike most messages.
    const auto length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const auto got = SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                  reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(got));
    return utf8(text);
}

std::string className(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return utf8(name);
}

RECT placeInParent(HWND window)
{
    RECT place;
    GetWindowRect(window, &place);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

namespace {

struct DialogSearch {
    HWND owner;
    HWND found;
};

BOOL CALLBACK findDialog(HWND window, LPARAM data)
{
    auto& search = *reinterpret_cast<DialogSearch*>(data);
    if (className(window) == "#32770" && IsWindowVisible(window) && GetWindow(window, GW_OWNER) == search.owner) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND openDialog(HWND owner)
{
    DialogSearch search{owner, nullptr};
    EnumWindows(findDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND waitForDialog(HWND owner, std::chrono::milliseconds limit)
{
    HWND dialog = nullptr;
    waitFor([&] { return (dialog = openDialog(owner)) != nullptr; }, limit);
    return dialog;
}

SeenBox readBox(HWND box)
{
    SeenBox seen;
    seen.caption = windowText(box);
    // A message box shows its text in a static control of identifier 0xFFFF
    // and its icon in one of style SS_ICON.
    if (const HWND text = GetDlgItem(box, 0xFFFF))
        seen.text = windowText(text);
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (className(child) == "Static" && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
            IsWindowVisible(child) && SendMessageW(child, STM_GETICON, 0, 0) != 0)
            seen.icon = true;
    }
    for (int id : {IDOK, IDCANCEL, IDYES, IDNO}) {
        const HWND button = GetDlgItem(box, id);
        if (button && IsWindowVisible(button))
            seen.buttons.push_back(id);
    }
    // The default is the button drawn as the default, which Enter presses.
    for (int id : seen.buttons) {
        if ((GetWindowLongW(GetDlgItem(box, id), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            seen.defaultButton = id;
    }
    return seen;
}

void pressButton(HWND dialog, int id)
{
    PostMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

void pressKey(HWND dialog, WPARAM key)
{
    // To the control that has the focus in the dialog's thread, as the keyboard would.
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    HWND target = dialog;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &thread) && thread.hwndFocus)
        target = thread.hwndFocus;
    const UINT scan = MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
    PostMessageW(target, WM_KEYDOWN, key, static_cast<LPARAM>(1 | (scan << 16)));
    PostMessageW(target, WM_KEYUP, key, static_cast<LPARAM>(1 | (scan << 16) | 0xC0000000u));
}

namespace {

// NtMapViewOfSection, which ntdll exports and the MinGW-w64 headers do not
// declare.
using MapViewOfSection = LONG(NTAPI*)(HANDLE section, HANDLE process, PVOID* base, ULONG_PTR zeroBits,
                                      SIZE_T commitSize, PLARGE_INTEGER offset, PSIZE_T viewSize,
                                      DWORD inheritDisposition, ULONG allocationType, ULONG protection);
constexpr DWORD kViewUnmap = 2;

template <typename Function>
Function ntdllFunction(const char* name)
{
    const FARPROC found = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name);
    if (!found)
        throw std::runtime_error(std::string("ntdll.dll exports no ") + name);
    return reinterpret_cast<Function>(reinterpret_cast<void*>(found));
}

// A section mapped into this process and into the list's: what is written
// through the local view the list reads at the remote address.
struct SharedView {
    std::uint8_t* local = nullptr;
    std::uint8_t* remote = nullptr;
};

constexpr std::size_t kItemChars = 4096;
constexpr DWORD kViewSize = sizeof(LVITEMW) + kItemChars * sizeof(wchar_t);

// Mapped once for each process and kept until this program ends: under the
// emulated 32-bit Wine a mapping into another process is done by that
// process's threads, and one made while its run goes on was seen to stop it.
SharedView viewInto(DWORD processId)
{
    static std::map<DWORD, SharedView> views;
    if (const auto found = views.find(processId); found != views.end())
        return found->second;
    static const auto mapView = ntdllFunction<MapViewOfSection>("NtMapViewOfSection");
    const HANDLE process = OpenProcess(PROCESS_VM_OPERATION, FALSE, processId);
    const HANDLE section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kViewSize, nullptr);
    SharedView view;
    if (section)
        view.local = static_cast<std::uint8_t*>(MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, kViewSize));
    PVOID remote = nullptr;
    SIZE_T size = 0;
    const LONG status =
        process && view.local
            ? mapView(section, process, &remote, 0, 0, nullptr, &size, kViewUnmap, 0, PAGE_READWRITE)
            : -1;
    const DWORD error = GetLastError();
    // The views keep the section; the handles are no longer needed.
    if (section)
        CloseHandle(section);
    if (process)
        CloseHandle(process);
    if (status != 0 || !remote) {
        if (view.local)
            UnmapViewOfFile(view.local);
        throw std::runtime_error("the list's process memory cannot be shared (error " + std::to_string(error) +
                                 ", status " + std::to_string(status) + ")");
    }
    view.remote = static_cast<std::uint8_t*>(remote);
    views.emplace(processId, view);
    return view;
}

}  // namespace

std::vector<std::string> listLines(HWND list)
{
    // The list answers into memory of its own process, shared with this one.
    // Not VirtualAllocEx with Write/ReadProcessMemory: under the emulated
    // 32-bit Wine those two are refused (error 5) for another process.
    DWORD processId = 0;
    GetWindowThreadProcessId(list, &processId);
    const SharedView view = viewInto(processId);
    std::vector<std::string> lines;
    const auto count = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        LVITEMW item{};
        item.iSubItem = 0;
        item.cchTextMax = static_cast<int>(kItemChars);
        item.pszText = reinterpret_cast<LPWSTR>(view.remote + sizeof(LVITEMW));
        std::memcpy(view.local, &item, sizeof item);
        const auto length =
            SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(view.remote));
        std::wstring text(static_cast<std::size_t>(length), L'\0');
        std::memcpy(text.data(), view.local + sizeof(LVITEMW), text.size() * sizeof(wchar_t));
        lines.push_back(utf8(text));
    }
    return lines;
}

std::string dialogFilter(HWND dialog)
{
    // The "Files of type" box of the Explorer-style dialog.
    const HWND types = GetDlgItem(dialog, cmb1);
    if (!types)
        return {};
    const auto selected = SendMessageW(types, CB_GETCURSEL, 0, 0);
    const auto length = SendMessageW(types, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0);
    if (selected < 0 || length < 0)
        return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(types, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return utf8(text);
}

void typeFileName(HWND dialog, const std::string& name)
{
    // The name field: an edit inside the combo box cmb13, or edt1 in older dialogs.
    HWND field = GetDlgItem(dialog, cmb13);
    if (!field)
        field = GetDlgItem(dialog, edt1);
    SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide(name).c_str()));
}

}  // namespace carrelo::test
