#include "app/window_port.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QTreeWidget>

#include "app/busy_pointer.h"
#include "transfer/run_report.h"

namespace carrelo {

WindowPort::WindowPort(QTreeWidget& list, QProgressBar& bar, MessageBoxes& boxes,
                       std::function<bool()> stopRequested, std::function<void()> endProgram,
                       int repaintIntervalMs)
    : list_(list), bar_(bar), boxes_(boxes), stopRequested_(std::move(stopRequested)),
      endProgram_(std::move(endProgram)), repaintIntervalMs_(repaintIntervalMs)
{
}

void WindowPort::AdicionaStatus(const std::string& line)
{
    // Appended only; the list is not scrolled to it, the operator scrolls.
    new QTreeWidgetItem(&list_, QStringList{QString::fromStdString(line)});
}

void WindowPort::progressChanged(int maximum, int position)
{
    // A range of 0..0 would make Qt draw a busy animation; an empty table
    // shows an empty bar instead.
    bar_.setRange(0, maximum > 0 ? maximum : 1);
    bar_.setValue(maximum > 0 ? position : 0);
}

void WindowPort::showRowError(const std::string& text, const std::string& caption)
{
    PointerForOperator pointer;
    boxes_.rowError(QString::fromStdString(text), QString::fromStdString(caption));
}

void WindowPort::processPendingMessages()
{
    QCoreApplication::processEvents();
    sinceRepaint_.start();
}

void WindowPort::showGeneralError(const std::string& message)
{
    bool goOn = false;
    {
        PointerForOperator pointer;
        goOn = boxes_.generalError(QString::fromStdString(message));
    }
    if (!goOn)
        endProgram_();
}

bool WindowPort::askYesNo(const std::string& text, const std::string& caption)
{
    PointerForOperator pointer;
    return boxes_.question(QString::fromStdString(text), QString::fromStdString(caption));
}

bool WindowPort::stopRequested()
{
    return stopRequested_();
}

void WindowPort::rowDone()
{
    if (sinceRepaint_.isValid() && sinceRepaint_.elapsed() < repaintIntervalMs_)
        return;
    // Repaints the bar and the list; clicks and keys wait for the next
    // processing point, while a close request from the window system gets
    // through and stops the run at the next row.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    sinceRepaint_.start();
}

// The run's last status line says where its report is, or that there is none.
void WindowPort::reportWritten(const std::string& htmlPath)
{
    AdicionaStatus("Relatório da transferência: " + htmlPath);
}

void WindowPort::rowsGoOneByOne(const std::string& sourceTable, const std::string& reason)
{
    AdicionaStatus(oneByOneText(sourceTable, reason));
}

void WindowPort::reportFailed(const std::string& path, const std::string& reason)
{
    AdicionaStatus("Não foi possível gravar o relatório da transferência em " + path + ": " + reason);
}

}  // namespace carrelo
