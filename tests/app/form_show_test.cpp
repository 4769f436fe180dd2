// FormShow: the status list cleared, the creation tool started by its bare
// name with every failure ignored, and the two default paths.
#include <gtest/gtest.h>

#include <stdexcept>

#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include "app/qt/command_line.h"
#include "fakes.h"

namespace carrelo::test {
namespace {

#ifdef _WIN32
const QString kDefaultTarget = QStringLiteral("C:\\TAROVE\\Dados\\BancoTarove.fdb");
#else
const QString kDefaultTarget = QStringLiteral("/opt/TAROVE/Dados/BancoTarove.fdb");
#endif

enum class Launch { Starts, DoesNotStart, Throws };

void PrintTo(Launch launch, std::ostream* out)
{
    *out << (launch == Launch::Starts ? "starts" : launch == Launch::Throws ? "throws" : "fails");
}

class FormShow : public ::testing::TestWithParam<Launch> {};

TEST_P(FormShow, DefaultsFromTheProgramFolderWhateverTheToolDoes)
{
    Operator op;
    WindowSeams seams = fakeSeams(op, "/srv/Migra Teste/");
    seams.environment.launchProgram = [&op](const std::string& name) -> bool {
        op.launched.push_back(name);
        if (GetParam() == Launch::Throws)
            throw std::runtime_error("não foi possível iniciar");
        return GetParam() == Launch::Starts;
    };
    TfrmCarrelo window(Settings{}, RegionalSettings::brazilian(), std::move(seams));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_EQ(op.launched, std::vector<std::string>{"Tavelin.exe"});
    EXPECT_EQ(control<QLineEdit>(window, "Ed_Access")->text(), "/srv/Migra Teste/TAROVE.MDB");
    EXPECT_EQ(control<QLineEdit>(window, "Ed_Firebird")->text(), kDefaultTarget);
    EXPECT_EQ(control<QTreeWidget>(window, "Lv_registro")->topLevelItemCount(), 0);
    EXPECT_TRUE(op.boxes->shown.empty());
    EXPECT_TRUE(window.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Launcher, FormShow,
                         ::testing::Values(Launch::Starts, Launch::DoesNotStart, Launch::Throws));

TEST(FormShowOnce, RunsOnTheFirstShowOnlyAndClearsTheList)
{
    Operator op;
    TfrmCarrelo window(Settings{}, RegionalSettings::brazilian(), fakeSeams(op));
    window.show();
    auto* access = control<QLineEdit>(window, "Ed_Access");
    access->setText("/outro/TAROVE.MDB");
    window.hide();
    window.show();
    EXPECT_EQ(op.launched.size(), 1u);
    EXPECT_EQ(access->text(), "/outro/TAROVE.MDB");

    auto* list = control<QTreeWidget>(window, "Lv_registro");
    new QTreeWidgetItem(list, QStringList{"linha"});
    window.FormShow();
    EXPECT_EQ(list->topLevelItemCount(), 0);
}

TEST(FormShowDefaults, TheRunningProgramsOwnFolder)
{
    // The real platform: this test program's folder, and no creation tool
    // anywhere, which must go unnoticed.
    Operator op;
    WindowSeams seams = fakeSeams(op);
    seams.environment.launchProgram = nullptr;
    seams.environment.programFolder = nullptr;
    TfrmCarrelo window(Settings{}, RegionalSettings::brazilian(), std::move(seams));
    window.show();
    const QString expected = QCoreApplication::applicationDirPath() + "/TAROVE.MDB";
    EXPECT_EQ(QDir::cleanPath(control<QLineEdit>(window, "Ed_Access")->text()),
              QDir::cleanPath(expected));
    EXPECT_TRUE(control<QLineEdit>(window, "Ed_Access")->text().endsWith("/TAROVE.MDB"));
    EXPECT_TRUE(op.boxes->shown.empty());
}

TEST(FormClose, BeforeAnyPressClosesQuietly)
{
    Operator op;
    TfrmCarrelo window(Settings{}, RegionalSettings::brazilian(), fakeSeams(op));
    window.show();
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(op.boxes->shown.empty());
    EXPECT_EQ(op.endProgramCalls, 0);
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
    TfrmCarrelo window(Settings{}, RegionalSettings::brazilian(), fakeSeams(op));
    window.show();
    window.setPaths(both.accessPath, both.firebirdPath);
    EXPECT_EQ(control<QLineEdit>(window, "Ed_Access")->text(), "/var/tmp/d/TAROVE.MDB");
    EXPECT_EQ(control<QLineEdit>(window, "Ed_Firebird")->text(), "/var/tmp/d/B.fdb");

    window.setPaths(std::nullopt, QString("/outro.fdb"));
    EXPECT_EQ(control<QLineEdit>(window, "Ed_Access")->text(), "/var/tmp/d/TAROVE.MDB");
}

// A file dropped on the icon arrives as the only argument; whatever the window
// does not know is set aside with a note, and the window opens all the same.
TEST(WindowCommandLine, ASingleAccessFileIsTheAccessPathAndTheRestIsIgnored)
{
    struct Case {
        QStringList arguments;
        std::optional<QString> access, firebird;
        int ignored;
    };
    const Case cases[] = {
        {{"carrelo", "/home/Jo\u00e3o/Usu\u00e1rios/TAROVE.MDB"}, QString("/home/Jo\u00e3o/Usu\u00e1rios/TAROVE.MDB"), {}, 0},
        {{"carrelo", "C:\\Dados Velhos\\oficina.mdb"}, QString("C:\\Dados Velhos\\oficina.mdb"), {}, 0},
        {{"carrelo", "a.mdb", "b.mdb"}, {}, {}, 2},
        {{"carrelo", "notas.txt"}, {}, {}, 1},
        {{"carrelo", "notas.txt", "oficina.MDB"}, QString("oficina.MDB"), {}, 1},
        {{"carrelo", "--access", "x.mdb", "y.mdb"}, QString("x.mdb"), {}, 1},
        {{"carrelo", "--senha", "x"}, {}, {}, 2},
        {{"carrelo", "--access"}, {}, {}, 1},
        {{"carrelo", "--access=", "--firebird", "/b.fdb"}, {}, QString("/b.fdb"), 1},
        {{"carrelo", "--access", "--firebird", "/b.fdb", "-style", "fusion"}, {}, QString("/b.fdb"), 3},
    };
    for (const Case& c : cases) {
        const WindowOptions options = parseWindowOptions(c.arguments);
        const std::string where = c.arguments.join(' ').toStdString();
        EXPECT_EQ(options.accessPath, c.access) << where;
        EXPECT_EQ(options.firebirdPath, c.firebird) << where;
        EXPECT_EQ(options.ignored.size(), c.ignored) << where << ": " << options.ignored.join("; ").toStdString();
    }
}

}  // namespace
}  // namespace carrelo::test
