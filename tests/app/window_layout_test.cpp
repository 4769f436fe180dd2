// The window as designed: every control's name, kind, place, text and hint,
// the keyboard order and the settings of the bar, the list and the password.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "fakes.h"

namespace carrelo::test {
namespace {

// One expected control: the class it must inherit, its geometry in window coordinates, its text,
// its tooltip (empty means none) and its focus policy.
struct ControlCase {
    const char* name;
    const char* kind;
    QRect geometry;
    QString text;  // caption or text after FormShow; null: not checked
    QString hint;
    Qt::FocusPolicy focus;
};

// Ed_Access expects "/srv/Migra/TAROVE.MDB" because the fixture uses the environment's default
// folder "/srv/Migra/"; Ed_senha's text is the password a default Settings gives.
const ControlCase kControls[] = {
    {"Ed_Access", "QLineEdit", {16, 24, 282, 23}, QStringLiteral("/srv/Migra/TAROVE.MDB"),
     QStringLiteral("Caminho do banco de dados TAROVE.MDB"), Qt::StrongFocus},
    {"Ed_Firebird", "QLineEdit", {16, 71, 282, 23},
#ifdef _WIN32
     QStringLiteral("C:\\TAROVE\\Dados\\BancoTarove.fdb"),
#else
     QStringLiteral("/opt/TAROVE/Dados/BancoTarove.fdb"),
#endif
     QStringLiteral("Caminho do banco de dados BancoTarove.fdb"), Qt::StrongFocus},
    {"Bt_Access", "QToolButton", {304, 22, 67, 22}, QStringLiteral("Pesquisa."), {}, Qt::NoFocus},
    {"Bt_Firebird", "QToolButton", {304, 70, 67, 24}, QStringLiteral("Pesquisa."), {}, Qt::NoFocus},
    {"Label1", "QLabel", {16, 9, 152, 15}, QStringLiteral("Banco de dados TAROVE 3.0.1"), {},
     Qt::NoFocus},
    {"Label2", "QLabel", {17, 56, 143, 15}, QStringLiteral("Banco de dados TAROVE 4.0"), {},
     Qt::NoFocus},
    {"Button1", "QPushButton", {16, 124, 354, 32},
     QStringLiteral("Iniciar transferência de registro para o novo banco de dados."), {},
     Qt::StrongFocus},
    {"Bar", "QProgressBar", {17, 160, 351, 31}, {}, {}, Qt::NoFocus},
    {"Lv_registro", "QTreeWidget", {19, 200, 352, 184}, {}, {}, Qt::StrongFocus},
    {"Ed_senha", "QLineEdit", {57, 99, 131, 23}, QStringLiteral("plumtrees"),
     QStringLiteral("Senha do servidor de banco de dados"), Qt::StrongFocus},
    {"Label3", "QLabel", {17, 104, 35, 15}, QStringLiteral("Senha:"), {}, Qt::NoFocus},
};

class WindowLayout : public ::testing::Test {
protected:
    Operator op;
    TfrmCarrelo window{Settings{}, RegionalSettings::brazilian(), op.environment()};

