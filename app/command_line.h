#pragma once
// The window's optional command line: both file paths, for the demo and for
// support technicians; they replace the defaults that FormShow fills in.
// Passwords are never taken from the command line.
#include <optional>

#include <QString>
#include <QStringList>

namespace carrelo {

struct WindowOptions {
    std::optional<QString> accessPath;
    std::optional<QString> firebirdPath;
};

// Throws std::runtime_error with the parser's message on a bad command line.
WindowOptions parseWindowOptions(const QStringList& arguments);

}  // namespace carrelo
