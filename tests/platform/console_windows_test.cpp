// Ctrl+C in a console on Windows: the first one only sets the flag that stops
// the run at its next row; the program goes on. Needs a console (Wine gives
// one when it runs on a terminal).
#include "platform/terminal.h"
#include "tests/support/environment_skip.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <thread>

using namespace carrelo;

TEST(ConsoleWindows, FirstCtrlCSetsTheFlagAndTheProgramGoesOn) {
    DWORD processes[4];
    if (GetConsoleProcessList(processes, 4) == 0)
        CARRELO_SKIP_WITHOUT(OnTheMachine) << "no console attached";
    catchInterrupt();
    ASSERT_FALSE(interruptRequested());
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    for (int i = 0; i < 100 && !interruptRequested(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(interruptRequested());
}
