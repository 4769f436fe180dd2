#pragma once
// The Win32 window in a test: made on the test's thread and shown on the
// display of on_display.sh, with the system's parts in the window's
// environment recorded; the test thread pumps its messages while an operator
// thread reads and answers what it shows.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/win32/main_window.h"
#include "ui_operator.h"

namespace carrelo::test {

// What the window took from the system.
struct Recorded {
    std::vector<std::string> launched;
    std::atomic<int> endProgramCalls{0};
    std::atomic<bool> interrupt{false};
};

WindowEnvironment recordingEnvironment(Recorded& recorded);

// Pumps this thread's messages (the dialog keys included) until `done`.
bool pumpUntil(win32::TfrmCarrelo* window, const std::function<bool()>& done,
               std::chrono::milliseconds limit = 30s);

// Runs `act` as the operator on a thread of its own while this thread pumps
// the window's messages; returns when the operator is done.
void asOperator(win32::TfrmCarrelo* window, const std::function<void()>& act,
                std::chrono::milliseconds limit = 60s);

// The tooltip texts of the window's tools, by tool.
std::vector<std::pair<HWND, std::string>> tooltips(HWND window);

// The Firebird 2.5 client of ../shared/firebird25/windows (x86 or x64 as this
// build), copied beside the tests, where the programs look for it; empty when
// it is not there.
std::filesystem::path findFirebirdClient();

// Environment variables as UTF-8, empty when unset.
std::string environmentVariable(const char* name);

}  // namespace carrelo::test
