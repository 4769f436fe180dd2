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

// The message boxes the operator answers. Each returns when the box is closed.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // A failed row: the caption and text, no icon, one OK.
    virtual void rowError(const QString& text, const QString& caption) = 0;
    // "Erro ao Abrir": a browse ended on a name that is not an existing file.
    virtual void openError() = 0;
    // The general error box; true for OK (go on), false for Cancel (end).
    virtual bool generalError(const QString& message) = 0;
    // A question with Yes and No, No the default and Escape; true for Yes.
    virtual bool question(const QString& text, const QString& caption) = 0;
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
