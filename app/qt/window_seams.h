#pragma once
// What the Qt window takes from outside: the window logic's environment, the
// dialogs and how often it repaints during a run. Each member left empty falls
// back to the real thing; tests fill in the ones they need to observe or answer.
#include <memory>
#include <optional>

#include <QString>

#include "app/logic/operator_box.h"
#include "app/logic/window_logic.h"

namespace carrelo {

// The shared open-file dialog OPD_AbreArquivo.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    // Sets the dialog's filter, opens it and waits; the full path of the file
    // the operator confirmed, or nothing after a cancel.
    virtual std::optional<QString> choose(const QString& filter) = 0;
};

// The message boxes the operator answers: the box as the window logic made
// it, shown modally; the button that closed it.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual BoxButton show(const OperatorBox& box) = 0;
};

struct WindowSeams {
    // The operating system and the run options, handed to the window logic whole.
    WindowEnvironment environment;
    std::unique_ptr<FileChooser> fileChooser;    // empty: OPD_AbreArquivo
    std::unique_ptr<MessageBoxes> messageBoxes;  // empty: Qt message boxes
    // During a table's row loop, the first row boundary after this many
    // milliseconds repaints the window (0: every row boundary).
    int repaintIntervalMs = 50;
};

}  // namespace carrelo
