// Whole runs through the window: the tiny workshop from a generated .mdb,
// through the real driver manager and Access driver, into fresh embedded
// Firebird databases, with the operator acting in the middle of the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "fakes.h"
#include "testkit/workshop.h"
#include "tests/support/target_database.h"
#include "tests/transfer/both_ways.h"
#include "tests/transfer/recorder_port.h"
#include "tests/transfer/target_reader.h"
#include "tests/transfer/tiny_workshop_log.h"

namespace carrelo::test {
namespace {

namespace fs = std::filesystem;

// What the engine writes for a complete run of the tiny workshop.
const QStringList kTinyLog = [] {
    QStringList lines;
    for (const auto& line : tinyWorkshopLog()) lines << QString::fromStdString(line);
    return lines;
}();

// The line a run ends with, its report's path (checked to exist) left out.
const QString kReportPrefix = QStringLiteral("Relatório da transferência: ");
const QString kReportLineShown = kReportPrefix + "<página>";
const QStringList kReportLine{kReportLineShown};

QStringList statusLines(const TfrmCarrelo& window)
{
    auto* list = control<QTreeWidget>(window, "Lv_registro");
    QStringList lines;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QString line = list->topLevelItem(i)->text(0);
        if (line.startsWith(kReportPrefix) &&
            fs::exists(line.mid(kReportPrefix.size()).toStdString()))
            line = kReportLineShown;
        lines << line;
    }
    return lines;
}

int clients(const TemporaryTargetDatabase& target)
{
    return TargetReader(target.embedded()).count("CLIENTES");
}

// Records the values Bar shows each time it is painted.
class PaintedValues : public QObject {
public:
    std::vector<int> values;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            values.push_back(static_cast<QProgressBar*>(watched)->value());
        return false;
    }
};

class WindowRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = makeTemporaryFolder();
        source_ = fs::path(folder_) / "TAROVE.MDB";
        testkit::WorkshopOptions workshop;
        workshop.size = testkit::WorkshopSize::Tiny;
        testkit::writeWorkshop(source_, workshop);
        // Reports go to this test's own documents folder.
        documents_ = fs::path(folder_) / "Documentos";
        qputenv("XDG_DOCUMENTS_DIR", QByteArray::fromStdString(documents_.string()));
    }

    void TearDown() override
    {
        window_.reset();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // The window over the workshop and `target`, shown and ready for a press.
    TfrmCarrelo& open(WindowEnvironment environment, const TemporaryTargetDatabase& target, Settings settings = {})
    {
        environment.host = "";  // the embedded engine
        window_ = std::make_unique<TfrmCarrelo>(std::move(settings), RegionalSettings::brazilian(),
                                                std::move(environment));
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        setTarget(target);
        control<QLineEdit>(*window_, "Ed_Access")->setText(QString::fromStdString(source_.string()));
        return *window_;
    }

    void setTarget(const TemporaryTargetDatabase& target)
    {
        control<QLineEdit>(*window_, "Ed_Firebird")->setText(QString::fromStdString(target.path()));
    }

    void press() { control<QPushButton>(*window_, "Button1")->click(); }

    // A check that refuses the client with this code.
    void refuseClient(int code)
    {
        TargetReader(target_.embedded())
            .execute("alter table CLIENTES add constraint CK_RECUSADO check (CLI_COD <> " +
                     std::to_string(code) + ")");
    }

    TemporaryTargetDatabase target_;
    Operator op_;
    std::string folder_;
    fs::path source_;
    fs::path documents_;
    std::unique_ptr<TfrmCarrelo> window_;  // after the databases it holds open
};

TEST_F(WindowRun, CompleteRunShowsTheEnginesLogAndTheFullBar)
{
    TfrmCarrelo& window = open(op_.environment(), target_);
    press();

    EXPECT_EQ(statusLines(window), kTinyLog + kReportLine);
    EXPECT_TRUE(op_.shown.empty()) << op_.shown.front().text.toStdString();
    // The report is in the documents folder, named by the run's start and the source.
    auto* list = control<QTreeWidget>(window, "Lv_registro");
    const fs::path page =
        list->topLevelItem(list->topLevelItemCount() - 1)->text(0).mid(kReportPrefix.size()).toStdString();
    EXPECT_EQ(page.parent_path(), documents_ / "Carrelo");
    EXPECT_TRUE(page.filename().string().ends_with("_TAROVE.html")) << page;
    EXPECT_TRUE(fs::exists(fs::path(page).replace_extension(".csv")));
    auto* bar = control<QProgressBar>(window, "Bar");
    EXPECT_EQ(bar->maximum(), 6);
    EXPECT_EQ(bar->value(), 6);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(clients(target_), 4);
    EXPECT_EQ(TargetReader(target_.embedded()).count("ORDEMSERVICO"), 4);

    // For a reviewer's eyes: the window as the operator sees it now.
    const char* build = std::getenv("CARRELO_BINARY_DIR");
    const QDir shots(QString::fromLocal8Bit(build ? build : ".") + "/screenshots");
    ASSERT_TRUE(shots.mkpath("."));
    EXPECT_TRUE(window.grab().save(shots.filePath("carrelo-window.png")));
}

