#pragma once
// The console the headless runner writes to.

namespace carrelo {

enum class StandardStream { Output, Error };

// True when the stream is an interactive terminal (not a file or a pipe).
bool isTerminal(StandardStream stream);

// Makes a console show the program's UTF-8 texts as written (on Windows it
// would read them in the console's own code page). Nothing elsewhere.
void useUtf8Console();

// Makes an interrupt (Ctrl+C) set a flag instead of ending the program, so
// that a run stops at its next row boundary with everything written committed.
// A second interrupt ends the program as usual. On Windows closing the
// console window (or logging off) stops the run the same way, within the few
// seconds the system allows before it ends the program.
void catchInterrupt();
bool interruptRequested();

}  // namespace carrelo
