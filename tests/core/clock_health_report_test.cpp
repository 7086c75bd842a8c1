/*
 * Checks how ClockHealthText and ClockErrorText word system-time readings, each made of a sync
 * state, an estimated error and a maximum error in microseconds. Also checks that
 * ClockHealthMonitor reports a change only when a reading moves between synchronised and not
 * synchronised.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/clock_health_report.h"

namespace {

TEST(ClockHealthReport, OneLineAsTheSystemSaysIt) {
    // An absent estimate drops the "about" part, and with neither value the line names only the
    // state.
    const std::vector<std::pair<ClockHealth, std::string>> cases = {
        {{ClockSync::Synchronised, 500, 12'000},
         "System time: synchronised (error about 500 \xC2\xB5s, at most 12 ms)"},
        {{ClockSync::Synchronised, {}, 2'500}, "System time: synchronised (error at most 2.5 ms)"},
        {{ClockSync::Synchronised, {}, {}}, "System time: synchronised to a time source"},
        {{ClockSync::NotSynchronised, {}, {}}, "System time: NOT synchronised to a time source"},
        // Unknown never reads as either answer.
        {{ClockSync::Unknown, 5, 5}, "System time: whether it is synchronised is not known"},
    };
    for (const auto& [health, text] : cases) EXPECT_EQ(ClockHealthText(health), text);
}

// Below 1000 µs the count stays in µs; under 10 ms one decimal is kept, so 9,949 shows 9.9 ms;
// from 10 ms whole milliseconds show, so 999,400 is 999 ms; seconds keep one decimal, as 16.0 s.
TEST(ClockHealthReport, ErrorsInReadableUnits) {
    const std::vector<std::pair<int64_t, std::string>> cases = {
        {0, "0 \xC2\xB5s"}, {999, "999 \xC2\xB5s"}, {1000, "1.0 ms"},     {9'949, "9.9 ms"},
        {10'000, "10 ms"},  {999'400, "999 ms"},    {1'500'000, "1.5 s"}, {16'000'000, "16.0 s"},
    };
    for (const auto& [microseconds, text] : cases)
        EXPECT_EQ(ClockErrorText(microseconds), text) << microseconds;
}

TEST(ClockHealthReport, MonitorTellsLossAndReturn) {
    using Change = ClockHealthMonitor::Change;
    const ClockHealth synced{ClockSync::Synchronised, 1, 2};
    const ClockHealth lost{ClockSync::NotSynchronised, {}, {}};
    const ClockHealth unknown{};
    struct Step {
        ClockHealth reading;
        Change change;
    };
    const std::vector<Step> steps = {
        {lost, Change::None},  // not synchronised from the start: no change to tell
        {synced, Change::Regained}, {synced, Change::None},  {unknown, Change::None},
        {lost, Change::Lost},  // an unknown reading in between does not hide the loss
        {lost, Change::None},       {unknown, Change::None}, {synced, Change::Regained},
    };
    // One monitor carries its last known state across all steps, and unknown readings leave that
    // state as it was.
    ClockHealthMonitor monitor;
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(monitor.Update(steps[i].reading), steps[i].change) << i;
}

}  // namespace
