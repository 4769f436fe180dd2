// SIGTERM while a row's box waits for the operator, as a real signal to the
// real window: the box closes without the operator, the run stops after the
// row in hand with what it wrote committed, and the window closes. A program
// of its own, because catching the signal is for the whole process and for
// good, as it is in the program.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "app/qt/main_window.h"
#include "platform/terminal.h"
#include "testkit/workshop.h"
#include "tests/app_logic/fake_shell.h"
#include "tests/support/target_database.h"
#include "tests/transfer/target_reader.h"
#include "tests/transfer/tiny_workshop_log.h"

namespace carrelo::test {
namespace {

namespace fs = std::filesystem;

TEST(WindowSignal, SigtermWhileARowBoxWaitsClosesTheBoxStopsTheRunAndClosesTheWindow)
{
    const std::string folder = makeTemporaryFolder();
    const fs::path source = fs::path(folder) / "TAROVE.MDB";
    testkit::WorkshopOptions workshop;
    workshop.size = testkit::WorkshopSize::Tiny;
    testkit::writeWorkshop(source, workshop);
    qputenv("XDG_DOCUMENTS_DIR", QByteArray::fromStdString(folder + "/Documentos"));
    TemporaryTargetDatabase target;
    TargetReader(target.embedded())
        .execute("alter table CLIENTES add constraint CK_RECUSADO check (CLI_COD <> 3)");

    // The real box, which nobody answers.
    Recorded recorded;
    WindowEnvironment environment = recordingEnvironment(recorded, "/srv/Migra/");
    environment.interruptRequested = nullptr;  // the platform's flag, which the signal sets
    environment.host = "";
    auto window = std::make_unique<TfrmCarrelo>(Settings{}, RegionalSettings::brazilian(), std::move(environment));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->findChild<QLineEdit*>("Ed_Access")->setText(QString::fromStdString(source.string()));
    window->findChild<QLineEdit*>("Ed_Firebird")->setText(QString::fromStdString(target.path()));

    bool signalled = false;
    bool stillOpen = false;
    QElapsedTimer sinceSignal;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        if (signalled) {
            // Answered here only so that the test ends: the window failed.
            if (sinceSignal.elapsed() > 10000) {
                stillOpen = true;
                box->button(QMessageBox::Ok)->click();
            }
            return;
        }
        signalled = true;
        sinceSignal.start();
        // To the process, as `kill` sends it: the program's signal thread takes it.
        kill(getpid(), SIGTERM);
    });
    watcher.start(20);
    window->findChild<QPushButton*>("Button1")->click();
    watcher.stop();

    ASSERT_TRUE(signalled) << "no box was shown";
    EXPECT_FALSE(stillOpen) << "the box was still open 10 seconds after SIGTERM";
    // Closed well within the 20 seconds that the window used to stay.
    EXPECT_LT(sinceSignal.elapsed(), 5000);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(window->migration().running());
    auto* list = window->findChild<QTreeWidget*>("Lv_registro");
    std::vector<std::string> lines;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        lines.push_back(list->topLevelItem(i)->text(0).toStdString());
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 7),
              std::vector<std::string>(tinyWorkshopLog().begin(), tinyWorkshopLog().begin() + 7));
    EXPECT_TRUE(lines.back().starts_with("Relatório da transferência: ")) << lines.back();
    window.reset();
    EXPECT_EQ(TargetReader(target.embedded()).rows("CLIENTES", {"cast(CLI_COD as integer)"}, "CLI_ID"),
              (Rows{{"1"}, {"2"}}));
    EXPECT_EQ(recorded.endProgramCalls, 0);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace carrelo::test

int main(int argc, char* argv[])
{
    // As the program does at its start, before the Firebird client library loads.
    carrelo::catchInterrupt();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Carrelo"));
    return RUN_ALL_TESTS();
}
