/*
 * Builds the window's message boxes and shows them through QtMessageBoxes. Each make function
 * returns an owned, application-modal box that has not been shown, so a caller can inspect it or
 * exec it. The QtMessageBoxes methods make a box, exec it and let it be destroyed at once,
 * reducing the operator's answer to a bool where there is a choice.
 */
#include "app/message_boxes.h"

namespace carrelo {

QString generalErrorText(const QString& message)
{
    QString text = message;
    // For example, "Disk full" becomes "Disk full." and "Disk full." stays as it is. An empty
    // message becomes a lone "." followed by the blank line and the instructions.
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    text += QStringLiteral("\n\nPress OK to ignore and risk data corruption.\n"
                           "Press Cancel to kill the program.");
    return text;
}

std::unique_ptr<QMessageBox> makeRowErrorBox(const QString& text, const QString& caption,
                                             QWidget* parent)
{
    // The row error box has no icon and only an Ok button, so there is no answer to report.
    auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, caption, text,
                                             QMessageBox::Ok, parent);
    box->setWindowModality(Qt::ApplicationModal);
    return box;
}

std::unique_ptr<QMessageBox> makeOpenErrorBox(QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, QStringLiteral("Erro ao Abrir"),
                                             QStringLiteral("O arquivo especificado não existe."),
                                             QMessageBox::Ok, parent);
    box->setWindowModality(Qt::ApplicationModal);
    return box;
}

std::unique_ptr<QMessageBox> makeGeneralErrorBox(const QString& message, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical,
                                             QString::fromLatin1(kApplicationTitle),
                                             generalErrorText(message),
                                             QMessageBox::Ok | QMessageBox::Cancel, parent);
    box->setWindowModality(Qt::ApplicationModal);
    box->setDefaultButton(QMessageBox::Ok);
    // Closing the box without choosing must not kill the program.
    box->setEscapeButton(QMessageBox::Ok);
    return box;
}

std::unique_ptr<QMessageBox> makeQuestionBox(const QString& text, const QString& caption,
                                             QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, caption, text,
                                             QMessageBox::Yes | QMessageBox::No, parent);
    box->setWindowModality(Qt::ApplicationModal);
    // Enter or Escape without a choice must not duplicate anything.
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    return box;
}

void QtMessageBoxes::rowError(const QString& text, const QString& caption)
{
    // exec blocks until the box is closed; the unique_ptr temporary destroys the box at the end of
    // the statement.
    makeRowErrorBox(text, caption, parent_)->exec();
}

void QtMessageBoxes::openError()
{
    makeOpenErrorBox(parent_)->exec();
}

bool QtMessageBoxes::generalError(const QString& message)
{
    // Ok, Escape and the close button all give true (ignore and continue). Only an explicit Cancel
    // gives false.
    return makeGeneralErrorBox(message, parent_)->exec() != QMessageBox::Cancel;
}

}  // namespace carrelo

namespace carrelo {

bool QtMessageBoxes::question(const QString& text, const QString& caption)
{
    // Only an explicit Yes gives true; Enter, Escape and the close button all give No.
    return makeQuestionBox(text, caption, parent_)->exec() == QMessageBox::Yes;
}

}  // namespace carrelo
