#pragma once
// The window's optional command line: both file paths, for the demo and for
// support technicians; they replace the defaults that FormShow fills in. A
// single .mdb file (one dropped on the program's icon) is the Access path.
// Anything else is set aside with a note, so the window always opens.
// Passwords are never taken from the command line.
#include <optional>

#include <QString>
#include <QStringList>

namespace carrelo {

struct WindowOptions {
    std::optional<QString> accessPath;
    std::optional<QString> firebirdPath;
    // One line for each argument that was not used, saying why.
    QStringList ignored;
};

// `arguments` starts with the program's name, as QApplication::arguments().
WindowOptions parseWindowOptions(const QStringList& arguments);

}  // namespace carrelo
