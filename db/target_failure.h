#pragma once
// What an error of the target database means for a run: a failure of the row
// in hand, or a failure of the database or of the connection as a whole,
// after which every further row would fail the same way.
#include <exception>
#include <span>

namespace carrelo {

enum class TargetFailure {
    Row,         // this row only: a constraint, a conversion, a truncation, an overflow...
    Database,    // no write can succeed now: read-only, I/O error, disk full, a lock that will not clear
    Connection,  // the attachment is gone: server stopped, network error, database shut down
};

// By the Firebird status codes of the error (any of them may tell); an error
// that is not the target's is a row's.
TargetFailure targetFailureOf(std::span<const long> codes);
TargetFailure targetFailureOf(const std::exception& error);
// A table reservation refused because another transaction holds it.
bool reservedElsewhere(const std::exception& error);
// An attachment refused because another engine (an embedded run, or the
// server while an embedded run holds the file) has the database open.
bool openedByAnotherEngine(const std::exception& error);
// An attachment that never reached the server: refused, no route, no answer.
bool serverUnreachable(const std::exception& error);

}  // namespace carrelo
