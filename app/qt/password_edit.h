#pragma once
#include <QLineEdit>

namespace carrelo {

// A password edit that echoes every character as "#" whatever the platform's
// own password character is.
class HashPasswordEdit final : public QLineEdit {
    Q_OBJECT
public:
    explicit HashPasswordEdit(QWidget* parent = nullptr);
};

}  // namespace carrelo
