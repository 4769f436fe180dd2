#pragma once
// The window's optional command line: both file paths, for the demo and for
// support technicians; they replace the defaults that FormShow fills in. A
// single .mdb file (one dropped on the program's icon) is the Access path.
// Anything else is set aside with a note, so the window always opens.
// Passwords are never taken from the command line.
#include <optional>
#include <string>
#include <vector>

namespace carrelo {

struct WindowArguments {
    std::optional<std::string> accessPath;
    std::optional<std::string> firebirdPath;
    // One line for each argument that was not used, saying why.
    std::vector<std::string> ignored;
};

// `arguments` without the program's name, as UTF-8 texts.
WindowArguments parseWindowArguments(const std::vector<std::string>& arguments);

}  // namespace carrelo
