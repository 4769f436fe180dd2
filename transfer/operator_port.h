#pragma once
// What the engine needs of the person in front of it. The window and the
// headless runner implement this; tests implement it with a recorder.
#include <string>

namespace carrelo {

class OperatorPort {
public:
    virtual ~OperatorPort() = default;

    // Appends one line to the status log.
    virtual void AdicionaStatus(const std::string& line) = 0;
    // Bar changed: its maximum and its (already clamped) position.
    virtual void progressChanged(int maximum, int position) = 0;
    // A failed row: a box with the caption and the text and one OK button;
    // returns when the operator has closed it.
    virtual void showRowError(const std::string& text, const std::string& caption) = 0;
    // Lets the shell handle what is waiting (repaints, clicks, a close request).
    virtual void processPendingMessages() = 0;
    // An error that no guard caught ended the run (or a connect failed).
    virtual void showGeneralError(const std::string& message) = 0;
    // An error ended a run: `message` in the program's own words, as
    // showGeneralError takes it, and `operatorText` the same told in
    // Portuguese, as the report tells it (the component's own message quoted
    // in it). A shell that speaks to the workshop shows the latter.
    virtual void runEndedByError(const std::string& message, const std::string& /*operatorText*/) {
        showGeneralError(message);
    }
    // A question with Yes and No, No being the default and the answer of
    // Escape: true for Yes. A shell that cannot ask answers No.
    virtual bool askYesNo(const std::string& /*text*/, const std::string& /*caption*/) { return false; }
    // The target holds a run of this very source that did not finish: Yes
    // continues it where it stopped (as --resume does), No writes nothing.
    // Asked instead of the records-held question, the same way (Yes and No,
    // No the default). A shell that cannot ask answers No.
    virtual bool askToContinue(const std::string& /*text*/, const std::string& /*caption*/) { return false; }
    // Checked at row boundaries, after the row's commit: true stops the run.
    virtual bool stopRequested() { return false; }
    // Called as each row ends, so a shell can repaint now and then without
    // handling input; the engine never waits here.
    virtual void rowDone() {}
    // A table transfer begins (the source table's name), before its start line.
    virtual void tableStarted(const std::string& /*sourceTable*/) {}
    // The target attached: what it runs on ("LI-V2.5.9.27156 Firebird 2.5,
    // ODS 11.2"), where ("localhost", empty for the embedded engine) and
    // through which client library file.
    virtual void targetAttached(const std::string& /*server*/, const std::string& /*host*/,
                                const std::string& /*clientLibrary*/) {}
    // The target does not prepare the block that carries many rows of this
    // source table at once (`reason`: its message): the table's rows go one
    // by one instead, to the same outcome, only slower. Said once per table;
    // every shell must say it, so that a run is never slower in silence.
    virtual void rowsGoOneByOne(const std::string& sourceTable, const std::string& reason) = 0;
    // The run's report is complete: its page's path. Called once, at the very
    // end of a run, after every other call of the run.
    virtual void reportWritten(const std::string& /*htmlPath*/) {}
    // The run's report could not be written at `path`, for `reason`; the run
    // went on without it. Called instead of reportWritten.
    virtual void reportFailed(const std::string& /*path*/, const std::string& /*reason*/) {}
};

}  // namespace carrelo