TEST_F(WindowRun, BarIsRepaintedAsTheRowsGo)
{
    WindowEnvironment environment = op_.environment();
    environment.repaintIntervalMs = 0;  // every row boundary
    TfrmCarrelo& window = open(std::move(environment), target_);
    PaintedValues painted;
    control<QProgressBar>(window, "Bar")->installEventFilter(&painted);
    press();
    // Within a table's row loop, not only at its start and end: the clients
    // table alone passes 1, 2 and 3 of its 4 rows.
    for (int value : {1, 2, 3})
        EXPECT_NE(std::find(painted.values.begin(), painted.values.end(), value), painted.values.end())
            << value;
}

TEST_F(WindowRun, RefusedRowShowsItsBoxAndTheRunGoesOnAfterOk)
{
    refuseClient(2);
    TfrmCarrelo& window = open(op_.environment(), target_);
    press();

    ASSERT_EQ(op_.shown.size(), 1u);
    const ShownBox& seen = op_.shown[0];
    EXPECT_EQ(seen.caption, "Impossível INCLUIR cliente ");
    EXPECT_TRUE(seen.text.startsWith("ERRO  : \"")) << seen.text.toStdString();
    EXPECT_TRUE(seen.text.endsWith("CODCLI:2\" ;")) << seen.text.toStdString();
    EXPECT_TRUE(seen.text.contains("CK_RECUSADO")) << seen.text.toStdString();
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    EXPECT_EQ(seen.buttons, QMessageBox::Ok);
    EXPECT_TRUE(seen.modal);

    // The other clients and every later table went through.
    const QStringList lines = statusLines(window);
    EXPECT_TRUE(lines.contains("Foram transferidos 3 registros de clientes"));
    EXPECT_EQ(lines.mid(lines.size() - 2), QStringList{kTinyLog.last()} + kReportLine);
    EXPECT_EQ(clients(target_), 3);
}

TEST_F(WindowRun, PressDuringTheRunIsIgnored)
{
    TfrmCarrelo& window = open(op_.environment(), target_);
    bool pressedWhileBusy = false;
    // Handled at the run's first processing point, as a click would be.
    QTimer::singleShot(0, [&] {
        pressedWhileBusy = QApplication::overrideCursor() != nullptr &&
                           QApplication::overrideCursor()->shape() == Qt::BusyCursor;
        press();
    });
    press();

    EXPECT_TRUE(pressedWhileBusy);
    EXPECT_EQ(statusLines(window), kTinyLog + kReportLine);
    EXPECT_TRUE(op_.shown.empty());
    EXPECT_EQ(clients(target_), 4);
}

TEST_F(WindowRun, CloseDuringTheRunStopsAfterACommittedRowAndCloses)
{
    refuseClient(3);
    WindowEnvironment environment = op_.environment();
    environment.repaintIntervalMs = 0;
    TfrmCarrelo& window = open(std::move(environment), target_);
    // While the third client's box is up, the window system asks the window
    // to close; the run hears it at the next row boundary.
    op_.onShow = [&](const ShownBox&) { QCoreApplication::postEvent(&window, new QCloseEvent); };
    press();

    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.migration().running());
    ASSERT_EQ(op_.shown.size(), 1u);
    EXPECT_EQ(op_.shown[0].caption, "Impossível INCLUIR cliente ");
    // The clients table stopped in its row loop: no closing lines, no later table.
    EXPECT_EQ(statusLines(window), kTinyLog.mid(0, 7) + kReportLine);
    // The two clients before it are committed; the fourth was never read.
    EXPECT_EQ(TargetReader(target_.embedded()).rows("CLIENTES", {"cast(CLI_COD as integer)"}, "CLI_ID"),
              (Rows{{"1"}, {"2"}}));
}

