#include "app/qt/password_edit.h"

#include <QProxyStyle>

namespace carrelo {
namespace {

class HashPasswordStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '#';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

HashPasswordEdit::HashPasswordEdit(QWidget* parent) : QLineEdit(parent)
{
    // The edit does not own a style it is given; as its child the style lives
    // exactly as long as the edit.
    auto* style = new HashPasswordStyle;
    style->setParent(this);
    setStyle(style);
    setEchoMode(QLineEdit::Password);
}

}  // namespace carrelo
