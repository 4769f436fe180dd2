// The engine's port as the window gives it: each box drawn as the window
// logic makes it and the operator's answer given back, the pointer while a
// box is open, and the status list and the bar.
#include <gtest/gtest.h>

#include <QProgressBar>
#include <QTreeWidget>

#include "app/qt/busy_pointer.h"
#include "fakes.h"

namespace carrelo::test {
namespace {

const QString kInstructions = QStringLiteral(
    "\n\nPress OK to ignore and risk data corruption.\nPress Cancel to kill the program.");

class Port : public ::testing::Test {
protected:
    Operator op;
    TfrmCarrelo window{Settings{}, RegionalSettings::brazilian(), op.environment()};
    QTreeWidget& list = *control<QTreeWidget>(window, "Lv_registro");
    QProgressBar& bar = *control<QProgressBar>(window, "Bar");
    OperatorPort& port = window.port();
};

// Every box modal to the whole application, its text as plain as given, and
// the button clicked (or the key pressed) handed back to the logic: Cancel of
// the general error ends the program, Escape never does, and only Yes is yes.
TEST_F(Port, EachBoxDrawnAsMadeAndItsAnswerGivenBack)
{
    struct Case {
        const char* name;
        std::function<bool(OperatorPort&)> ask;  // what the answer came to
        bool generalAnswer, questionAnswer;
        std::optional<Qt::Key> key;
        QString caption, text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton, escapeButton;
        bool result;
        int ends;
    };
    const auto rowError = [](OperatorPort& p) {
        p.showRowError("ERRO  : \"violação CODCLI:7\" ;", "Erro Clientes");
        return true;
    };
    const auto generalError = [](OperatorPort& p) {
        p.showGeneralError("Falha de conexão");
        return true;
    };
    const auto question = [](OperatorPort& p) {
        return p.askYesNo("CLIENTES: 4\nDeseja continuar mesmo assim?", "Banco de dados já contém registros");
    };
    const QString questionCaption = "Banco de dados já contém registros";
    const QString questionText = "CLIENTES: 4\nDeseja continuar mesmo assim?";
    const QString generalText = "Falha de conexão." + kInstructions;
    const auto okCancel = QMessageBox::Ok | QMessageBox::Cancel;
    const auto yesNo = QMessageBox::Yes | QMessageBox::No;
    const Case cases[] = {
        {"row error", rowError, true, true, {}, "Erro Clientes", "ERRO  : \"violação CODCLI:7\" ;",
         QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok, true, 0},
        {"general error, OK", generalError, true, true, {}, "Carrelo", generalText, QMessageBox::Critical, okCancel,
         QMessageBox::Ok, QMessageBox::Ok, true, 0},
        {"general error, Cancel", generalError, false, true, {}, "Carrelo", generalText, QMessageBox::Critical,
         okCancel, QMessageBox::Ok, QMessageBox::Ok, true, 1},
        {"general error, Escape", generalError, false, true, Qt::Key_Escape, "Carrelo", generalText,
         QMessageBox::Critical, okCancel, QMessageBox::Ok, QMessageBox::Ok, true, 0},
        {"question, Yes", question, true, true, {}, questionCaption, questionText, QMessageBox::Question, yesNo,
         QMessageBox::No, QMessageBox::No, true, 0},
        {"question, No", question, true, false, {}, questionCaption, questionText, QMessageBox::Question, yesNo,
         QMessageBox::No, QMessageBox::No, false, 0},
        {"question, Escape", question, true, true, Qt::Key_Escape, questionCaption, questionText,
         QMessageBox::Question, yesNo, QMessageBox::No, QMessageBox::No, false, 0},
        {"question, Enter", question, true, true, Qt::Key_Return, questionCaption, questionText,
         QMessageBox::Question, yesNo, QMessageBox::No, QMessageBox::No, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        op.shown.clear();
        op.recorded.endProgramCalls = 0;
        op.generalAnswer = c.generalAnswer;
        op.questionAnswer = c.questionAnswer;
        op.answerKey = c.key;
        EXPECT_EQ(c.ask(port), c.result);
        EXPECT_EQ(op.recorded.endProgramCalls, c.ends);
        ASSERT_EQ(op.shown.size(), 1u);
        const ShownBox& box = op.shown[0];
        EXPECT_EQ(box.caption, c.caption);
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.icon, c.icon);
        EXPECT_EQ(box.buttons, c.buttons);
        EXPECT_EQ(box.defaultButton, c.defaultButton);
        EXPECT_EQ(box.escapeButton, c.escapeButton);
        EXPECT_TRUE(box.modal);
        EXPECT_EQ(box.textFormat, Qt::AutoText);
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(Port, BoxesShowTheOrdinaryPointerDuringARun)
{
    {
        BusyPointer busy;
        port.showRowError("ERRO  : \"falhou os:12\" ;", "Erro Ordem de Serviço");
        port.showGeneralError("Falha");
        EXPECT_NE(QApplication::overrideCursor(), nullptr);  // back for the rest of the run
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(op.shown.size(), 2u);
    EXPECT_EQ(op.shown[0].caption, "Erro Ordem de Serviço");
    EXPECT_EQ(op.shown[0].text, "ERRO  : \"falhou os:12\" ;");
    EXPECT_FALSE(op.shown[0].busyPointer);
    EXPECT_FALSE(op.shown[1].busyPointer);
}

TEST_F(Port, StatusLinesAndProgress)
{
    port.AdicionaStatus("Conectando ao banco de dados Firebird 2.5");
    port.AdicionaStatus("Isso pode demorar vários minutos,aguarde e não cancele a transferência.");
    ASSERT_EQ(list.topLevelItemCount(), 2);
    EXPECT_EQ(list.topLevelItem(1)->text(0),
              "Isso pode demorar vários minutos,aguarde e não cancele a transferência.");

    port.progressChanged(40, 17);
    EXPECT_EQ(bar.maximum(), 40);
    EXPECT_EQ(bar.value(), 17);
    // An empty table: an empty bar, not Qt's busy animation of a 0..0 range.
    port.progressChanged(0, 0);
    EXPECT_GT(bar.maximum(), bar.minimum());
    EXPECT_EQ(bar.value(), 0);
}

}  // namespace
}  // namespace carrelo::test
