// The designed window as both windows build it: every control named once, the
// keyboard order, and the designed pixels shown at other resolutions.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>

#include "app/logic/window_arguments.h"
#include "app/logic/window_design.h"

namespace carrelo::test {
namespace {

TEST(WindowDesign, EveryControlOnceAndTheKeyboardOrder)
{
    std::set<std::string> names;
    std::vector<std::pair<int, std::string>> ordered;
    for (const ControlDesign& control : frmCarreloControls()) {
        EXPECT_TRUE(names.insert(control.name).second) << control.name;
        EXPECT_EQ(&controlDesign(control.name), &control);
        // Inside the client area.
        EXPECT_GE(control.rect.left, 0) << control.name;
        EXPECT_LE(control.rect.left + control.rect.width, kClientWidth) << control.name;
        EXPECT_LE(control.rect.top + control.rect.height, kClientHeight) << control.name;
        if (control.tabOrder >= 0)
            ordered.emplace_back(control.tabOrder, control.name);
    }
    std::sort(ordered.begin(), ordered.end());
    std::vector<std::string> order;
    for (const auto& entry : ordered)
        order.push_back(entry.second);
    EXPECT_EQ(order, (std::vector<std::string>{"Ed_Access", "Ed_Firebird", "Button1", "Bar", "Lv_registro",
                                               "Ed_senha"}));
    EXPECT_FALSE(controlDesign("Bar").takesFocus);
    EXPECT_THROW(controlDesign("dtcadastro"), std::out_of_range);
}

// What the operator reads on the designed window, as each window draws it
// from this table: the window's caption and place, each control's kind and
// caption, and the list's heading.
TEST(WindowDesign, TheCaptionsKindsAndPlaceTheWindowsDraw)
{
    EXPECT_STREQ(kWindowCaption, "Transfe base de dados MS Access para Firebird");
    EXPECT_EQ((DesignRect{kWindowLeft, kWindowTop, kClientWidth, kClientHeight}), (DesignRect{341, 129, 393, 393}));
    EXPECT_STREQ(kListHeading, "Status da tranferência:");
    EXPECT_EQ(kListColumnWidth, 330);
    EXPECT_EQ(kBarMaximum, 100);

    struct Case {
        const char* name;
        ControlKind kind;
        std::string caption;
    };
    const Case cases[] = {
        {"Ed_Access", ControlKind::Edit, ""},
        {"Ed_Firebird", ControlKind::Edit, ""},
        {"Bt_Access", ControlKind::SpeedButton, "Pesquisa."},
        {"Bt_Firebird", ControlKind::SpeedButton, "Pesquisa."},
        {"Label1", ControlKind::Label, "Banco de dados TAROVE 3.0.1"},
        {"Label2", ControlKind::Label, "Banco de dados TAROVE 4.0"},
        {"Button1", ControlKind::PushButton, "Iniciar transferência de registro para o novo banco de dados."},
        {"Bar", ControlKind::ProgressBar, ""},
        {"Lv_registro", ControlKind::ReportList, ""},
        {"Ed_senha", ControlKind::PasswordEdit, ""},
        {"Label3", ControlKind::Label, "Senha:"},
    };
    ASSERT_EQ(std::size(cases), frmCarreloControls().size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ControlDesign& design = controlDesign(c.name);
        EXPECT_EQ(design.kind, c.kind);
        EXPECT_EQ(design.caption, c.caption);
    }
}

// Both windows make their controls in this order and chain the Tab key by it.
TEST(WindowDesign, KeyboardOrderPutsTheOrderedFirstAndKeepsTheLayoutForTheRest)
{
    std::vector<std::string> names;
    for (const ControlDesign* design : keyboardOrder())
        names.push_back(design->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Ed_Access", "Ed_Firebird", "Button1", "Bar", "Lv_registro",
                                               "Ed_senha", "Bt_Access", "Bt_Firebird", "Label1", "Label2",
                                               "Label3"}));
}

TEST(WindowDesign, AnEmptyTableShowsAnEmptyBarNeverARangeOfNothing)
{
    struct Case {
        int maximum, position;
        BarState shown;
    };
    const Case cases[] = {
        {40, 17, {40, 17}},
        {40, 40, {40, 40}},
        {1, 0, {1, 0}},
        {0, 0, {1, 0}},   // a table without rows
        {-1, 3, {1, 0}},  // nothing counted
        {40, 55, {40, 40}},
        {40, -2, {40, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.maximum) + "/" + std::to_string(c.position));
        EXPECT_EQ(barFor(c.maximum, c.position), c.shown);
    }
}

