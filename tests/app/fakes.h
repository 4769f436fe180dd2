#pragma once
// Stand-ins for the operator: a file dialog and message boxes with preset
// answers that record what they were shown.
#include <deque>
#include <functional>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QString>

#include "app/qt/main_window.h"
#include "app/qt/window_seams.h"

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace carrelo::test {

class FakeChooser final : public FileChooser {
public:
    std::deque<std::optional<QString>> answers;  // nullopt: the operator cancels
    std::vector<QString> filters;

    std::optional<QString> choose(const QString& filter) override
    {
        filters.push_back(filter);
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

struct ShownBox {
    QString kind;  // "row", "open", "general" or "question"
    QString text;
    QString caption;
    bool busyPointer = false;  // whether the busy pointer was up while it showed
};

class FakeBoxes final : public MessageBoxes {
public:
    std::vector<ShownBox> shown;
    bool generalAnswer = true;                 // OK
    bool questionAnswer = true;                // Yes
    std::function<void(const ShownBox&)> onShow;  // runs while the box is "open"

    BoxButton show(const OperatorBox& box) override
    {
        const QString text = QString::fromStdString(box.text);
        const QString caption = QString::fromStdString(box.caption);
        switch (box.kind) {
        case BoxKind::RowError:
            record({QStringLiteral("row"), text, caption});
            return BoxButton::Ok;
        case BoxKind::OpenError:
            record({QStringLiteral("open"), {}, {}});
            return BoxButton::Ok;
        case BoxKind::GeneralError:
            record({QStringLiteral("general"), QString::fromStdString(box.message), {}});
            return generalAnswer ? BoxButton::Ok : BoxButton::Cancel;
        case BoxKind::Question:
            record({QStringLiteral("question"), text, caption});
            return questionAnswer ? BoxButton::Yes : BoxButton::No;
        }
        return box.escapeButton;
    }

private:
    void record(ShownBox box)
    {
        box.busyPointer = QApplication::overrideCursor() != nullptr;
        shown.push_back(box);
        if (onShow)
            onShow(shown.back());
    }
};

// The seams a test keeps hold of after handing them to the window.
struct Operator {
    FakeChooser* chooser = nullptr;
    FakeBoxes* boxes = nullptr;
    std::vector<std::string> launched;
    int endProgramCalls = 0;
};

inline WindowSeams fakeSeams(Operator& op, std::filesystem::path folder = "/srv/Migra/")
{
    WindowSeams seams;
    auto chooser = std::make_unique<FakeChooser>();
    auto boxes = std::make_unique<FakeBoxes>();
    op.chooser = chooser.get();
    op.boxes = boxes.get();
    seams.fileChooser = std::move(chooser);
    seams.messageBoxes = std::move(boxes);
    seams.environment.launchProgram = [&op](const std::string& name) {
        op.launched.push_back(name);
        return true;
    };
    seams.environment.programFolder = [folder] { return folder; };
    seams.environment.endProgram = [&op] { ++op.endProgramCalls; };
    return seams;
}

template <class T>
T* control(const QWidget& window, const char* name)
{
    return window.findChild<T*>(QString::fromLatin1(name));
}

}  // namespace carrelo::test
