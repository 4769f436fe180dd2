/*
 * Turns the OperatorBox descriptions made by the window logic into Qt message boxes. The four make
 * functions take their description from rowErrorBox, openErrorBox, generalErrorBox or questionBox
 * and pass it to makeMessageBox, which maps its buttons and icon onto Qt's. QtMessageBoxes::show
 * execs such a box and maps Qt's answer back to a BoxButton.
 */
#include "app/qt/message_boxes.h"

namespace carrelo {

namespace {

QMessageBox::StandardButton standardButton(BoxButton button)
{
    switch (button) {
    case BoxButton::Ok: return QMessageBox::Ok;
    case BoxButton::Cancel: return QMessageBox::Cancel;
    case BoxButton::Yes: return QMessageBox::Yes;
    case BoxButton::No: return QMessageBox::No;
    }
    // Reached only for a value outside the enumerators, which falls back to Ok.
    return QMessageBox::Ok;
}

QMessageBox::Icon icon(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::None: return QMessageBox::NoIcon;
    case BoxIcon::Error: return QMessageBox::Critical;
    case BoxIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QString fromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

QString generalErrorText(const QString& message)
{
    // The text is built by the logic's std::string version, with UTF-8 conversion in both
    // directions.
    return fromUtf8(carrelo::generalErrorText(message.toStdString()));
}

std::unique_ptr<QMessageBox> makeMessageBox(const OperatorBox& box, QWidget* parent)
{
    // Starts empty, and each listed button is ORed in, so a button listed twice adds nothing.
    QMessageBox::StandardButtons buttons;
    for (BoxButton button : box.buttons)
        buttons |= standardButton(button);
    auto shown = std::make_unique<QMessageBox>(icon(box.icon), fromUtf8(box.caption), fromUtf8(box.text),
                                               buttons, parent);
    shown->setWindowModality(Qt::ApplicationModal);
    shown->setDefaultButton(standardButton(box.defaultButton));
    shown->setEscapeButton(standardButton(box.escapeButton));
    return shown;
}

std::unique_ptr<QMessageBox> makeRowErrorBox(const QString& text, const QString& caption,
                                             QWidget* parent)
{
    return makeMessageBox(rowErrorBox(text.toStdString(), caption.toStdString()), parent);
}

std::unique_ptr<QMessageBox> makeOpenErrorBox(QWidget* parent)
{
    return makeMessageBox(openErrorBox(), parent);
}

std::unique_ptr<QMessageBox> makeGeneralErrorBox(const QString& message, QWidget* parent)
{
    return makeMessageBox(generalErrorBox(message.toStdString()), parent);
}

std::unique_ptr<QMessageBox> makeQuestionBox(const QString& text, const QString& caption,
                                             QWidget* parent)
{
    return makeMessageBox(questionBox(text.toStdString(), caption.toStdString()), parent);
}

BoxButton QtMessageBoxes::show(const OperatorBox& box)
{
    const int answer = makeMessageBox(box, parent_)->exec();
    // exec returns the clicked StandardButton's value, and the first listed BoxButton that maps to
    // it is returned.
    for (BoxButton button : box.buttons) {
        if (answer == standardButton(button))
            return button;
    }
    // Closed without one of its buttons: what Escape answers.
    return box.escapeButton;
}

}  // namespace carrelo
