#pragma once
// The window's optional command line as the Qt program reads it; the rules
// are parseWindowArguments' (app/logic/window_arguments.h).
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
