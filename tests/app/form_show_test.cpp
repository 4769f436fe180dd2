// What the window forwards around FormShow and a close before any press, and
// the paths of the command line.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include "app/qt/command_line.h"
#include "fakes.h"

namespace carrelo::test {
namespace {

#ifdef _WIN32
// The target path Ed_Firebird must show after the first show with a default Settings; the expected
// value differs by platform, a drive path on Windows and an absolute Unix path elsewhere.
const QString kDefaultTarget = QStringLiteral("C:\\TAROVE\\Dados\\BancoTarove.fdb");
#else
const QString kDefaultTarget = QStringLiteral("/opt/TAROVE/Dados/BancoTarove.fdb");
#endif

// Showing the window runs the logic's FormShow, which the window draws.
TEST(FormShow, TheFirstShowFillsTheDefaults)
{
    Operator op;
    // The environment's folder contains a space, and Ed_Access is expected to be that folder with
    // TAROVE.MDB appended as it stands, with no quoting or trimming.
    TfrmCarrelo window(Settings{}, RegionalSettings::brazilian(), op.environment("/srv/Migra Teste/"));
    window.show();
    // Waiting until the window is exposed makes sure the show has been handled before the recorded
    // launches and the edits are read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The recording environment keeps the name of each program the window asks to launch; the
    // first show asks for exactly one.
    EXPECT_EQ(op.recorded.launched, std::vector<std::string>{"Tavelin.exe"});
    EXPECT_EQ(control<QLineEdit>(window, "Ed_Access")->text(), "/srv/Migra Teste/TAROVE.MDB");
    EXPECT_EQ(control<QLineEdit>(window, "Ed_Firebird")->text(), kDefaultTarget);
    EXPECT_EQ(control<QTreeWidget>(window, "Lv_registro")->topLevelItemCount(), 0);
    EXPECT_TRUE(op.shown.empty());
    EXPECT_TRUE(window.isVisible());
}

TEST(FormShowOnce, RunsOnTheFirstShowOnlyAndClearsTheList)
{
    Operator op;
    TfrmCarrelo window(Settings{}, RegionalSettings::brazilian(), op.environment());
    window.show();
    auto* access = control<QLineEdit>(window, "Ed_Access");
    access->setText("/outro/TAROVE.MDB");
    // Hiding and showing again must not repeat the work of the first show: the launch count stays
    // at one and the text typed by hand is not replaced by the default.
    window.hide();
    window.show();
    EXPECT_EQ(op.recorded.launched.size(), 1u);
    EXPECT_EQ(access->text(), "/outro/TAROVE.MDB");

    auto* list = control<QTreeWidget>(window, "Lv_registro");
    // An item added by hand stands for earlier status lines; calling FormShow directly must remove
    // it, so clearing the list belongs to FormShow itself and not to the first show.
    new QTreeWidgetItem(list, QStringList{"linha"});
    window.FormShow();
    EXPECT_EQ(list->topLevelItemCount(), 0);
}

TEST(FormClose, BeforeAnyPressClosesQuietly)
{
    Operator op;
    TfrmCarrelo window(Settings{}, RegionalSettings::brazilian(), op.environment());
    window.show();
    // close() returns true when the close is accepted; with nothing started, no box is shown and
    // the program-ending call is never made.
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(op.shown.empty());
    EXPECT_EQ(op.recorded.endProgramCalls, 0);
}

// Program start with both paths on the command line (the demo's way).
TEST(WindowCommandLine, PathsReplaceTheDefaults)
{
    const WindowOptions none = parseWindowOptions({"carrelo"});
    EXPECT_FALSE(none.accessPath || none.firebirdPath);
    EXPECT_TRUE(none.ignored.isEmpty());

    const WindowOptions both =
        parseWindowOptions({"carrelo", "--access", "/var/tmp/d/TAROVE.MDB", "--firebird=/var/tmp/d/B.fdb"});
    EXPECT_TRUE(both.ignored.isEmpty());
    Operator op;
    TfrmCarrelo window(Settings{}, RegionalSettings::brazilian(), op.environment());
    window.show();
    // setPaths runs after show, so the command-line paths replace what the first show filled in.
    window.setPaths(both.accessPath, both.firebirdPath);
    EXPECT_EQ(control<QLineEdit>(window, "Ed_Access")->text(), "/var/tmp/d/TAROVE.MDB");
    EXPECT_EQ(control<QLineEdit>(window, "Ed_Firebird")->text(), "/var/tmp/d/B.fdb");

    // An empty optional leaves its edit unchanged; only a path that is given replaces its edit's
    // text.
    window.setPaths(std::nullopt, QString("/outro.fdb"));
    EXPECT_EQ(control<QLineEdit>(window, "Ed_Access")->text(), "/var/tmp/d/TAROVE.MDB");
}

// The Qt program's arguments handed to the logic's rules whole: the
// program's name left out, accented names kept, every note of what was set
// aside carried back.
TEST(WindowCommandLine, TheArgumentsGoToTheLogicsRules)
{
    struct Case {
        QStringList arguments;
        std::optional<QString> access, firebird;
        int ignored;
    };
    // A single bare path, accented or with backslashes and spaces, becomes the Access path; two
    // bare paths give no path and two notes; in the last case only /b.fdb is taken and three notes
    // are expected for the rest.
    const Case cases[] = {
        {{"carrelo", "/home/Jo\u00e3o/Usu\u00e1rios/TAROVE.MDB"}, QString("/home/Jo\u00e3o/Usu\u00e1rios/TAROVE.MDB"), {}, 0},
        {{"carrelo", "C:\\Dados Velhos\\oficina.mdb"}, QString("C:\\Dados Velhos\\oficina.mdb"), {}, 0},
        {{"carrelo", "a.mdb", "b.mdb"}, {}, {}, 2},
        {{"carrelo", "--access", "--firebird", "/b.fdb", "-style", "fusion"}, {}, QString("/b.fdb"), 3},
    };
    for (const Case& c : cases) {
        const WindowOptions options = parseWindowOptions(c.arguments);
        const std::string where = c.arguments.join(' ').toStdString();
        EXPECT_EQ(options.accessPath, c.access) << where;
        EXPECT_EQ(options.firebirdPath, c.firebird) << where;
        EXPECT_EQ(options.ignored.size(), c.ignored) << where << ": " << options.ignored.join("; ").toStdString();
        // Every note must carry text, so no argument is set aside with an empty explanation.
        for (const QString& note : options.ignored)
            EXPECT_FALSE(note.isEmpty()) << where;
    }
}

}  // namespace
}  // namespace carrelo::test
