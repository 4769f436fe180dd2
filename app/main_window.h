#pragma once
// frmCarrelo: the program's one window. Its handlers read the edits and hand
// the run to the engine; the window itself keeps no run state beyond knowing
// that a close was asked for during a run.
#include <memory>
#include <optional>

#include <QWidget>

#include "app/window_port.h"
#include "app/window_seams.h"
#include "platform/regional_settings.h"
#include "platform/settings.h"
#include "transfer/migration.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace carrelo {

class TfrmCarrelo final : public QWidget {
    Q_OBJECT
public:
    TfrmCarrelo(Settings settings, RegionalSettings regional, WindowSeams seams = {},
                QWidget* parent = nullptr);
    ~TfrmCarrelo() override;

    // Paths named on the command line, in place of FormShow's defaults.
    void setPaths(const std::optional<QString>& accessPath,
                  const std::optional<QString>& firebirdPath);

    // The engine that runs for this window (tests read its summary).
    Migration& migration() { return *migration_; }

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
    void buildControls(const Settings& settings);
    void browse(QLineEdit& edit, const QString& filter);
    void reportUncaught(const char* message);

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

    WindowSeams seams_;
    bool shown_ = false;
    bool closeRequested_ = false;
    std::unique_ptr<WindowPort> port_;
    std::unique_ptr<Migration> migration_;  // after the port it reports to
};

}  // namespace carrelo
