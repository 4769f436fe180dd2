#pragma once
// A window without a toolkit for the window logic: it records what it was
// asked to draw and show, and answers boxes and the file dialog from a script;
// and the logic's environment with the system replaced, which the windows'
// own tests use as well.
// A box "stays open" the way a real one does: while it waits, the window's
// timer keeps running (onWait), and only an answer or closeOpenDialogs ends
// the wait.
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/window_logic.h"

namespace carrelo::test {

// What a window asked of the system through the logic's environment.
struct Recorded {
    std::vector<std::string> launched;
    int endProgramCalls = 0;
    bool interrupt = false;  // the system's request to stop, as the test sets it
};

// The logic's environment with the system replaced: programs launched and the
// program's end are recorded, the request to stop is `recorded.interrupt`,
// and the program's folder is `folder`.
inline WindowEnvironment recordingEnvironment(Recorded& recorded, std::filesystem::path folder)
{
    WindowEnvironment environment;
    environment.launchProgram = [&recorded](const std::string& name) {
        recorded.launched.push_back(name);
        return true;
    };
    environment.programFolder = [folder] { return folder; };
    environment.interruptRequested = [&recorded] { return recorded.interrupt; };
    environment.endProgram = [&recorded] { ++recorded.endProgramCalls; };
    return environment;
}

class FakeShell final : public WindowShell {
public:
    std::map<Edit, std::string> edits;
    std::vector<std::string> lines;
    std::vector<std::pair<int, int>> progress;
    std::vector<OperatorBox> shown;
    // Each box shown takes the front answer; none left: the box waits.
    std::deque<BoxButton> answers;
    std::deque<std::optional<std::string>> files;  // nullopt: the operator cancels
    std::vector<std::string> filters;
    std::vector<RunInputs> runsStarted;
    int closeOpenDialogsCalls = 0;
    int closeWindowCalls = 0;
    int clearCalls = 0;
    int rowDoneCalls = 0;
    // While a box waits for an answer: the window's timer ticking.
    std::function<void()> onWait;
    // How many ticks a waiting box lasts before the test gives up on it.
    int patience = 50;
    bool gaveUp = false;

    std::string text(Edit edit) override { return edits[edit]; }
    void setText(Edit edit, const std::string& text) override { edits[edit] = text; }
    void clearStatusLines() override
    {
        ++clearCalls;
        lines.clear();
    }
    void addStatusLine(const std::string& line) override { lines.push_back(line); }
    void showProgress(int maximum, int position) override { progress.emplace_back(maximum, position); }

    BoxButton showBox(const OperatorBox& box) override
    {
        shown.push_back(box);
        if (!answers.empty()) {
            const BoxButton answer = answers.front();
            answers.pop_front();
            return answer;
        }
        closedWith_.reset();
        for (int tick = 0; tick < patience && !closedWith_; ++tick) {
            if (onWait)
                onWait();
        }
        if (closedWith_)
            return *closedWith_;
        gaveUp = true;  // a real box would still be waiting
        return box.escapeButton;
    }

    std::optional<std::string> chooseFile(const FileFilter& filter) override
    {
        filters.push_back(std::string(filter.label) + "|" + filter.pattern);
        auto answer = files.front();
        files.pop_front();
        return answer;
    }

    void closeOpenDialogs() override
    {
        ++closeOpenDialogsCalls;
        if (!shown.empty())
            closedWith_ = shown.back().escapeButton;
    }

    // The run is left to the test, which calls WindowLogic::run when it wants
    // the run to go (or never, to keep it "in progress").
    void startRun(const RunInputs& inputs) override { runsStarted.push_back(inputs); }
    void processPendingMessages() override {}
    void rowDone() override { ++rowDoneCalls; }
    void closeWindow() override { ++closeWindowCalls; }

private:
    std::optional<BoxButton> closedWith_;
};

}  // namespace carrelo::test
