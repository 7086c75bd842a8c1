#pragma once

#include <QElapsedTimer>

#include "platform/clocks.h"

// The system clock in UTC and local time, a monotonic clock and the user's
// short day and month names.
class QtClocks : public Clocks {
public:
    QtClocks();
    DateTime UtcNow() override;
    DateTime UtcNowMs(int& millisecond) override;
    DateTime LocalNow() override;
    int64_t MonotonicMs() override;
    std::string ShortDayName(int dayOfWeek) override;
    std::string ShortMonthName(int month) override;

private:
    QElapsedTimer m_elapsed;
};
