/*
 * Test helpers for driving the Win32 window: an environment that records the system calls instead
 * of making them, a message pump for the test thread, an operator thread run alongside that pump,
 * tooltip reading, environment lookup, and placing the Firebird client beside the tests.
 * asOperator relies on pumpUntil, since the operator's clicks and boxes only move on while the
 * test thread dispatches the window's messages. The lambdas capture `recorded` by reference, so it
 * must outlive the environment.
 */
#include "window_fixture.h"

#include <commctrl.h>

#include <thread>

#include "platform/program_launcher.h"
#include "platform/utf8_path.h"

namespace carrelo::test {

WindowEnvironment recordingEnvironment(Recorded& recorded)
{
    WindowEnvironment environment;
    // Nothing is started: the name is recorded and success is reported.
    environment.launchProgram = [&recorded](const std::string& name) {
        recorded.launched.push_back(name);
        return true;
    };
    // A fixed folder whose name is not ASCII.
    environment.programFolder = [] { return pathFromUtf8("C:\\Migração\\"); };
    environment.interruptRequested = [&recorded] { return recorded.interrupt.load(); };
    environment.endProgram = [&recorded] { ++recorded.endProgramCalls; };
    return environment;
}

bool pumpUntil(win32::TfrmCarrelo* window, const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // The window's preTranslate sees each message first, so dialog keys such as Tab and
            // Enter work. Only messages it does not take are translated and dispatched. This is
            // skipped once the window is gone or has no handle.
            if (!(window && window->handle() && window->preTranslate(message))) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        // Waits at most 10 ms, or less if input arrives, so the loop does not spin.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

void asOperator(win32::TfrmCarrelo* window, const std::function<void()>& act, std::chrono::milliseconds limit)
{
    std::atomic<bool> done{false};
    std::thread operatorThread([&] {
        act();
        done = true;
    });
    // Past the limit, pumping goes on for up to 5 minutes. Without it, join could hang while the
    // operator's SendMessage waits for this thread.
    const bool finished = pumpUntil(window, [&] { return done.load(); }, limit);
    // The operator's own waits are limited: it ends, answered or not.
    if (!finished)
        pumpUntil(window, [&] { return done.load(); }, 5min);
    operatorThread.join();
    EXPECT_TRUE(finished) << "the operator was not done in time";
}

namespace {

struct TooltipSearch {
    HWND owner;
    HWND found;
};

BOOL CALLBACK findTooltips(HWND window, LPARAM data)
{
    auto& search = *reinterpret_cast<TooltipSearch*>(data);
    // Only the first tooltip window owned by `window` is read.
    if (className(window) == "tooltips_class32" && GetWindow(window, GW_OWNER) == search.owner) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

std::vector<std::pair<HWND, std::string>> tooltips(HWND window)
{
    TooltipSearch search{window, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), findTooltips, reinterpret_cast<LPARAM>(&search));
    std::vector<std::pair<HWND, std::string>> tools;
    if (!search.found)
        return tools;
    const auto count = SendMessageW(search.found, TTM_GETTOOLCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        TTTOOLINFOW tool{};
        tool.cbSize = TTTOOLINFOW_V2_SIZE;
        tool.lpszText = text;
        if (SendMessageW(search.found, TTM_ENUMTOOLSW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tool)))
            tools.emplace_back(reinterpret_cast<HWND>(tool.uId), utf8(text));
    }
    return tools;
}

std::string environmentVariable(const char* name)
{
    const std::wstring wideName = wide(name);
    const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (size == 0)
        return {};
    std::wstring value(size, L'\0');
    // The first call counts the terminator and the second does not, so resize drops it: "abc"
    // gives a size of 4, then 3.
    value.resize(GetEnvironmentVariableW(wideName.c_str(), value.data(), size));
    return utf8(value);
}

std::filesystem::path findFirebirdClient()
{
    const std::string source = environmentVariable("CARRELO_SOURCE_DIR");
    if (source.empty())
        return {};
    const std::filesystem::path folder =
        pathFromUtf8(source) / ".." / "shared" / "firebird25" / "windows" / (sizeof(void*) == 4 ? "x86" : "x64");
    std::error_code error;
    if (!std::filesystem::is_regular_file(folder / "fbclient.dll", error))
        return {};
    // The programs take the client from beside them (or from an installed
    // Firebird), never from the search path: it goes beside the tests, as a
    // user puts it beside carrelo.exe.
    const std::filesystem::path beside = programFolder() / "fbclient.dll";
    // update_existing copies only when the source is newer. Errors go into `error`, and the check
    // that follows decides.
    std::filesystem::copy_file(folder / "fbclient.dll", beside, std::filesystem::copy_options::update_existing,
                               error);
    if (!std::filesystem::is_regular_file(beside, error))
        return {};
    return beside;
}

}  // namespace carrelo::test
