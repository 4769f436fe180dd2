#pragma once
// frmCarrelo as designed: its caption, its place on the screen, its client
// area and every control's kind, place, size, caption and hint, in pixels at
// 96 DPI. The Qt window and the Win32 window are both built from this table.
#include <string_view>
#include <vector>

namespace carrelo {

struct DesignRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const DesignRect&, const DesignRect&) = default;
};

enum class ControlKind { Edit, PasswordEdit, SpeedButton, Label, PushButton, ProgressBar, ReportList };

struct ControlDesign {
    const char* name;
    ControlKind kind;
    DesignRect rect;   // in the client area
    const char* caption;  // "" for none (the path edits get theirs from FormShow)
    const char* hint;     // "" for none
    int tabOrder;         // the place in the keyboard order; -1 for none
    bool takesFocus;      // Bar keeps its place in the order but takes no focus
};

inline constexpr const char* kWindowCaption = "Transfe base de dados MS Access para Firebird";
// The window's frame is placed where designed, not centred; its client area
// has the designed size, and the controls keep their places when it is resized.
inline constexpr int kWindowLeft = 341;
inline constexpr int kWindowTop = 129;
inline constexpr int kClientWidth = 393;
inline constexpr int kClientHeight = 393;

inline constexpr const char* kListHeading = "Status da tranferência:";
inline constexpr int kListColumnWidth = 330;
inline constexpr int kBarMaximum = 100;

// The controls in the order of the stored layout. The three hidden converter
// editors are not controls here: the engine converts on its own.
const std::vector<ControlDesign>& frmCarreloControls();
// The control of that name; throws std::out_of_range for another name.
const ControlDesign& controlDesign(std::string_view name);

// The controls in the keyboard order: those with a place in it, by that
// place (Bar among them though it takes no focus), then the others as the
// layout lists them.
std::vector<const ControlDesign*> keyboardOrder();

// Bar as drawn for the run's progress: a range of 0..0 would look busy or
// undefined, so an empty table shows an empty bar on one step.
struct BarState {
    int maximum;
    int position;
    friend bool operator==(const BarState&, const BarState&) = default;
};
BarState barFor(int maximum, int position);

// How often the window looks whether the system asked the program to stop,
// also while a box waits for the operator.
inline constexpr int kInterruptPollMs = 200;

// During a table's row loop, the window is drawn again at the first row
// boundary after this many milliseconds: often enough for the bar to follow
// the rows, seldom enough that drawing does not slow the run.
inline constexpr int kRepaintIntervalMs = 50;

// The captions were laid out for the designer's font. Where the platform's
// font is wider, a caption's font shrinks step by step until the caption
// fits its control's designed box, but never below this size in designed
// pixels (6 points at 96 DPI), so that nothing moves and nothing is cut.
inline constexpr int kSmallestCaptionPixels = 8;
// The font size a caption ends with: from `size` down by `step` while
// `fits(size)` is false and the size is above `smallest`.
template <class Size, class Fits>
Size fittedCaptionSize(Size size, Size smallest, Size step, Fits fits)
{
    while (!fits(size) && size > smallest)
        size = size - step < smallest ? smallest : size - step;
    return size;
}

// A filter of the open-file dialog: the name shown and the names it lists.
struct FileFilter {
    const char* label;
    const char* pattern;
};
inline constexpr FileFilter kAccessFilter{"Banco(*.mdb)", "*.mdb"};
inline constexpr FileFilter kFirebirdFilter{"Banco(*.fdb)", "*.fdb"};

// Designed pixels shown at `dpi` dots per inch (96 shows them as designed).
int scaledPixels(int pixels, int dpi);
DesignRect scaled(const DesignRect& rect, int dpi);

}  // namespace carrelo
