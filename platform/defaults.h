#pragma once
// The defaults that differ between operating systems: which shared libraries
// to try for the two database client layers, and where the target database
// lives on a workshop's machine.
#include <string>
#include <vector>

namespace carrelo {

// Firebird client library names in the order they are tried: the embedded
// flavour first.
std::vector<std::string> firebirdClientLibraryNames();
// ODBC driver manager library names in the order they are tried.
std::vector<std::string> odbcDriverManagerNames();
// The target database the window proposes; on systems without drive letters
// the same folders under /opt.
std::string defaultTargetPath();

}  // namespace carrelo
