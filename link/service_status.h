#pragma once

#include "core/layers.h"
static_assert(VK_LAYER >= VK_LAYER_LINK, "link/ sits above the code that includes it");

#include <cstdint>
#include <string>
#include <vector>

#include "link/clock_status.h"
#include "link/service_messages.h"
#include "platform/clock_health.h"

// The status command's exit codes, as monitoring plugins use them.
inline constexpr int kStatusOk = 0;
inline constexpr int kStatusWarning = 1;
inline constexpr int kStatusCritical = 2;
inline constexpr int kStatusUnknown = 3;

// Where the service's line stands, as its sender window knows it.
struct LineReport {
    std::string Link;  // "UDP5000", "COM7"
    std::string Line;  // "UDP:5000", "COM7 (/dev/ttyUSB0)"
    LineState State = LineState::Sending;
    std::string Detail;  // the link's words when it does not send
};

// The answer to a status request, from the sender's records.
[[nodiscard]] StatusMessage BuildStatusMessage(const ClockStatus& status, const LineReport& line,
                                               const ClockHealth& health, int64_t nowMs, int64_t startedMs);

// What a status window shows of a service's answer: its clocks, round, events
// and computer's clock, and per group of its round the codes that group gives
// its clocks, from the service's groups. `before` is what the window showed:
// only the answer's events that came after its last one are added to its
// events, so each event shows once.
[[nodiscard]] ClockStatusSnapshot SnapshotOfService(const StatusMessage& status, const GroupTable& groups,
                                                    const ClockStatusSnapshot& before);

// The line a status window shows about the service whose status it shows
// (UTF-8); empty when the window shows this process's own sender.
[[nodiscard]] std::string RemoteSenderText(const RemoteSender& remote, int64_t nowMs);
// True when that line warns: the service does not answer, or its line does not send.
[[nodiscard]] bool RemoteSenderWarns(const RemoteSender& remote);

struct StatusVerdict {
    int ExitCode = kStatusOk;
    // Why it is not OK, most serious first.
    std::vector<std::string> Reasons;
    bool operator==(const StatusVerdict&) const = default;
};

// CRITICAL when the line does not send; WARNING when a clock of the round
// had its last write refused or the computer's clock is not synchronised.
[[nodiscard]] StatusVerdict JudgeStatus(const StatusMessage& status);

// "sending", "waiting for the line", "line in use", "cannot open".
[[nodiscard]] std::string LineStateText(LineState state);

// The readable report (UTF-8): the verdict line first, as monitoring shows
// it, then the line, the round, the computer's clock and one row per clock.
[[nodiscard]] std::string StatusReport(const StatusMessage& status);
// The same as one JSON object on one line.
[[nodiscard]] std::string StatusJson(const StatusMessage& status);

// When no answer came: the reason as the report's first line, and as JSON.
[[nodiscard]] std::string UnknownReport(const std::string& reason);
[[nodiscard]] std::string UnknownJson(const std::string& reason);

// "2026-05-01 10:00:00.123" from UTC milliseconds since 1970.
[[nodiscard]] std::string UtcText(int64_t ms);