    void SetUp() override
    {
        window.show();
        // Geometry, focus and tab checks need a window really on screen, so every test waits for
        // it to be exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

TEST_F(WindowLayout, CaptionPlaceAndClientArea)
{
    EXPECT_EQ(window.objectName(), "frmCarrelo");
    EXPECT_EQ(window.windowTitle(), "Transfe base de dados MS Access para Firebird");
    EXPECT_EQ(window.pos(), QPoint(341, 129));
    EXPECT_EQ(window.size(), QSize(393, 393));
    // An ordinary sizeable frame.
    EXPECT_LT(window.minimumWidth(), 393);
    EXPECT_GT(window.maximumWidth(), 393);
}

TEST_F(WindowLayout, EveryControlAsDesignedAndInPlaceAfterAResize)
{
    // After resizing to 640x520, every control must still have its designed geometry, so no layout
    // may move or stretch them.
    window.resize(640, 520);
    // Processing events applies the resize before any geometry is read.
    QCoreApplication::processEvents();
    int controls = 0;
    for (const ControlCase& c : kControls) {
        SCOPED_TRACE(c.name);
        auto* widget = control<QWidget>(window, c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->parentWidget(), &window);
        // inherits() lets a subclass pass; on failure the actual class name is printed.
        EXPECT_TRUE(widget->inherits(c.kind)) << widget->metaObject()->className();
        EXPECT_EQ(widget->geometry(), c.geometry);
        EXPECT_TRUE(widget->isVisible());
        if (!c.text.isNull()) {
            EXPECT_EQ(widget->property("text").toString(), c.text);
        }
        // A caption is shown whole in its designed box, whatever the font.
        if (widget->inherits("QLabel") || widget->inherits("QAbstractButton")) {
            // The size hint must fit the designed width, so the whole caption is shown without
            // clipping under whatever font is running.
            EXPECT_LE(widget->sizeHint().width(), c.geometry.width());
        }
        EXPECT_EQ(widget->toolTip(), c.hint);
        EXPECT_EQ(widget->focusPolicy(), c.focus);
        ++controls;
    }
    // Nothing else sits on the window: no converter or data component is a widget.
    EXPECT_EQ(window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), controls);
}

TEST_F(WindowLayout, KeyboardOrder)
{
    // The stored order, Bar included although it takes no focus.
    const QStringList ordered = {"Ed_Access", "Ed_Firebird", "Button1", "Bar", "Lv_registro", "Ed_senha"};
    QStringList chain;
    QWidget* first = control<QWidget>(window, "Ed_Access");
    QWidget* w = first;
    // One walk round the focus ring from Ed_Access, keeping only listed names, gives the stored
    // order, Bar included even though it never takes focus.
    do {
        if (ordered.contains(w->objectName()))
            chain << w->objectName();
        w = w->nextInFocusChain();
    } while (w != first);
    EXPECT_EQ(chain, ordered);

    // What the Tab key really visits.
    window.activateWindow();
    // Tab moves focus only in the active window, so the test waits for activation before setting
    // focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    first->setFocus();
    QStringList visited{QApplication::focusWidget()->objectName()};
    // Five Tab presses from Ed_Access visit four controls and wrap back to Ed_Access; Bar and the
    // NoFocus browse buttons are skipped.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(visited, (QStringList{"Ed_Access", "Ed_Firebird", "Button1", "Lv_registro",
                                    "Ed_senha", "Ed_Access"}));
}

TEST_F(WindowLayout, BarStartsEmptyOnAHundredSteps)
{
    auto* bar = control<QProgressBar>(window, "Bar");
    EXPECT_EQ(bar->orientation(), Qt::Horizontal);
    EXPECT_EQ(bar->minimum(), 0);
    // A 0..100 range with value 0 is the empty bar before any transfer reports its own range.
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(WindowLayout, StatusListHasOneColumnAndStartsEmpty)
{
    auto* list = control<QTreeWidget>(window, "Lv_registro");
    EXPECT_EQ(list->columnCount(), 1);
    EXPECT_EQ(list->headerItem()->text(0), "Status da tranferência:");
    EXPECT_FALSE(list->isHeaderHidden());
    // Column width 330 is fixed, narrower than the 352-pixel list.
    EXPECT_EQ(list->columnWidth(0), 330);
    EXPECT_FALSE(list->rootIsDecorated());
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(list->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(list->topLevelItemCount(), 0);
}

struct EchoCase {
    const char* password;
    const char* shown;
};

// Only the character count is printed, so the password itself never appears in test output.
void PrintTo(const EchoCase& c, std::ostream* out)
{
    *out << QString::fromUtf8(c.password).size() << "_characters";
}

class PasswordEcho : public ::testing::TestWithParam<EchoCase> {};

TEST_P(PasswordEcho, EveryCharacterShowsAsHash)
{
    Operator op;
    Settings settings;
    settings.defaultTargetPassword = GetParam().password;
    TfrmCarrelo window(settings, RegionalSettings::brazilian(), op.environment());
    window.show();
    auto* edit = control<QLineEdit>(window, "Ed_senha");
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit->text(), QString::fromUtf8(GetParam().password));
    // One '#' per QString character: "senha ç" is seven characters and shows seven hashes although
    // its UTF-8 form is eight bytes; the empty case shows nothing.
    EXPECT_EQ(edit->displayText(), QString::fromLatin1(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(Passwords, PasswordEcho,
                         ::testing::Values(EchoCase{"plumtrees", "#########"},
                                           EchoCase{"senha ç", "#######"}, EchoCase{"", ""}));

}  // namespace
}  // namespace carrelo::test
