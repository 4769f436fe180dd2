#pragma once
// What the Qt window takes from outside: the operating system, the dialogs and
// the run options. Each member left empty falls back to the real thing; tests
// fill in the ones they need to observe or answer.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QString>

#include "app/logic/operator_box.h"
#include "transfer/migration.h"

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
    std::function<bool(const std::string&)> launchProgram;  // empty: platform launcher
    std::function<std::filesystem::path()> programFolder;   // empty: the running program's
    std::unique_ptr<FileChooser> fileChooser;                // empty: OPD_AbreArquivo
    std::unique_ptr<MessageBoxes> messageBoxes;              // empty: Qt message boxes
    std::function<void()> endProgram;                        // empty: exit at once
    // Whether the system asked the program to stop (SIGTERM, SIGHUP, Ctrl+C,
    // the console's close or log-off); empty: the platform's flag.
    std::function<bool()> interruptRequested;
    std::string host = "localhost";                          // empty: embedded engine
    // During a table's row loop, the first row boundary after this many
    // milliseconds repaints the window (0: every row boundary).
    int repaintIntervalMs = 50;
    MigrationOptions migrationOptions;
};

}  // namespace carrelo
