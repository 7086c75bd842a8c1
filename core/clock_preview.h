#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/daylight_rules.h"

// What a group's clocks will show, from its zone and daylight-saving
// positions, for the operator to check a choice before applying it.

inline constexpr int64_t kPreviewHorizonSeconds = int64_t{365} * 86400;
// The reference zone's changes are wanted from this long before now to
// kReferenceAfterSeconds after it: each of the group's changes in the coming
// year is compared with the nearest change of the same kind, which may lie
// in the past or beyond the year.
inline constexpr int64_t kReferenceBeforeSeconds = kPreviewHorizonSeconds;
inline constexpr int64_t kReferenceAfterSeconds = 2 * kPreviewHorizonSeconds;

// A zone of the system's time-zone database (this computer's), to compare a
// group with: its standard offset and its changes around now, in order.
struct ReferenceZone {
    std::string name;  // "Australia/Sydney"
    int standardOffsetMinutes = 0;
    std::vector<ClockChange> changes;
};

struct GroupPreview {
    bool clocksOff = false;
    bool sendsCodeZero = false;  // the entry names a rule but sends code 0: the clocks never change
    DaylightRule::Kind kind = DaylightRule::Kind::None;
    ClockReading now;
    std::vector<ClockChange> nextChanges;  // the next two at most
    std::string note;                      // how it differs from the reference zone; empty when it does not
    bool operator==(const GroupPreview&) const = default;
};

[[nodiscard]] GroupPreview PreviewGroup(int zonePosition, int daylightPosition, int64_t utcNow,
                                        const ReferenceZone* reference);

// The preview in words (UTF-8), one line each; a line is empty when it has nothing to say.
struct PreviewLines {
    std::string now;
    std::string changes;
    std::string note;
    bool operator==(const PreviewLines&) const = default;
};
[[nodiscard]] PreviewLines PreviewText(const GroupPreview& preview);

// "1 hour", "1 week", "3 weeks", "6 days 23 hours": always in digits.
[[nodiscard]] std::string SpanInWords(int64_t seconds);
// "UTC-5", "UTC+5:30", "UTC+0".
[[nodiscard]] std::string UtcOffsetText(int minutes);