// With commit_every set in the settings file the rows go in batches (through
// the embedded engine when asked to, as through a server): a close is heard
// after the batch in hand, which here holds every client (the one refused
// aside), where a run row by row stops after the second.
TEST_F(WindowRun, TheSettingsCommitIntervalSendsTheRowsInBatches)
{
    refuseClient(3);
    WindowEnvironment environment = op_.environment();
    environment.repaintIntervalMs = 0;
    environment.migrationOptions.batchesWhenEmbedded = true;
    Settings settings;
    settings.commitEvery = 1000;
    TfrmCarrelo& window = open(std::move(environment), target_, settings);
    op_.onShow = [&](const ShownBox&) { QCoreApplication::postEvent(&window, new QCloseEvent); };
    press();

    EXPECT_FALSE(window.isVisible());
    ASSERT_EQ(op_.shown.size(), 1u);
    EXPECT_EQ(statusLines(window), kTinyLog.mid(0, 7) + kReportLine);
    EXPECT_EQ(TargetReader(target_.embedded()).rows("CLIENTES", {"cast(CLI_COD as integer)"}, "CLI_ID"),
              (Rows{{"1"}, {"2"}, {"5"}}));
}

// A table whose block the server does not prepare: one status line says so,
// and its rows go one by one, each with its box.
TEST_F(WindowRun, ATableWhoseBlockDoesNotPrepareIsOneStatusLine)
{
    {
        TargetReader db(target_.embedded());
        db.execute("alter table CLIENTES drop CLI_SITE");
        db.execute("alter table CLIENTES add CLI_SITE computed by ('x')");
    }
    Settings settings;
    settings.commitEvery = 1000;
    WindowEnvironment environment = op_.environment();
    environment.migrationOptions.batchesWhenEmbedded = true;  // in batches, as through a server
    open(std::move(environment), target_, settings);
    press();

    const QStringList lines = statusLines(*window_);
    const QString said = QStringLiteral("Os registros da tabela cliente seguiram um a um: o servidor Firebird não "
                                        "preparou o bloco que leva vários registros de uma vez (");
    ASSERT_GT(lines.size(), 7);
    EXPECT_TRUE(lines[7].startsWith(said)) << lines[7].toStdString();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(said); }), 1);
    EXPECT_EQ(op_.shown.size(), 4u);
}

TEST_F(WindowRun, InterruptFromTheSystemDuringTheRunIsAClose)
{
    refuseClient(3);
    TfrmCarrelo& window = open(op_.environment(), target_);
    // SIGTERM, SIGHUP or the console's close while the third client's box is up.
    op_.onShow = [&](const ShownBox&) { op_.recorded.interrupt = true; };
    press();

    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.migration().running());
    EXPECT_EQ(statusLines(window), kTinyLog.mid(0, 7) + kReportLine);
    EXPECT_EQ(clients(target_), 2);
}

TEST_F(WindowRun, SecondPressIntoTheSameDatabaseAsksFirst)
{
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        TemporaryTargetDatabase target;
        op_.shown.clear();
        TfrmCarrelo& window = open(op_.environment(), target);
        press();
        ASSERT_TRUE(op_.shown.empty());
        op_.questionAnswer = yes;
        press();

        ASSERT_EQ(op_.shown.size(), 1u);
        const ShownBox& box = op_.shown[0];
        EXPECT_EQ(box.icon, QMessageBox::Question);
        EXPECT_EQ(box.caption, "Banco de dados já contém registros");
        EXPECT_TRUE(box.text.contains("CLIENTES: 4\n")) << box.text.toStdString();
        EXPECT_TRUE(box.text.endsWith("Deseja continuar mesmo assim?")) << box.text.toStdString();
        EXPECT_FALSE(box.busyPointer);
        const QStringList lines = statusLines(window);
        if (yes) {
            EXPECT_EQ(lines, kTinyLog + kReportLine + kTinyLog + kReportLine);
            EXPECT_EQ(clients(target), 8);
        } else {
            EXPECT_EQ(lines, kTinyLog + kReportLine + kTinyLog.mid(0, 4) +
                                 QStringList{"Transferência cancelada: o banco de dados já contém registros."} +
                                 kReportLine);
            EXPECT_EQ(clients(target), 4);
        }
        window_.reset();
    }
}

