#pragma once
// The message boxes of the Qt window, built from what WindowLogic says of
// them apart from showing them, so that their texts, icons and buttons can be
// checked without an operator.
#include <memory>

#include <QMessageBox>
#include <QString>

#include "app/logic/operator_box.h"
#include "app/qt/window_seams.h"

namespace carrelo {

// The general error box's text: the message with a full stop added when
// missing, an empty line and the two instructions.
QString generalErrorText(const QString& message);

// Modal to the whole application, with the box's default and escape buttons.
std::unique_ptr<QMessageBox> makeMessageBox(const OperatorBox& box, QWidget* parent);
std::unique_ptr<QMessageBox> makeRowErrorBox(const QString& text, const QString& caption,
                                             QWidget* parent);
std::unique_ptr<QMessageBox> makeOpenErrorBox(QWidget* parent);
std::unique_ptr<QMessageBox> makeGeneralErrorBox(const QString& message, QWidget* parent);
std::unique_ptr<QMessageBox> makeQuestionBox(const QString& text, const QString& caption,
                                             QWidget* parent);

// Shows the boxes above modally and waits for the operator.
class QtMessageBoxes final : public MessageBoxes {
public:
    explicit QtMessageBoxes(QWidget* parent) : parent_(parent) {}
    BoxButton show(const OperatorBox& box) override;

private:
    QWidget* parent_;
};

}  // namespace carrelo
