/*
 * Checks how a kernel time state reads as clock health, case by case, and that the real system
 * answers: on Linux with a known state whose error estimate is present exactly when it is
 * synchronised, and elsewhere as Unknown.
 */
#include <gtest/gtest.h>

#include "platform/system/system_clock_health.h"

namespace {

struct Case {
    const char* name;
    KernelTimeState state;
    ClockHealth expected;
};

TEST(SystemClockHealth, KernelStateReadsAsHealth) {
    // A maximum error of 15,999,999 still reads as synchronised even with state 5, while
    // 16,000,000 reads as not synchronised with both values empty; a failed call (-1) gives the
    // default health.
    const Case cases[] = {
        {"the call failed", {-1, 100, 10}, {}},
        {"synchronised", {0, 12'000, 500}, {ClockSync::Synchronised, 500, 12'000}},
        {"synchronised, unsynchronised flag set (state 5)",
         {5, 15'999'999, 3},
         {ClockSync::Synchronised, 3, 15'999'999}},
        {"maximum error at the kernel's ceiling",
         {5, 16'000'000, 16'000'000},
         {ClockSync::NotSynchronised, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClockHealthOfKernelState(c.state), c.expected);
    }
}

// Reads the real system: only that it answers, whatever this machine's clock is doing.
TEST(SystemClockHealth, TheSystemAnswers) {
    const ClockHealth health = SystemClockHealth().ReadClockHealth();
#if defined(__linux__)
    EXPECT_NE(health.sync, ClockSync::Unknown);
    EXPECT_EQ(health.estimatedErrorMicroseconds.has_value(), health.sync == ClockSync::Synchronised);
#else
    EXPECT_EQ(health.sync, ClockSync::Unknown);
#endif
}

}  // namespace
