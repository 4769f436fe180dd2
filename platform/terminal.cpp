#include "platform/terminal.h"

#include <csignal>
#include <initializer_list>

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

extern "C" void onInterrupt(int) { interrupted = 1; }

}  // namespace

void catchInterrupt() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // Restarted calls: a signal must not cut the client library's reads and
    // writes short. Reset to the default after the first: the next request
    // ends the program.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool interruptRequested() { return interrupted != 0; }
#endif

}  // namespace carrelo