// A run that did not finish (stopped after three rows, as a power cut or a
// closed window leaves it): the next press asks to continue it in the
// records-held question's place, and Sim writes what is missing, none twice.
TEST_F(WindowRun, APressOverAnUnfinishedRunOffersToContinueItAndSimEndsItExactly)
{
    auto engineRun = [&](const TemporaryTargetDatabase& target, int stopAfterRows) {
        RecorderPort recorder;
        recorder.stopAfterRows = stopAfterRows;
        MigrationOptions options;
        options.writeReport = false;
        Migration migration(recorder, Settings{}, RegionalSettings::brazilian(), options);
        return migration.start(RunInputs{source_.string(), target.path(), "", ""});
    };
    TemporaryTargetDatabase plain;
    ASSERT_TRUE(engineRun(plain, 0));
    ASSERT_FALSE(engineRun(target_, 3));
    ASSERT_EQ(clients(target_), 3);

    TfrmCarrelo& window = open(op_.environment(), target_);
    op_.questionAnswer = true;
    press();

    ASSERT_EQ(op_.shown.size(), 1u);
    const ShownBox& box = op_.shown[0];
    EXPECT_EQ(box.icon, QMessageBox::Question);
    EXPECT_EQ(box.caption, "Transferência interrompida");
    EXPECT_TRUE(box.text.contains("CLIENTES: 3\n")) << box.text.toStdString();
    EXPECT_TRUE(box.text.endsWith("Deseja continuá-la de onde parou?")) << box.text.toStdString();
    const QStringList lines = statusLines(window);
    EXPECT_TRUE(lines.contains("Continuando a transferência interrompida de onde parou.")) << lines.join("\n").toStdString();
    EXPECT_EQ(lines.back(), kReportLineShown);
    EXPECT_EQ(clients(target_), 4);
    TargetReader continued(target_.embedded());
    TargetReader expected(plain.embedded());
    EXPECT_TRUE(comparableTables(continued) == comparableTables(expected));
}

TEST_F(WindowRun, SecondPressAfterChangingTheTargetWritesIntoTheNewDatabase)
{
    TemporaryTargetDatabase second;
    TfrmCarrelo& window = open(op_.environment(), target_);
    press();
    setTarget(second);
    press();

    EXPECT_EQ(statusLines(window), kTinyLog + kReportLine + kTinyLog + kReportLine);
    EXPECT_TRUE(op_.shown.empty());
    EXPECT_EQ(clients(target_), 4);
    EXPECT_EQ(clients(second), 4);
}

TEST_F(WindowRun, FailedConnectShowsTheGeneralErrorBoxAndOkReturnsToTheWindow)
{
    TfrmCarrelo& window = open(op_.environment(), target_);
    const QString missing = QString::fromStdString(folder_) + "/nao-existe.fdb";
    control<QLineEdit>(window, "Ed_Firebird")->setText(missing);
    op_.generalAnswer = true;  // OK
    press();

    ASSERT_EQ(op_.shown.size(), 1u);
    EXPECT_EQ(op_.shown[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_FALSE(op_.shown[0].text.isEmpty());
    EXPECT_FALSE(op_.shown[0].busyPointer);
    EXPECT_EQ(op_.recorded.endProgramCalls, 0);
    EXPECT_EQ(statusLines(window), QStringList{"Conectando ao banco de dados Firebird 2.5"} + kReportLine);
    EXPECT_TRUE(window.isVisible());

    // The operator corrects the path and starts again.
    setTarget(target_);
    press();
    EXPECT_EQ(statusLines(window),
              QStringList{"Conectando ao banco de dados Firebird 2.5"} + kReportLine + kTinyLog + kReportLine);
    EXPECT_EQ(clients(target_), 4);
}

TEST_F(WindowRun, AReportFolderThatCannotBeWrittenIsOneLineAtTheEndAndTheRunGoesOn)
{
    const fs::path blocker = fs::path(folder_) / "blocker";
    std::ofstream(blocker) << "a file where the documents folder should be";
    qputenv("XDG_DOCUMENTS_DIR", QByteArray::fromStdString(blocker.string()));
    TfrmCarrelo& window = open(op_.environment(), target_);
    press();

    const QStringList lines = statusLines(window);
    ASSERT_EQ(lines.size(), kTinyLog.size() + 1);
    EXPECT_EQ(lines.mid(0, kTinyLog.size()), kTinyLog);
    EXPECT_TRUE(lines.last().startsWith(
        QString::fromStdString("Não foi possível gravar o relatório da transferência em " +
                               (blocker / "Carrelo").string())))
        << lines.last().toStdString();
    EXPECT_TRUE(op_.shown.empty());
    EXPECT_EQ(TargetReader(target_.embedded()).count("ORDEMSERVICO"), 4);
}

}  // namespace
}  // namespace carrelo::test
