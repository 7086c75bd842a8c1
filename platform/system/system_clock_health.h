#pragma once

#include "platform/clock_health.h"

// The system's own report: on Linux the kernel's time-keeping state, read
// with adjtimex and never changed; elsewhere unknown.
class SystemClockHealth : public ClockHealthService {
public:
    [[nodiscard]] ClockHealth ReadClockHealth() override;
};

struct KernelTimeState {
    int result = 0;  // what adjtimex returned, -1 on failure
    int64_t maxErrorMicroseconds = 0;
    int64_t estimatedErrorMicroseconds = 0;
};
// How a kernel time-keeping state reads as clock health.
[[nodiscard]] ClockHealth ClockHealthOfKernelState(const KernelTimeState& state);
