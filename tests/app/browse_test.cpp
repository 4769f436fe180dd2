// The two browse buttons over the window's one open-file dialog: each opens
// it with its filter and hands the operator's answer to the logic, which
// fills its edit; the "Erro ao Abrir" box as drawn.
#include <gtest/gtest.h>

#include <fstream>

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "fakes.h"

namespace carrelo::test {
namespace {

class Browse : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Operator op;
    TfrmCarrelo window{Settings{}, RegionalSettings::brazilian(), op.environment()};

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        window.show();
    }

    QString existingFile(const char* name)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        std::ofstream(path.toStdString()) << "x";
        return path;
    }

    QString text(const char* edit) { return QDir::cleanPath(control<QLineEdit>(window, edit)->text()); }
};

TEST_F(Browse, EachButtonFillsItsEditFromTheDialog)
{
    enum class Answer { ExistingFile, MissingName, Cancel };
    struct Case {
        const char* button;
        const char* edit;
        const char* filter;
        Answer answer;
    };
    const Case cases[] = {
        {"Bt_Access", "Ed_Access", "Banco(*.mdb)", Answer::ExistingFile},
        {"Bt_Firebird", "Ed_Firebird", "Banco(*.fdb)", Answer::MissingName},
        {"Bt_Access", "Ed_Access", "Banco(*.mdb)", Answer::Cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + std::to_string(static_cast<int>(c.answer)));
        std::optional<QString> answer;
        if (c.answer == Answer::ExistingFile)
            answer = existingFile("Banco Velho.db");
        else if (c.answer == Answer::MissingName)
            answer = dir.filePath("não existe.mdb");
        op.files = {answer};
        op.filters.clear();
        op.shown.clear();
        const QString before = text(c.edit);

        control<QToolButton>(window, c.button)->click();

        EXPECT_EQ(op.filters, std::vector<QString>{QString::fromLatin1(c.filter)});
        EXPECT_EQ(text(c.edit), answer ? QDir::cleanPath(*answer) : before);
        if (c.answer == Answer::MissingName) {
            ASSERT_EQ(op.shown.size(), 1u);
            EXPECT_EQ(op.shown[0].caption, "Erro ao Abrir");
            EXPECT_EQ(op.shown[0].text, "O arquivo especificado não existe.");
            EXPECT_EQ(op.shown[0].icon, QMessageBox::Critical);
            EXPECT_EQ(op.shown[0].buttons, QMessageBox::Ok);
            EXPECT_TRUE(op.shown[0].modal);
            EXPECT_EQ(op.shown[0].textFormat, Qt::AutoText);
        } else {
            EXPECT_TRUE(op.shown.empty());
        }
    }
}

// Both buttons share OPD_AbreArquivo: the second opens where the first was
// confirmed; a name typed into it is taken as typed, and a cancel after the
// other button chose a file leaves everything as it was.
TEST_F(Browse, OneDialogForBothButtons)
{
    const QString existing = existingFile("TAROVE.MDB");
    op.files = {existing};
    control<QToolButton>(window, "Bt_Access")->click();
    EXPECT_EQ(text("Ed_Access"), QDir::cleanPath(existing));

    QString openedIn;
    op.onDialog = [&](QFileDialog& d) {
        openedIn = d.directory().absolutePath();
        auto* nameField = d.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(nameField, nullptr);
        nameField->clear();
        QTest::keyClicks(nameField, "digitado.fdb");
        static_cast<QDialog&>(d).accept();  // as the Open button does
    };
    control<QToolButton>(window, "Bt_Firebird")->click();
    EXPECT_EQ(QDir::cleanPath(openedIn), QDir::cleanPath(dir.path()));
    EXPECT_EQ(text("Ed_Firebird"), QDir::cleanPath(dir.filePath("digitado.fdb")));
    ASSERT_EQ(op.shown.size(), 1u);  // it does not exist
    EXPECT_EQ(op.shown[0].caption, "Erro ao Abrir");

    op.onDialog = nullptr;
    op.files = {existing, std::nullopt};
    control<QToolButton>(window, "Bt_Access")->click();
    const QString firebird = text("Ed_Firebird");
    control<QToolButton>(window, "Bt_Firebird")->click();
    EXPECT_EQ(text("Ed_Firebird"), firebird);
    EXPECT_EQ(op.shown.size(), 1u);

    EXPECT_EQ(op.filters, (std::vector<QString>{"Banco(*.mdb)", "Banco(*.fdb)", "Banco(*.mdb)", "Banco(*.fdb)"}));
    EXPECT_EQ(window.findChildren<QFileDialog*>("OPD_AbreArquivo").size(), 1);
}

}  // namespace
}  // namespace carrelo::test
