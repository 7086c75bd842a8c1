/*
 * Runs the stored tick on each timeout of a precise QTimer it owns; Start sets the interval, then
 * starts.
 */
#include "qt_sender_timer.h"

#include <utility>

QtSenderTimer::QtSenderTimer(std::function<void()> tick, QObject* parent)
    : QObject(parent), m_timer(this), m_tick(std::move(tick)) {
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // An empty tick is skipped.
        if (m_tick) m_tick();
    });
}

void QtSenderTimer::Start(int intervalMs) {
    m_timer.setInterval(intervalMs);
    m_timer.start();
}

void QtSenderTimer::Stop() {
    m_timer.stop();
}
