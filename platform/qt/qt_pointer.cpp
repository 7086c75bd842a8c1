#include "qt_pointer.h"

#include <QCursor>
#include <QGuiApplication>

QtPointer::~QtPointer() {
    while (m_busy > 0) ShowNormal();
}

void QtPointer::ShowBusy() {
    // Without a GUI (or once it is gone) there is no cursor to change.
    if (qGuiApp == nullptr) return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    ++m_busy;
}

void QtPointer::ShowNormal() {
    // Only our own cursors are taken off the stack.
    if (m_busy == 0 || qGuiApp == nullptr) return;
    QGuiApplication::restoreOverrideCursor();
    --m_busy;
}
