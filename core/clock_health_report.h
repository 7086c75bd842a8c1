#pragma once

#include <string>

#include "platform/clock_health.h"

// One line on this computer's clock, as the system reports it (UTF-8).
[[nodiscard]] std::string ClockHealthText(const ClockHealth& health);
// "0.5 ms", "850 \u00b5s", "1.2 s".
[[nodiscard]] std::string ClockErrorText(int64_t microseconds);

// Follows the readings while the program runs, to tell when the clock loses
// or regains its time source.
class ClockHealthMonitor {
public:
    enum class Change { None, Lost, Regained };
    Change Update(const ClockHealth& health);
    [[nodiscard]] const ClockHealth& Last() const { return m_last; }

private:
    ClockHealth m_last;
};
