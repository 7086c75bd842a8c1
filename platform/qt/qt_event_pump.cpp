/*
 * Waits in Qt's event loop until an event arrives, then handles those pending.
 */
#include "qt_event_pump.h"

#include <QCoreApplication>
#include <QEventLoop>

void QtEventPump::ProcessEvents() {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
