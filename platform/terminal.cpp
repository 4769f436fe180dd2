#include "platform/terminal.h"

#include <csignal>

#ifdef _WIN32
#include <io.h>
#include <stdio.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace carrelo {

bool isTerminal(StandardStream stream) {
#ifdef _WIN32
    return _isatty(stream == StandardStream::Output ? _fileno(stdout) : _fileno(stderr)) != 0;
#else
    return isatty(stream == StandardStream::Output ? STDOUT_FILENO : STDERR_FILENO) != 0;
#endif
}

void useUtf8Console() {
#ifdef _WIN32
    SetConsoleOutputCP(CP_UTF8);
#endif
}

#ifndef _WIN32
// The console's control events on Windows: terminal_windows.cpp.

namespace {

volatile std::sig_atomic_t interrupted = 0;

extern "C" void onInterrupt(int signal) {
    interrupted = 1;
    // The next interrupt ends the program.
    std::signal(signal, SIG_DFL);
}

}  // namespace

void catchInterrupt() { std::signal(SIGINT, onInterrupt); }

bool interruptRequested() { return interrupted != 0; }
#endif

}  // namespace carrelo
