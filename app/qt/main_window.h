#pragma once
// frmCarrelo with Qt widgets, the window of the Linux build. It draws and
// forwards: what a press, a browse, a close or a request from the system
// does is decided by WindowLogic, which is also the engine's port. The boxes
// and the open-file dialog are its own; what it needs of the system it takes
// from the logic's WindowEnvironment.
#include <memory>
#include <optional>

#include <QWidget>

#include "app/logic/window_logic.h"
#include "common/regional_settings.h"
#include "platform/settings.h"
#include "transfer/migration.h"

class QFileDialog;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace carrelo {

class TfrmCarrelo final : public QWidget, private WindowShell {
    Q_OBJECT
public:
    TfrmCarrelo(Settings settings, RegionalSettings regional, WindowEnvironment environment = {},
                QWidget* parent = nullptr);
    ~TfrmCarrelo() override;

    // Paths named on the command line, in place of FormShow's defaults.
    void setPaths(const std::optional<QString>& accessPath,
                  const std::optional<QString>& firebirdPath);

    // The engine that runs for this window (tests read its summary), and the
    // port it reports to.
    Migration& migration() { return logic_->migration(); }
    OperatorPort& port() { return *logic_; }

public slots:
    void FormShow();
    void Bt_AccessClick();
    void Bt_FirebirdClick();
    void Button1Click();
    void FormClose();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    QLineEdit* edit(Edit which) const;

    // What the logic has drawn and shown.
    std::string text(Edit edit) override;
    void setText(Edit edit, const std::string& text) override;
    void clearStatusLines() override;
    void addStatusLine(const std::string& line) override;
    void showProgress(int maximum, int position) override;
    BoxButton showBox(const OperatorBox& box) override;
    std::optional<std::string> chooseFile(const FileFilter& filter) override;
    void closeOpenDialogs() override;
    void startRun(const RunInputs& inputs) override;
    void processPendingMessages() override;
    void rowDone() override;
    void closeWindow() override;

    QLineEdit* Ed_Access = nullptr;
    QLineEdit* Ed_Firebird = nullptr;
    QToolButton* Bt_Access = nullptr;
    QToolButton* Bt_Firebird = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* Button1 = nullptr;
    QProgressBar* Bar = nullptr;
    QTreeWidget* Lv_registro = nullptr;
    QLineEdit* Ed_senha = nullptr;
    QLabel* Label3 = nullptr;
    // One open-file dialog for both browse buttons, so that it remembers the
    // folder and the name last confirmed through either; made at the first browse.
    QFileDialog* OPD_AbreArquivo = nullptr;

    bool shown_ = false;
    std::unique_ptr<WindowLogic> logic_;
};

}  // namespace carrelo
