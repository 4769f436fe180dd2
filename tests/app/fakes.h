#pragma once
// The operator at the Qt window: the window's own boxes and open-file dialog
// are answered from inside their loops as they open, and what they showed is
// recorded; the system around the window is the logic's environment, which
// records what the window asked of it (tests/app_logic/fake_shell.h).
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QTimer>

#include "app/qt/main_window.h"
#include "tests/app_logic/fake_shell.h"

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace carrelo::test {

struct ShownBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;  // what Enter presses
    QMessageBox::StandardButton escapeButton = QMessageBox::NoButton;   // what Escape presses
    bool modal = false;  // to the whole application
    Qt::TextFormat textFormat = Qt::AutoText;
    bool busyPointer = false;  // whether the busy pointer was up while it showed
};

class Operator {
public:
    // The general error box is answered OK or Cancel, the question Yes or
    // No, every other box OK.
    bool generalAnswer = true;
    bool questionAnswer = true;
    // Runs while the box is open, before it is answered.
    std::function<void(const ShownBox&)> onShow;
    // When set, boxes are answered by this key instead of a click.
    std::optional<Qt::Key> answerKey;
    std::vector<ShownBox> shown;

    // Each open-file dialog takes the front answer: the name confirmed, or
    // nothing for Cancel. The name filters it offered are kept (joined by ";;").
    std::deque<std::optional<QString>> files;
    std::vector<QString> filters;
    // Runs on the open dialog in place of the front answer, when set.
    std::function<void(QFileDialog&)> onDialog;

    // What the window asked of the system.
    Recorded recorded;

    Operator()
    {
        QObject::connect(&watch_, &QTimer::timeout, [this] { answerWhatIsOpen(); });
        watch_.start(5);
    }
    Operator(const Operator&) = delete;
    Operator& operator=(const Operator&) = delete;

    // The window's environment, recorded in `recorded`.
    WindowEnvironment environment(std::filesystem::path folder = "/srv/Migra/")
    {
        return recordingEnvironment(recorded, std::move(folder));
    }

private:
    void answerWhatIsOpen()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible())
            return;
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            filters.push_back(dialog->nameFilters().join(QStringLiteral(";;")));
            if (onDialog) {
                onDialog(*dialog);
                return;
            }
            if (files.empty()) {
                ADD_FAILURE() << "an open-file dialog nobody expected";
                dialog->reject();
                return;
            }
            const std::optional<QString> answer = files.front();
            files.pop_front();
            if (!answer) {
                dialog->reject();
                return;
            }
            // Typed into the name field: selectFile leaves a field that has
            // the focus as it was, as it has when the dialog opens again.
            dialog->setDirectory(QFileInfo(*answer).absolutePath());
            auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (nameField == nullptr) {
                ADD_FAILURE() << "the open-file dialog has no name field";
                dialog->reject();
                return;
            }
            nameField->setText(QFileInfo(*answer).fileName());
            static_cast<QDialog*>(dialog)->accept();  // as the Open button does
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            shown.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                             box->standardButton(box->defaultButton()), box->standardButton(box->escapeButton()),
                             box->windowModality() == Qt::ApplicationModal, box->textFormat(),
                             QApplication::overrideCursor() != nullptr});
            if (onShow)
                onShow(shown.back());
            if (answerKey) {
                QKeyEvent press(QEvent::KeyPress, *answerKey, Qt::NoModifier);
                QApplication::sendEvent(box->focusWidget() ? box->focusWidget() : box, &press);
                return;
            }
            const QMessageBox::StandardButtons buttons = box->standardButtons();
            QMessageBox::StandardButton answer = QMessageBox::Ok;
            if (buttons.testFlag(QMessageBox::Yes))
                answer = questionAnswer ? QMessageBox::Yes : QMessageBox::No;
            else if (buttons.testFlag(QMessageBox::Cancel))
                answer = generalAnswer ? QMessageBox::Ok : QMessageBox::Cancel;
            box->button(answer)->click();
        }
    }

    QTimer watch_;
};

template <class T>
T* control(const QWidget& window, const char* name)
{
    return window.findChild<T*>(QString::fromLatin1(name));
}

}  // namespace carrelo::test
