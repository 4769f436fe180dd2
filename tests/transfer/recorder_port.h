#pragma once
// An operator port for tests: records every status line, box and error in the
// order the engine produced them, answers each box with OK, and can act in
// the middle of a run (a press, a close, a stop) when asked to.
#include <functional>
#include <ostream>
#include <stdexcept>
#include <utility>
#include <string>
#include <vector>

#include "transfer/operator_port.h"

namespace carrelo::test {

struct RowBox {
    std::string text, caption;
    friend bool operator==(const RowBox&, const RowBox&) = default;
    friend void PrintTo(const RowBox& box, std::ostream* out) { *out << box.caption << " | " << box.text; }
};

class RecorderPort : public OperatorPort {
public:
    std::vector<std::string> status;
    std::vector<RowBox> boxes;
    std::vector<std::string> generalErrors;
    std::vector<RowBox> questions;
    // The answer to every question: Yes, as an operator who means to append.
    bool answerYes = true;
    // Every event in order: "status: ...", "box: caption | text", "question: caption",
    // "error: ...", "pending".
    std::vector<std::string> events;
    int pendingCalls = 0;
    int rowsDone = 0;
    int maximum = -1, position = -1;
    std::vector<std::pair<int, int>> progress;  // every (maximum, position) reported
    // The run report, told at a run's end (kept out of `events`).
    std::vector<std::string> reportsWritten;
    std::vector<std::string> reportProblems;  // "path: reason"
    // Tables whose rows went one by one because no block prepared ("table: reason").
    std::vector<std::string> oneByOne;
    // What the target runs on, as told when it attached.
    std::string server;
    std::string clientLibrary;

    // Run inside processPendingMessages (an operator acting during the run).
    std::function<void()> onPendingMessages;
    // Run when a box is shown, before it is closed with OK.
    std::function<void(const RowBox&)> onBox;
    // Run as each row ends, with the number of rows done so far.
    std::function<void(int)> onRowDone;
    // Stop after this many rows (0: never).
    int stopAfterRows = 0;
    // A shell that fails when this many rows are done (0: never): an error
    // outside every guard.
    int failAtRow = 0;

    void AdicionaStatus(const std::string& line) override {
        status.push_back(line);
        events.push_back("status: " + line);
    }
    void progressChanged(int max, int pos) override {
        maximum = max;
        position = pos;
        progress.emplace_back(max, pos);
    }
    void showRowError(const std::string& text, const std::string& caption) override {
        boxes.push_back({text, caption});
        events.push_back("box: " + caption + " | " + text);
        if (onBox) onBox(boxes.back());
    }
    bool askYesNo(const std::string& text, const std::string& caption) override {
        questions.push_back({text, caption});
        events.push_back("question: " + caption);
        return answerYes;
    }
    // Asked in the records-held question's place: the same answer.
    bool askToContinue(const std::string& text, const std::string& caption) override {
        return askYesNo(text, caption);
    }
    void processPendingMessages() override {
        ++pendingCalls;
        events.push_back("pending");
        if (onPendingMessages) onPendingMessages();
    }
    void showGeneralError(const std::string& message) override {
        generalErrors.push_back(message);
        events.push_back("error: " + message);
    }
    void reportWritten(const std::string& path) override { reportsWritten.push_back(path); }
    void reportFailed(const std::string& path, const std::string& reason) override {
        reportProblems.push_back(path + ": " + reason);
    }
    void rowsGoOneByOne(const std::string& table, const std::string& reason) override {
        oneByOne.push_back(table + ": " + reason);
    }
    void targetAttached(const std::string& description, const std::string&, const std::string& library) override {
        server = description;
        clientLibrary = library;
    }
    bool stopRequested() override { return stopAfterRows > 0 && rowsDone >= stopAfterRows; }
    void rowDone() override {
        if (++rowsDone == failAtRow) throw std::runtime_error("The shell failed");
        if (onRowDone) onRowDone(rowsDone);
    }

    void clear() {
        status.clear();
        boxes.clear();
        generalErrors.clear();
        questions.clear();
        events.clear();
        pendingCalls = 0;
        rowsDone = 0;
        progress.clear();
        oneByOne.clear();
    }
};

}  // namespace carrelo::test
