#pragma once
// The console the headless runner writes to, and the requests to stop that
// reach a program from outside.

namespace carrelo {

enum class StandardStream { Output, Error };

// True when the stream is an interactive terminal (not a file or a pipe).
bool isTerminal(StandardStream stream);

// Makes a request to stop set a flag instead of ending the program, so that a
// run stops at its next row boundary with everything written committed: an
// interrupt (Ctrl+C), a termination request (SIGTERM) or a hang-up (SIGHUP).
// A second request ends the program as usual. On Windows
// Ctrl+C and Ctrl+Break, and closing the console window (or logging off),
// stop the run the same way, within the few seconds the system allows before
// it ends the program. Called before the Firebird client library is loaded
// and starts its threads: its own handlers would shut its connections down
// before the run could commit.
void catchInterrupt();
bool interruptRequested();

// A write to a closed pipe (`carrelo-cli ... | head`) fails as a write error
// instead of ending the program unheard, so the runner can stop the run as
// a stop request does and say so on standard error. Windows already does.
void failWritesToClosedPipes();

}  // namespace carrelo
