// The two browse buttons over the shared open-file dialog: what a confirmed
// file, a confirmed missing name and a cancel do to the edit, and the
// "Erro ao Abrir" box.
#include <gtest/gtest.h>

#include <fstream>

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/qt/file_chooser.h"
#include "fakes.h"

namespace carrelo::test {
namespace {

enum class Answer { ExistingFile, MissingName, Folder, Cancel };

struct BrowseCase {
    const char* button;
    const char* edit;
    const char* filter;
    Answer answer;
    bool editChanges;
    int openErrors;
};

const BrowseCase kBrowseCases[] = {
    {"Bt_Access", "Ed_Access", "Banco(*.mdb)", Answer::ExistingFile, true, 0},
    {"Bt_Access", "Ed_Access", "Banco(*.mdb)", Answer::MissingName, true, 1},
    {"Bt_Access", "Ed_Access", "Banco(*.mdb)", Answer::Folder, true, 1},
    {"Bt_Access", "Ed_Access", "Banco(*.mdb)", Answer::Cancel, false, 0},
    {"Bt_Firebird", "Ed_Firebird", "Banco(*.fdb)", Answer::ExistingFile, true, 0},
    {"Bt_Firebird", "Ed_Firebird", "Banco(*.fdb)", Answer::MissingName, true, 1},
    {"Bt_Firebird", "Ed_Firebird", "Banco(*.fdb)", Answer::Cancel, false, 0},
};

void PrintTo(const BrowseCase& c, std::ostream* out)
{
    const char* answers[] = {"existing_file", "missing_name", "folder", "cancel"};
    *out << c.button << "_" << answers[static_cast<int>(c.answer)];
}

class BrowseWindow : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Operator op;
    TfrmCarrelo window{Settings{}, RegionalSettings::brazilian(), fakeSeams(op)};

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
};

class Browse : public BrowseWindow, public ::testing::WithParamInterface<BrowseCase> {};

TEST_P(Browse, FillsTheEditAndReportsANameThatIsNoFile)
{
    const BrowseCase& c = GetParam();
    std::optional<QString> answer;
    switch (c.answer) {
    case Answer::ExistingFile: answer = existingFile("Banco Velho.db"); break;
    case Answer::MissingName: answer = dir.filePath("não existe.mdb"); break;
    case Answer::Folder: answer = dir.path(); break;
    case Answer::Cancel: break;
    }
    op.chooser->answers.push_back(answer);
    auto* edit = control<QLineEdit>(window, c.edit);
    const QString before = edit->text();

    control<QToolButton>(window, c.button)->click();

    EXPECT_EQ(op.chooser->filters, std::vector<QString>{QString::fromLatin1(c.filter)});
    EXPECT_EQ(edit->text(), c.editChanges ? *answer : before);
    ASSERT_EQ(static_cast<int>(op.boxes->shown.size()), c.openErrors);
    if (c.openErrors > 0) {
        EXPECT_EQ(op.boxes->shown.front().kind, "open");
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, Browse, ::testing::ValuesIn(kBrowseCases));

TEST_F(BrowseWindow, CancelAfterTheOtherButtonChoseAFileShowsNothing)
{
    op.chooser->answers = {existingFile("origem.mdb"), std::nullopt};
    auto* firebird = control<QLineEdit>(window, "Ed_Firebird");
    const QString before = firebird->text();
    control<QToolButton>(window, "Bt_Access")->click();
    control<QToolButton>(window, "Bt_Firebird")->click();
    EXPECT_EQ(firebird->text(), before);
    EXPECT_TRUE(op.boxes->shown.empty());
}

// The real dialog behind the seam, answered from inside its own loop.
class SharedDialog : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QtFileChooser chooser{nullptr};

    std::optional<QString> chooseAnswering(const QString& filter, std::function<void(QFileDialog&)> answer)
    {
        QTimer::singleShot(0, [&] { answer(chooser.dialog()); });
        return chooser.choose(filter);
    }
};

TEST_F(SharedDialog, ConfirmsAnExistingOrTypedNameAndCancels)
{
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(chooser.dialog().objectName(), "OPD_AbreArquivo");
    const QString existing = dir.filePath("TAROVE.MDB");
    std::ofstream(existing.toStdString()) << "x";

    auto confirmed = chooseAnswering("Banco(*.mdb)", [&](QFileDialog& d) {
        d.selectFile(existing);
        static_cast<QDialog&>(d).accept();  // as the Open button does
    });
    EXPECT_EQ(chooser.dialog().nameFilters(), QStringList{"Banco(*.mdb)"});
    ASSERT_TRUE(confirmed.has_value());
    EXPECT_EQ(QDir::cleanPath(*confirmed), QDir::cleanPath(existing));

    const QString typed = dir.filePath("digitado.fdb");
    auto typedName = chooseAnswering("Banco(*.fdb)", [&](QFileDialog& d) {
        // The operator types a new name into the dialog's name field.
        auto* nameField = d.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(nameField, nullptr);
        nameField->clear();
        QTest::keyClicks(nameField, "digitado.fdb");
        static_cast<QDialog&>(d).accept();  // as the Open button does
    });
    EXPECT_EQ(chooser.dialog().nameFilters(), QStringList{"Banco(*.fdb)"});
    ASSERT_TRUE(typedName.has_value());
    EXPECT_EQ(QDir::cleanPath(*typedName), QDir::cleanPath(typed));

    EXPECT_FALSE(chooseAnswering("Banco(*.mdb)", [](QFileDialog& d) { d.reject(); }).has_value());
}

TEST(SharedDialogOwner, BothButtonsUseTheWindowsOneDialog)
{
    TfrmCarrelo window(Settings{}, RegionalSettings::brazilian(), WindowSeams{});
    EXPECT_EQ(window.findChildren<QFileDialog*>("OPD_AbreArquivo").size(), 1);
}

}  // namespace
}  // namespace carrelo::test
