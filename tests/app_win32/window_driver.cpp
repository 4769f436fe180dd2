// carrelo-window-driver: a whole run of carrelo.exe driven as an operator
// drives it. Starts the program with the given arguments, waits for its
// window, checks the paths it shows, presses the start button, answers every
// row's box with OK, waits for the run's last status line, prints every
// status line and the boxes it answered, closes the window and waits for the
// program to end.
//
//   carrelo-window-driver CARRELO.EXE [ARGUMENTS...]
//
// Exit status 0 when the run reached its report line, no general error or
// question came up and the program ended with status 0.
#include <windows.h>

#include <cstdio>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "ui_operator.h"

namespace {

using namespace carrelo::test;

constexpr char kCaption[] = "Transfe base de dados MS Access para Firebird";

struct Search {
    DWORD process;
    HWND found;
};

BOOL CALLBACK findMain(HWND window, LPARAM data)
{
    auto& search = *reinterpret_cast<Search*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search.process && IsWindowVisible(window) && windowText(window) == kCaption) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

HWND childOfClass(HWND parent, const char* name, int index)
{
    int seen = 0;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (className(child) == name && seen++ == index)
            return child;
    }
    return nullptr;
}

std::wstring quoted(const std::wstring& argument)
{
    return L"\"" + argument + L"\"";
}

}  // namespace

int main()
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (count < 2) {
        std::fprintf(stderr, "usage: carrelo-window-driver CARRELO.EXE [ARGUMENTS...]\n");
        return 2;
    }
    std::wstring commandLine = quoted(arguments[1]);
    std::vector<std::string> given;
    for (int i = 2; i < count; ++i) {
        commandLine += L" " + quoted(arguments[i]);
        given.push_back(utf8(arguments[i]));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION program{};
    if (!CreateProcessW(arguments[1], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &program)) {
        std::fprintf(stderr, "could not start %s (error %lu)\n", utf8(arguments[1]).c_str(), GetLastError());
        return 1;
    }
    Search search{program.dwProcessId, nullptr};
    waitFor([&] {
        EnumWindows(findMain, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
    }, 60s);
    const HWND main = search.found;
    if (!main) {
        std::fprintf(stderr, "the window did not show\n");
        TerminateProcess(program.hProcess, 1);
        return 1;
    }
    // In the keyboard order: Ed_Access, Ed_Firebird, Button1, Bar, Lv_registro, Ed_senha.
    const HWND access = childOfClass(main, "Edit", 0);
    const HWND firebird = childOfClass(main, "Edit", 1);
    const HWND start = childOfClass(main, "Button", 0);
    const HWND list = childOfClass(main, "SysListView32", 0);
    std::printf("Ed_Access: %s\nEd_Firebird: %s\n", windowText(access).c_str(), windowText(firebird).c_str());

    std::vector<std::string> lines;
    bool unreadable = false;
    // Read once before the run, which also shares the memory the list is
    // read through while the program waits for a press.
    try {
        lines = listLines(list);
    } catch (const std::exception& e) {
        std::printf("the status list cannot be read: %s\n", e.what());
        TerminateProcess(program.hProcess, 1);
        return 1;
    }

    PostMessageW(start, BM_CLICK, 0, 0);
    std::map<std::string, int> rowBoxes;
    int otherBoxes = 0;
    const auto ended = [&] {
        if (const HWND box = openDialog(main)) {
            const SeenBox seen = readBox(box);
            if (seen.buttons == std::vector<int>{IDOK} && !seen.icon) {
                ++rowBoxes[seen.caption];
            } else {
                ++otherBoxes;
                std::printf("box \"%s\": %s\n", seen.caption.c_str(), seen.text.c_str());
            }
            // OK, or No to a question: nothing is duplicated and nothing ends.
            pressButton(box, seen.buttons.front() == IDYES ? IDNO : IDOK);
            waitFor([&] { return !IsWindow(box); }, 10s);
            return false;
        }
        try {
            lines = listLines(list);
        } catch (const std::exception& e) {
            // Said and ended at once, rather than waiting out the limit.
            std::printf("the status list cannot be read: %s\n", e.what());
            unreadable = true;
            return true;
        }
        return !lines.empty() && (lines.back().starts_with("Relatório da transferência: ") ||
                                  lines.back().starts_with("Não foi possível gravar o relatório"));
    };
    const bool reported = waitFor(ended, 30min);
    for (const std::string& line : lines)
        std::printf("| %s\n", line.c_str());
    for (const auto& [caption, boxes] : rowBoxes)
        std::printf("row boxes \"%s\": %d\n", caption.c_str(), boxes);

    PostMessageW(main, WM_CLOSE, 0, 0);
    DWORD status = 1;
    if (WaitForSingleObject(program.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(program.hProcess, &status);
    else
        TerminateProcess(program.hProcess, 1);
    std::printf("carrelo.exe ended with status %lu\n", status);
    std::fflush(stdout);
    CloseHandle(program.hThread);
    CloseHandle(program.hProcess);
    LocalFree(arguments);
    return reported && !unreadable && otherBoxes == 0 && status == 0 ? 0 : 1;
}
