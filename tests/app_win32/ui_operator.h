#pragma once
// The operator's hands and eyes for the Win32 window's tests: finding the
// window and its boxes and dialogs, reading what they show, and pressing
// their buttons, in this process or in another one (a whole run of
// carrelo.exe). Everything goes through messages, as the operator's mouse
// and keys would.
#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace carrelo::test {

using namespace std::chrono_literals;

std::wstring wide(const std::string& text);
std::string utf8(const std::wstring& text);

std::string windowText(HWND window);
std::string className(HWND window);
// The window's place in its parent's client area.
RECT placeInParent(HWND window);

// Waits, checking every few milliseconds, until `done` or the limit.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s);

// A dialog of class #32770 (a message box or the open-file dialog) owned by
// `owner` and shown, or nothing.
HWND openDialog(HWND owner);
HWND waitForDialog(HWND owner, std::chrono::milliseconds limit = 10s);

// What a message box shows.
struct SeenBox {
    std::string caption;
    std::string text;
    bool icon = false;
    std::vector<int> buttons;  // IDOK, IDCANCEL, IDYES, IDNO that it has, in that order
    int defaultButton = 0;
};
SeenBox readBox(HWND box);
// Presses one of its buttons, as a click does.
void pressButton(HWND dialog, int id);
// A key (VK_ESCAPE, VK_RETURN) as the keyboard gives it to the dialog.
void pressKey(HWND dialog, WPARAM key);

// Every line of a report-style list view, in order (from any process).
// Throws std::runtime_error when the list's process cannot be reached.
std::vector<std::string> listLines(HWND list);

// The open-file dialog: its filter as shown, and a name typed into it.
std::string dialogFilter(HWND dialog);
void typeFileName(HWND dialog, const std::string& name);

}  // namespace carrelo::test
