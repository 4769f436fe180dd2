/*
 * Builds the window's message boxes as plain data, filling OperatorBox fields in their declared
 * order: kind, caption, text, message, icon, buttons, default button and escape button.
 */
#include "app/logic/operator_box.h"

namespace carrelo {

std::string generalErrorText(const std::string& message)
{
    // "Disk full" becomes "Disk full."; an empty message becomes "." before the instructions.
    std::string text = message;
    if (text.empty() || text.back() != '.')
        text += '.';
    return text + "\n\nPress OK to ignore and risk data corruption.\nPress Cancel to kill the program.";
}

OperatorBox rowErrorBox(const std::string& text, const std::string& caption)
{
    // OK is the only button, the default and the escape answer.
    return {BoxKind::RowError, caption, text, text, BoxIcon::None, {BoxButton::Ok}, BoxButton::Ok, BoxButton::Ok};
}

OperatorBox openErrorBox()
{
    const std::string text = "O arquivo especificado não existe.";
    return {BoxKind::OpenError, "Erro ao Abrir", text, text, BoxIcon::Error, {BoxButton::Ok}, BoxButton::Ok,
            BoxButton::Ok};
}

// text carries the added instructions, while message keeps the caller's words unchanged.
OperatorBox generalErrorBox(const std::string& message)
{
    // Closing the box without choosing must not kill the program.
    return {BoxKind::GeneralError, kApplicationTitle,        generalErrorText(message),
            message,               BoxIcon::Error,           {BoxButton::Ok, BoxButton::Cancel},
            BoxButton::Ok,         BoxButton::Ok};
}

OperatorBox questionBox(const std::string& text, const std::string& caption)
{
    // Enter or Escape without a choice must not duplicate anything.
    return {BoxKind::Question, caption,       text,         text, BoxIcon::Question, {BoxButton::Yes, BoxButton::No},
            BoxButton::No,     BoxButton::No};
}

}  // namespace carrelo
