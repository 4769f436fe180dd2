#include "app/qt/file_chooser.h"

namespace carrelo {

QtFileChooser::QtFileChooser(QWidget* parent) : dialog_(parent)
{
    dialog_.setObjectName(QStringLiteral("OPD_AbreArquivo"));
    dialog_.setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name that does not exist is accepted: the window reports it.
    dialog_.setFileMode(QFileDialog::AnyFile);
}

std::optional<QString> QtFileChooser::choose(const QString& filter)
{
    dialog_.setNameFilter(filter);
    if (dialog_.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog_.selectedFiles();
    if (files.isEmpty())
        return std::nullopt;
    return files.first();
}

}  // namespace carrelo
