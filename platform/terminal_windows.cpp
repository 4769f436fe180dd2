#include "platform/terminal.h"

#include <io.h>
#include <stdio.h>
#include <windows.h>

#include <atomic>

namespace carrelo {

bool isTerminal(StandardStream stream) {
    return _isatty(stream == StandardStream::Output ? _fileno(stdout) : _fileno(stderr)) != 0;
}

// A write to a closed pipe already fails as a write error here.
void failWritesToClosedPipes() {}

namespace {

std::atomic<bool> interrupted{false};

// Runs on a thread of its own that the system starts for each console event.
BOOL WINAPI onConsoleControl(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            // The first stops the run at its next row; the next one is left
            // to the default handler, which ends the program.
            return interrupted.exchange(true) ? FALSE : TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            // The system ends the program as soon as this returns, or after
            // a few seconds at most: waiting here lets the run stop at its
            // row boundary and commit; the program's exit ends this thread.
            interrupted = true;
            Sleep(INFINITE);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

void catchInterrupt() { SetConsoleCtrlHandler(onConsoleControl, TRUE); }

bool interruptRequested() { return interrupted; }

}  // namespace carrelo
