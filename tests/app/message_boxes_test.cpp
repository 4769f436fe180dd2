// The boxes the operator answers: their texts, icons and buttons, what OK and
// Cancel of the general error box do, and the pointer while a box is open.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "app/qt/busy_pointer.h"
#include "app/qt/message_boxes.h"
#include "fakes.h"

namespace carrelo::test {
namespace {

const QString kInstructions = QStringLiteral(
    "\n\nPress OK to ignore and risk data corruption.\nPress Cancel to kill the program.");

struct TextCase {
    const char* label;
    const char* message;
    const char* firstPart;
};

void PrintTo(const TextCase& c, std::ostream* out)
{
    *out << c.label;
}

class GeneralErrorText : public ::testing::TestWithParam<TextCase> {};

TEST_P(GeneralErrorText, FullStopOnceThenTheInstructions)
{
    EXPECT_EQ(generalErrorText(QString::fromUtf8(GetParam().message)),
              QString::fromUtf8(GetParam().firstPart) + kInstructions);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, GeneralErrorText,
    ::testing::Values(
        TextCase{"without_full_stop", "Arquivo não encontrado", "Arquivo não encontrado."},
        TextCase{"with_full_stop", "I/O error for file \"x.fdb\".", "I/O error for file \"x.fdb\"."},
        TextCase{"ellipsis", "Aguarde...", "Aguarde..."},
        TextCase{"two_lines", "linha 1\nlinha 2", "linha 1\nlinha 2."}));

struct BoxCase {
    const char* name;
    std::function<std::unique_ptr<QMessageBox>()> make;
    QString caption;
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
};

TEST(MessageBoxes, CaptionTextIconAndButtons)
{
    const BoxCase cases[] = {
        {"row error",
         [] { return makeRowErrorBox("ERRO  : \"violação CODCLI:7\" ;", "Erro Clientes", nullptr); },
         "Erro Clientes", "ERRO  : \"violação CODCLI:7\" ;", QMessageBox::NoIcon, QMessageBox::Ok},
        {"open error", [] { return makeOpenErrorBox(nullptr); }, "Erro ao Abrir",
         "O arquivo especificado não existe.", QMessageBox::Critical, QMessageBox::Ok},
        {"general error", [] { return makeGeneralErrorBox("Falha de conexão", nullptr); }, "Carrelo",
         "Falha de conexão." + kInstructions, QMessageBox::Critical,
         QMessageBox::Ok | QMessageBox::Cancel},
        {"question", [] { return makeQuestionBox("CLIENTES: 4\nDeseja continuar mesmo assim?", "Banco de dados já contém registros", nullptr); },
         "Banco de dados já contém registros", "CLIENTES: 4\nDeseja continuar mesmo assim?",
         QMessageBox::Question, QMessageBox::Yes | QMessageBox::No},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto box = c.make();
        EXPECT_EQ(box->windowTitle(), c.caption);
        EXPECT_EQ(box->text(), c.text);
        EXPECT_EQ(box->icon(), c.icon);
        EXPECT_EQ(box->standardButtons(), c.buttons);
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(box->textFormat(), Qt::AutoText);
    }
}

// The real boxes, shown modally and answered by a click from inside their loop.
TEST(MessageBoxes, ShownModallyAndAnswered)
{
    QtMessageBoxes boxes(nullptr);
    QString shown;
    bool answered = false;
    auto answer = [&](QMessageBox::StandardButton button) {
        answered = false;
        QTimer::singleShot(0, [&, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            shown = box->text();
            box->button(button)->click();
            answered = true;
        });
    };

    answer(QMessageBox::Ok);
    EXPECT_EQ(boxes.show(generalErrorBox("Falha")), BoxButton::Ok);
    EXPECT_TRUE(answered);
    EXPECT_EQ(shown, "Falha." + kInstructions);

    answer(QMessageBox::Cancel);
    EXPECT_EQ(boxes.show(generalErrorBox("Falha")), BoxButton::Cancel);
    EXPECT_TRUE(answered);

    answer(QMessageBox::Ok);
    EXPECT_EQ(boxes.show(rowErrorBox("ERRO  : \"x\" ;", "Erro Marcas")), BoxButton::Ok);
    EXPECT_TRUE(answered);
    EXPECT_EQ(shown, "ERRO  : \"x\" ;");

    answer(QMessageBox::Yes);
    EXPECT_EQ(boxes.show(questionBox("Deseja continuar mesmo assim?", "Banco de dados já contém registros")),
              BoxButton::Yes);
    EXPECT_TRUE(answered);
    answer(QMessageBox::No);
    EXPECT_EQ(boxes.show(questionBox("Deseja continuar mesmo assim?", "Banco de dados já contém registros")),
              BoxButton::No);
    EXPECT_TRUE(answered);
}

// Enter and Escape without a choice answer No: nothing is duplicated by accident.
TEST(MessageBoxes, TheQuestionAnswersNoUnlessYesIsChosen)
{
    for (const int key : {Qt::Key_Escape, Qt::Key_Return}) {
        SCOPED_TRACE(key);
        auto box = makeQuestionBox("Deseja continuar mesmo assim?", "Banco de dados já contém registros", nullptr);
        EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::No));
        EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::No));
        QTimer::singleShot(0, [&box, key] {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(box->focusWidget() ? box->focusWidget() : box.get(), &press);
        });
        EXPECT_EQ(box->exec(), QMessageBox::No);
    }
}

// The engine's port as the window gives it: what the window logic shows
// through the window's list, bar and boxes.
class Port : public ::testing::Test {
protected:
    Operator op;
    TfrmCarrelo window{Settings{}, RegionalSettings::brazilian(), fakeSeams(op)};
    QTreeWidget& list = *control<QTreeWidget>(window, "Lv_registro");
    QProgressBar& bar = *control<QProgressBar>(window, "Bar");
    FakeBoxes& boxes = *op.boxes;
    int& ends = op.endProgramCalls;
    OperatorPort& port = window.port();
};

TEST_F(Port, GeneralErrorOkGoesOnCancelEndsTheProgram)
{
    boxes.generalAnswer = true;
    port.showGeneralError("Falha de conexão");
    EXPECT_EQ(ends, 0);
    boxes.generalAnswer = false;
    port.showGeneralError("Falha de conexão");
    EXPECT_EQ(ends, 1);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, "Falha de conexão");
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
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].caption, "Erro Ordem de Serviço");
    EXPECT_EQ(boxes.shown[0].text, "ERRO  : \"falhou os:12\" ;");
    EXPECT_FALSE(boxes.shown[0].busyPointer);
    EXPECT_FALSE(boxes.shown[1].busyPointer);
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
