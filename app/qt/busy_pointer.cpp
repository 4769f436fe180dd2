/*
 * BusyPointer pushes a busy override cursor for its lifetime. PointerForOperator pops the topmost
 * override while it lives and pushes a busy one back when it ends, but only if it had popped one.
 */
#include "app/qt/busy_pointer.h"

#include <QApplication>
#include <QCursor>

namespace carrelo {

BusyPointer::BusyPointer()
{
    QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
}

BusyPointer::~BusyPointer()
{
    QApplication::restoreOverrideCursor();
}

PointerForOperator::PointerForOperator()
{
    if (QApplication::overrideCursor() != nullptr) {
        QApplication::restoreOverrideCursor();
        lifted_ = true;
    }
}

PointerForOperator::~PointerForOperator()
{
    if (lifted_)
        QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
}

}  // namespace carrelo
