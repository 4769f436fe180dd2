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

extern "C" void onInterrupt(int signal) {
    interrupted = 1;
    // The next request ends the program. Set here rather than by the flags:
    // the client library puts a handler of its own in front of ours, which
    // calls ours.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signal, &byDefault, nullptr);
}

}  // namespace

void catchInterrupt() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // Restarted calls: a signal must not cut the client library's reads and
    // writes short.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool interruptRequested() { return interrupted != 0; }
#endif

}  // namespace carrelo
