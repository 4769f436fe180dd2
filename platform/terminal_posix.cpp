#include "platform/terminal.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <initializer_list>
#include <mutex>
#include <thread>

namespace carrelo {

bool isTerminal(StandardStream stream) {
    return isatty(stream == StandardStream::Output ? STDOUT_FILENO : STDERR_FILENO) != 0;
}

void failWritesToClosedPipes() { std::signal(SIGPIPE, SIG_IGN); }

namespace {

// Set by the thread that takes the signals, read by the run.
std::atomic<bool> interrupted{false};

}  // namespace

void catchInterrupt() {
    static std::once_flag once;
    std::call_once(once, [] {
        sigset_t requests;
        sigemptyset(&requests);
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&requests, signal);
        // Blocked in every thread (the client library's threads start later
        // and inherit the mask) and taken by a thread of ours: the handlers
        // that the client library installs, which shut its connections down,
        // never run.
        pthread_sigmask(SIG_BLOCK, &requests, nullptr);
        std::thread([requests] {
            for (;;) {
                int signal = 0;
                if (sigwait(&requests, &signal) != 0) continue;
                if (interrupted) {
                    // The second request ends the program as the signal does.
                    struct sigaction byDefault {};
                    byDefault.sa_handler = SIG_DFL;
                    sigemptyset(&byDefault.sa_mask);
                    sigaction(signal, &byDefault, nullptr);
                    sigset_t one;
                    sigemptyset(&one);
                    sigaddset(&one, signal);
                    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
                    raise(signal);
                }
                interrupted = true;
            }
        }).detach();
    });
}

bool interruptRequested() { return interrupted; }

}  // namespace carrelo
