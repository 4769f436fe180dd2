/*
 * Holds frmCarrelo's fixed design: each control's name, kind, rectangle in 96-dpi pixels, text,
 * hint, tab position and a flag. It derives lookups by name and the keyboard order from that
 * design. It also clamps progress bar values and scales rectangles to a screen's dpi. The table is
 * built once and handed out by reference, so pointers into it stay valid for the whole run.
 */
#include "app/logic/window_design.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace carrelo {

const std::vector<ControlDesign>& frmCarreloControls()
{
    using K = ControlKind;
    static const std::vector<ControlDesign> controls = {
        {"Ed_Access", K::Edit, {16, 24, 282, 23}, "", "Caminho do banco de dados TAROVE.MDB", 0, true},
        {"Ed_Firebird", K::Edit, {16, 71, 282, 23}, "", "Caminho do banco de dados BancoTarove.fdb", 1, true},
        {"Bt_Access", K::SpeedButton, {304, 22, 67, 22}, "Pesquisa.", "", -1, false},
        {"Bt_Firebird", K::SpeedButton, {304, 70, 67, 24}, "Pesquisa.", "", -1, false},
        {"Label1", K::Label, {16, 9, 152, 15}, "Banco de dados TAROVE 3.0.1", "", -1, false},
        {"Label2", K::Label, {17, 56, 143, 15}, "Banco de dados TAROVE 4.0", "", -1, false},
        {"Button1", K::PushButton, {16, 124, 354, 32},
         "Iniciar transferência de registro para o novo banco de dados.", "", 2, true},
        {"Bar", K::ProgressBar, {17, 160, 351, 31}, "", "", 3, false},
        {"Lv_registro", K::ReportList, {19, 200, 352, 184}, "", "", 4, true},
        {"Ed_senha", K::PasswordEdit, {57, 99, 131, 23}, "", "Senha do servidor de banco de dados", 5, true},
        {"Label3", K::Label, {17, 104, 35, 15}, "Senha:", "", -1, false},
    };
    return controls;
}

// Matches names exactly, letter case included; an unknown name throws out_of_range.
const ControlDesign& controlDesign(std::string_view name)
{
    for (const ControlDesign& control : frmCarreloControls()) {
        if (name == control.name)
            return control;
    }
    throw std::out_of_range("frmCarrelo has no control named " + std::string(name));
}

std::vector<const ControlDesign*> keyboardOrder()
{
    std::vector<const ControlDesign*> designs;
    for (const ControlDesign& design : frmCarreloControls())
        designs.push_back(&design);
    // Controls with a tab position come first, in ascending order: Ed_Access, Ed_Firebird,
    // Button1, Bar, Lv_registro, Ed_senha. Those with -1 follow in table order, which the stable
    // sort keeps: Bt_Access, Bt_Firebird, Label1, Label2, Label3.
    std::stable_sort(designs.begin(), designs.end(), [](const ControlDesign* a, const ControlDesign* b) {
        if ((a->tabOrder < 0) != (b->tabOrder < 0))
            return b->tabOrder < 0;
        return a->tabOrder >= 0 && a->tabOrder < b->tabOrder;
    });
    return designs;
}

BarState barFor(int maximum, int position)
{
    // A maximum of zero or less gives range 1 at position 0, so the bar never gets an empty range.
    // Otherwise the position is clamped, so barFor(10, 12) gives {10, 10}.
    if (maximum <= 0)
        return {1, 0};
    return {maximum, std::clamp(position, 0, maximum)};
}

// At 144 dpi, 23 pixels give 23 * 144 = 3312. Adding 48 gives 3360, and 3360 / 96 = 35, which is
// 34.5 rounded up.
int scaledPixels(int pixels, int dpi)
{
    // Rounded to the nearest pixel, halves away from zero, as Windows scales.
    const long long scaledTimes96 = static_cast<long long>(pixels) * dpi;
    const long long half = scaledTimes96 >= 0 ? 48 : -48;
    return static_cast<int>((scaledTimes96 + half) / 96);
}

// At 120 dpi, Bar's left edge 17 becomes 2088 / 96 = 21 and its right edge 368 becomes 44208 / 96
// = 460. Its width is therefore 460 - 21 = 439.
DesignRect scaled(const DesignRect& rect, int dpi)
{
    // Edges are scaled, then the size taken between them, so that controls
    // that touch as designed still touch.
    const int left = scaledPixels(rect.left, dpi);
    const int top = scaledPixels(rect.top, dpi);
    return {left, top, scaledPixels(rect.left + rect.width, dpi) - left,
            scaledPixels(rect.top + rect.height, dpi) - top};
}

}  // namespace carrelo
