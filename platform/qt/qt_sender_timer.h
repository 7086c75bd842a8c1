#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

#include "platform/timer.h"

// The sender's periodic timer: a precise QTimer whose every timeout runs the
// tick it was given.
class QtSenderTimer : public QObject, public Timer {
    Q_OBJECT
public:
    explicit QtSenderTimer(std::function<void()> tick, QObject* parent = nullptr);
    void Start(int intervalMs) override;
    void Stop();
    [[nodiscard]] const QTimer& timer() const { return m_timer; }

private:
    QTimer m_timer;
    std::function<void()> m_tick;
};
