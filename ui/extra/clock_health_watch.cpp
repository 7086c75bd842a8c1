/*
 * Polls a ClockHealthService once a minute from construction on, and hands each reading to an
 * optional sink, the time panel's tool tip and the log. The last reading is kept, so a sink set
 * later gets it at once. The monitor's Update result decides whether a loss or a regain of the
 * time source is logged.
 */
#include "clock_health_watch.h"

#include <QWidget>

Q_LOGGING_CATEGORY(lcClock, "velmkronvex.clock")

ClockHealthWatch::ClockHealthWatch(ClockHealthService& service, QWidget* timePanel, QObject* parent)
    : QObject(parent), m_service(service), m_timePanel(timePanel) {
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ClockHealthWatch::Poll);
    m_timer.start();
    // The first reading is taken now, so the tool tip and m_reading hold a real value before the
    // first tick a minute later.
    Poll();
}

void ClockHealthWatch::SetSink(std::function<void(const ClockHealth&)> sink) {
    m_sink = std::move(sink);
    if (m_sink) m_sink(m_reading);
}

void ClockHealthWatch::Poll() {
    const ClockHealth health = m_service.ReadClockHealth();
    m_reading = health;
    if (m_sink) m_sink(health);
    const QString text = QString::fromUtf8(ClockHealthText(health));
    // The panel is held by a QPointer, so once it is destroyed the tool tip is skipped.
    if (m_timePanel) m_timePanel->setToolTip(text);
    switch (m_monitor.Update(health)) {
        case ClockHealthMonitor::Change::Lost:
            qCWarning(lcClock, "this computer's clock lost its time source; the clocks are set from it");
            break;
        case ClockHealthMonitor::Change::Regained:
            qCInfo(lcClock, "this computer's clock is synchronised to a time source again");
            break;
        case ClockHealthMonitor::Change::None:
            break;
    }
}
