#pragma once

// The clocks of a service's status answer, for the tests of what is made of
// it: the status command's report, the metrics and the status window.

#include <cstdint>
#include <string>

#include "link/service_messages.h"

namespace status_samples {

constexpr int64_t kNow = 1'777'629'601'000;      // 2026-05-01 10:00:01.000 UTC
constexpr int64_t kStarted = 1'777'629'480'000;  // 2026-05-01 09:58:00.000 UTC

// A clock of the round group `roundGroup` (-1: no longer in the round) whose
// last packet went out `ageMs` before kNow, after `sent` packets of which
// `failed` were refused; a failure text makes the last write a failed one.
inline StatusClock Clock(int16_t number, int16_t roundGroup, int64_t ageMs, uint64_t sent, uint64_t failed,
                         const std::string& failure = "") {
    StatusClock clock;
    clock.Clock = number;
    clock.RoundGroup = roundGroup;
    clock.Record.Sent = sent > 0;
    clock.Record.Group = sent > 0 ? roundGroup : int16_t{-1};
    clock.Record.WhenMs = sent > 0 ? kNow - ageMs : 0;
    clock.Record.WriteOk = failure.empty();
    clock.Record.Failure = failure;
    clock.Record.PacketsSent = sent;
    clock.Record.PacketsFailed = failed;
    clock.Record.Text.fill(' ');
    return clock;
}

// A service on UDP5000 two minutes after its start, its clock in step, in
// round 37 at group 1 of 3; the clocks are the test's own.
inline StatusMessage Answer(const std::string& line) {
    StatusMessage status;
    status.Link = "UDP5000";
    status.Line = line;
    status.NowMs = kNow;
    status.StartedMs = kStarted;
    status.Progress = {37, 1, 3, kNow - 500, 999};
    status.Health = {ClockSync::Synchronised, 500, 1200};
    return status;
}

}  // namespace status_samples
