#pragma once
// The console the headless runner writes to.

namespace carrelo {

enum class StandardStream { Output, Error };

// True when the stream is an interactive terminal (not a file or a pipe).
bool isTerminal(StandardStream stream);

// Makes an interrupt (Ctrl+C) set a flag instead of ending the program, so
// that a run stops at its next row boundary with everything written committed.
// A second interrupt ends the program as usual.
void catchInterrupt();
bool interruptRequested();

}  // namespace carrelo
