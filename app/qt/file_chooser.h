#pragma once
#include <QFileDialog>

#include "app/qt/window_seams.h"

namespace carrelo {

// OPD_AbreArquivo: one open-file dialog shared by both browse buttons, so it
// remembers the folder and the name last confirmed through either of them.
class QtFileChooser final : public FileChooser {
public:
    explicit QtFileChooser(QWidget* parent);
    std::optional<QString> choose(const QString& filter) override;
    QFileDialog& dialog() { return dialog_; }

private:
    QFileDialog dialog_;
};

}  // namespace carrelo