// A caption that fits keeps its font; one that does not shrinks step by step
// to the first size that fits, and stops at the smallest even if it still
// does not fit.
TEST(WindowDesign, CaptionFontShrinksToTheFirstSizeThatFitsButNoFurther)
{
    struct Case {
        double start, smallest, step, fitsFrom;
        double ends;
    };
    const Case cases[] = {
        {9.0, 6.0, 0.25, 9.0, 9.0},    // fits as designed
        {9.0, 6.0, 0.25, 8.25, 8.25},  // three steps down
        {9.0, 6.0, 0.25, 5.0, 6.0},    // never fits: the smallest
        {6.0, 6.0, 0.25, 5.0, 6.0},    // already the smallest
        {5.0, 6.0, 0.25, 4.0, 5.0},    // smaller than the smallest: left alone
        {13.0, 8.0, 1.0, 11.0, 11.0},  // in pixels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " fits from " + std::to_string(c.fitsFrom));
        std::vector<double> tried;
        const double ends = fittedCaptionSize(c.start, c.smallest, c.step, [&](double size) {
            tried.push_back(size);
            return size <= c.fitsFrom;
        });
        EXPECT_EQ(ends, c.ends);
        // The last size tried is the one the caption is left with.
        ASSERT_FALSE(tried.empty());
        EXPECT_EQ(tried.back(), c.ends);
    }
}

TEST(WindowDesign, DesignedPixelsAtOtherResolutions)
{
    struct Case {
        int dpi;
        DesignRect bar;  // Bar, 17, 160, 351 x 31 as designed
        int clientWidth;
    };
    const Case cases[] = {
        {96, {17, 160, 351, 31}, 393},
        {120, {21, 200, 439, 39}, 491},
        {144, {26, 240, 526, 47}, 590},
        {192, {34, 320, 702, 62}, 786},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(scaled(controlDesign("Bar").rect, c.dpi), c.bar);
        EXPECT_EQ(scaledPixels(kClientWidth, c.dpi), c.clientWidth);
    }
    // Controls that touch as designed still touch: the right edge of one is
    // the left edge of the next at any resolution.
    for (int dpi : {96, 120, 144, 168, 192}) {
        const DesignRect a = scaled({10, 0, 33, 5}, dpi);
        const DesignRect b = scaled({43, 0, 17, 5}, dpi);
        EXPECT_EQ(a.left + a.width, b.left) << dpi;
    }
}

// The command line the Windows window reads as the Linux one does; names with
// accents pass whole.
TEST(WindowArguments, PathsAFileDroppedOnTheIconAndWhatIsSetAside)
{
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string> access, firebird;
        std::size_t ignored;
    };
    const Case cases[] = {
        {{}, {}, {}, 0},
        {{"--access", "C:\\Oficina São João\\TAROVE.MDB", "--firebird=D:\\Novo\\Banco.fdb"},
         "C:\\Oficina São João\\TAROVE.MDB", "D:\\Novo\\Banco.fdb", 0},
        {{"C:\\Dados Velhos\\oficina.MDB"}, "C:\\Dados Velhos\\oficina.MDB", {}, 0},
        {{"a.mdb", "b.mdb"}, {}, {}, 2},
        {{"notas.txt", "--senha", "x"}, {}, {}, 3},
        {{"--access", "--firebird", "/b.fdb"}, {}, "/b.fdb", 1},
        {{"notas.txt"}, {}, {}, 1},
        {{"notas.txt", "oficina.MDB"}, "oficina.MDB", {}, 1},
        {{"--access", "x.mdb", "y.mdb"}, "x.mdb", {}, 1},
        {{"--senha", "x"}, {}, {}, 2},
        {{"--access"}, {}, {}, 1},
        {{"--access=", "--firebird", "/b.fdb"}, {}, "/b.fdb", 1},
        {{"--access", "--firebird", "/b.fdb", "-style", "fusion"}, {}, "/b.fdb", 3},
    };
    for (const Case& c : cases) {
        std::string where;
        for (const std::string& argument : c.arguments)
            where += argument + ' ';
        SCOPED_TRACE(where);
        const WindowArguments parsed = parseWindowArguments(c.arguments);
        EXPECT_EQ(parsed.accessPath, c.access);
        EXPECT_EQ(parsed.firebirdPath, c.firebird);
        EXPECT_EQ(parsed.ignored.size(), c.ignored);
    }
}

}  // namespace
}  // namespace carrelo::test
