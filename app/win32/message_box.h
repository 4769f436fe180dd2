#pragma once
// The window's message boxes as Win32 shows them: MessageBoxW with the box's
// buttons, icon and default, owned by the window. Escape and the box's close
// button give the box's escape answer (MessageBoxW alone would make Escape
// the Cancel of the general error box, which ends the program), and every
// open box can be closed from the window's thread as if that answer were
// chosen.
#include <windows.h>

#include <vector>

#include "app/logic/operator_box.h"

namespace carrelo::win32 {

// The boxes and dialogs that one window has open, innermost last.
class OpenDialogs {
public:
    // Answers every open box with its escape button and cancels every other
    // dialog owned by `owner` (the open-file dialog).
    void closeAll(HWND owner) const;
    bool empty() const { return boxes_.empty(); }

    struct Box {
        HWND window;
        int escapeId;
    };
    std::vector<Box> boxes_;
};

// Shows `box` modally over `owner` and returns the button that closed it.
BoxButton showMessageBox(HWND owner, const OperatorBox& box, OpenDialogs& open);

// The Win32 command identifier of a button (IDOK, IDCANCEL, IDYES, IDNO).
int buttonId(BoxButton button);

}  // namespace carrelo::win32
