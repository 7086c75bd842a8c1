#pragma once

#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "core/clock_health_report.h"
#include "platform/clock_health.h"

class QWidget;

Q_DECLARE_LOGGING_CATEGORY(lcClock)

// Reads this computer's clock health now and then while the program runs:
// the time panel's tool tip and the clock status window state it, and a loss
// of the time source is logged.
class ClockHealthWatch : public QObject {
public:
    static constexpr int kIntervalMs = 60'000;

    ClockHealthWatch(ClockHealthService& service, QWidget* timePanel, QObject* parent = nullptr);

    // One reading, as the timer takes it.
    void Poll();
    // Also hands each reading on (the clock status model); the last one at once.
    void SetSink(std::function<void(const ClockHealth&)> sink);

private:
    ClockHealthService& m_service;
    QPointer<QWidget> m_timePanel;
    ClockHealthMonitor m_monitor;
    ClockHealth m_reading;
    std::function<void(const ClockHealth&)> m_sink;
    QTimer m_timer;
};
