#pragma once
// The message boxes of the window, as what they say and offer, apart from
// any toolkit: each window shows them with its own box.
#include <string>
#include <vector>

namespace carrelo {

enum class BoxKind { RowError, OpenError, GeneralError, Question };
enum class BoxButton { Ok, Cancel, Yes, No };
enum class BoxIcon { None, Error, Question };

struct OperatorBox {
    BoxKind kind;
    std::string caption;
    std::string text;     // as shown
    std::string message;  // the general error's message alone; for the others, the text
    BoxIcon icon;
    std::vector<BoxButton> buttons;  // in the order shown
    BoxButton defaultButton;         // what Enter presses
    // What Escape and the box's close button answer, and what the box
    // answers when the window closes under it: never the one that ends the
    // program or writes anything.
    BoxButton escapeButton;
};

// The application's title: the general error box's caption.
inline constexpr const char* kApplicationTitle = "Carrelo";

// The general error box's text: the message with a full stop added when it
// lacks one, an empty line and the two instructions.
std::string generalErrorText(const std::string& message);

// A failed row: the table's caption and text, no icon, one OK.
OperatorBox rowErrorBox(const std::string& text, const std::string& caption);
// "Erro ao Abrir": a browse ended on a name that is not an existing file.
OperatorBox openErrorBox();
// An error that no guard caught: OK goes on, Cancel ends the program at once.
OperatorBox generalErrorBox(const std::string& message);
// A question with Yes and No; No is the default and the answer of Escape.
OperatorBox questionBox(const std::string& text, const std::string& caption);

}  // namespace carrelo
