/*
 * Implements the engine's operator port over a Qt tree list, a progress bar and the message-box
 * seam. Status lines become new list items, and an empty table shows an empty bar rather than Qt's
 * busy animation. Each box shows the operator pointer while it is open, and a general error ends
 * the program through endProgram_ unless its box answers to go on.
 */
#pragma once
// The engine's operator port as the window implements it: status lines go to
// Lv_registro, progress to Bar, boxes through the message-box seam.
#include <functional>

#include <QElapsedTimer>

#include "app/window_seams.h"
#include "transfer/operator_port.h"

class QProgressBar;
class QTreeWidget;

namespace carrelo {

class WindowPort final : public OperatorPort {
public:
    WindowPort(QTreeWidget& list, QProgressBar& bar, MessageBoxes& boxes,
               std::function<bool()> stopRequested, std::function<void()> endProgram,
               int repaintIntervalMs = 50);

    void AdicionaStatus(const std::string& line) override;
    void progressChanged(int maximum, int position) override;
    void showRowError(const std::string& text, const std::string& caption) override;
    void processPendingMessages() override;
    void showGeneralError(const std::string& message) override;
    bool askYesNo(const std::string& text, const std::string& caption) override;
    bool stopRequested() override;
    void rowDone() override;
    void reportWritten(const std::string& htmlPath) override;
    void reportFailed(const std::string& path, const std::string& reason) override;
    void rowsGoOneByOne(const std::string& sourceTable, const std::string& reason) override;

private:
    QTreeWidget& list_;
    QProgressBar& bar_;
    MessageBoxes& boxes_;
    std::function<bool()> stopRequested_;
    std::function<void()> endProgram_;
    int repaintIntervalMs_;
    // Invalid until events are first processed, so the first rowDone always repaints; after that,
    // with the default 50 ms, a row finished 30 ms after the last repaint returns without
    // processing events.
    QElapsedTimer sinceRepaint_;
};

}  // namespace carrelo
