#pragma once
// Where the target database is, seen from this program: whether the server
// named by a host (as --host takes it, the port included) is this machine,
// and the database path as that server must be given it. The runner, the
// window and the creation tool all ask here, so that "this machine" means
// the same to each of them.
#include <string>
#include <string_view>

namespace carrelo {

// True for the embedded engine (no host) and for a server on this machine:
// "localhost", an address of 127.0.0.0/8, "::1" (bracketed or not), each with
// or without a port or service after a slash ("localhost/3066",
// "[::1]/3066"); names are compared without regard to case.
bool serverOnThisMachine(std::string_view host);

// The path to send for `database`: a server resolves a relative path in its
// own folder, not in the operator's, so on this machine a relative path is
// made absolute from the current folder. A bare name with neither folder nor
// extension is left as it is (the server may know it as an alias), and so is
// every path sent to another machine, which only that machine can read.
// Throws std::runtime_error when the current folder cannot be read.
std::string databasePathToSend(std::string_view host, const std::string& database);

}  // namespace carrelo
