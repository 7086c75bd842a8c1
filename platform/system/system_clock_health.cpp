#include "system_clock_health.h"

#if defined(__linux__)
#include <sys/timex.h>
#endif

namespace {

// The kernel's ceiling for the maximum error (NTP_PHASE_MAX): once the time
// source stops updating it, the error grows until it reaches this value.
constexpr int64_t kUnsynchronisedMaxErrorMicroseconds = 16'000'000;

}  // namespace

ClockHealth ClockHealthOfKernelState(const KernelTimeState& state) {
    ClockHealth health;
    if (state.result < 0) return health;
    // The maximum error decides, as for systemd's timedated: the unsynchronised
    // status flag is also set by time daemons that only keep the kernel off the RTC.
    if (state.maxErrorMicroseconds >= kUnsynchronisedMaxErrorMicroseconds) {
        health.sync = ClockSync::NotSynchronised;
        return health;
    }
    health.sync = ClockSync::Synchronised;
    health.estimatedErrorMicroseconds = state.estimatedErrorMicroseconds;
    health.maximumErrorMicroseconds = state.maxErrorMicroseconds;
    return health;
}

ClockHealth SystemClockHealth::ReadClockHealth() {
#if defined(__linux__)
    timex tx{};
    tx.modes = 0;  // read only
    KernelTimeState state;
    state.result = adjtimex(&tx);
    state.maxErrorMicroseconds = tx.maxerror;
    state.estimatedErrorMicroseconds = tx.esterror;
    return ClockHealthOfKernelState(state);
#else
    return {};
#endif
}
