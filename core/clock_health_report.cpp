/*
 * Turns clock readings into operator text and watches for changes in synchronisation.
 * ClockErrorText scales an error to a readable unit, and ClockHealthText builds the status
 * sentence from it. ClockHealthMonitor remembers the last known state so it can report a loss or a
 * regain.
 */
#include "clock_health_report.h"

#include <cstdio>

std::string ClockErrorText(int64_t microseconds) {
    char text[32];
    // For example, 850 stays in microseconds, 2340 gives "2.3 ms", 12345 rounds through (12345 +
    // 500) / 1000 to "12 ms", and 1500000 gives "1.5 s"; negative values take this first branch.
    if (microseconds < 1000) {
        std::snprintf(text, sizeof text, "%lld \xC2\xB5s", static_cast<long long>(microseconds));
    } else if (microseconds < 10'000) {
        std::snprintf(text, sizeof text, "%.1f ms", static_cast<double>(microseconds) / 1e3);
    } else if (microseconds < 1'000'000) {
        std::snprintf(text, sizeof text, "%lld ms", static_cast<long long>((microseconds + 500) / 1000));
    } else {
        std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(microseconds) / 1e6);
    }
    return text;
}

std::string ClockHealthText(const ClockHealth& health) {
    switch (health.sync) {
        case ClockSync::Synchronised:
            // An estimate is shown only together with a maximum; an estimate alone falls through
            // to the plain synchronised sentence.
            if (health.estimatedErrorMicroseconds && health.maximumErrorMicroseconds) {
                return "System time: synchronised (error about " +
                       ClockErrorText(*health.estimatedErrorMicroseconds) + ", at most " +
                       ClockErrorText(*health.maximumErrorMicroseconds) + ")";
            }
            if (health.maximumErrorMicroseconds) {
                return "System time: synchronised (error at most " +
                       ClockErrorText(*health.maximumErrorMicroseconds) + ")";
            }
            return "System time: synchronised to a time source";
        case ClockSync::NotSynchronised:
            return "System time: NOT synchronised to a time source";
        case ClockSync::Unknown:
            break;
    }
    return "System time: whether it is synchronised is not known";
}

ClockHealthMonitor::Change ClockHealthMonitor::Update(const ClockHealth& health) {
    Change change = Change::None;
    // A transition into or out of Unknown is never reported.
    if (m_last.sync == ClockSync::Synchronised && health.sync == ClockSync::NotSynchronised)
        change = Change::Lost;
    if (m_last.sync == ClockSync::NotSynchronised && health.sync == ClockSync::Synchronised)
        change = Change::Regained;
    // An unknown reading in between does not hide a loss.
    if (health.sync != ClockSync::Unknown) m_last = health;
    return change;
}
