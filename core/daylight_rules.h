#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/clocks.h"

// What the clocks do with the zone and daylight-saving codes they receive:
// one rule per daylight-saving code, as its label describes it. Instants are
// whole seconds since 1970-01-01 00:00 UTC; a local time counts seconds the
// same way on the clocks' own wall clock.

enum class Weekday : uint8_t { Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

// The day of a change within a year.
struct RuleDay {
    enum class Kind : uint8_t {
        DayOfMonth,  // the given day of the month
        Nth,         // the nth weekday of the month (1..4)
        Last,        // the last weekday of the month
        OnOrAfter,   // the first weekday on or after the given day of the month
    };
    Kind kind = Kind::DayOfMonth;
    int month = 1;  // 1..12
    int day = 1;    // DayOfMonth and OnOrAfter
    int nth = 1;    // Nth
    Weekday weekday = Weekday::Sunday;
    bool operator==(const RuleDay&) const = default;
};

// A change happens when the wall clock, as it was before the change, reaches
// this minute of the rule's day (1440 is the end of that day).
struct RuleChange {
    RuleDay day;
    int atMinute = 0;
    bool operator==(const RuleChange&) const = default;
};

struct DaylightRule {
    enum class Kind : uint8_t {
        None,    // standard time all year
        Forced,  // saveMinutes added all year
        Annual,  // saveMinutes added from start to end (across the new year when start comes later)
    };
    uint8_t code = 0;
    Kind kind = Kind::None;
    int saveMinutes = 0;
    RuleChange start;
    RuleChange end;
    bool operator==(const DaylightRule&) const = default;
};

// Every rule, ordered by code: 0 and 10 to 32.
[[nodiscard]] std::span<const DaylightRule> DaylightRules();
// The rule of a daylight-saving code; nullptr for a code the clocks cannot receive.
[[nodiscard]] const DaylightRule* DaylightRuleOf(uint8_t code);

// The standard offset of a zone code in minutes; empty for "clocks off" (16)
// and for a code outside 0..31.
[[nodiscard]] std::optional<int> ZoneStandardOffsetMinutes(uint8_t zoneCode);

struct ClockReading {
    int64_t local = 0;      // the time the clocks show
    int offsetMinutes = 0;  // from UTC, daylight saving included
    bool daylight = false;  // daylight saving (forced included) in effect
    bool operator==(const ClockReading&) const = default;
};

struct ClockChange {
    int64_t utc = 0;  // the instant of the change
    int offsetBeforeMinutes = 0;
    int offsetAfterMinutes = 0;
    [[nodiscard]] int64_t LocalBefore() const { return utc + int64_t{offsetBeforeMinutes} * 60; }
    [[nodiscard]] int64_t LocalAfter() const { return utc + int64_t{offsetAfterMinutes} * 60; }
    [[nodiscard]] bool StartsDaylight() const { return offsetAfterMinutes > offsetBeforeMinutes; }
    bool operator==(const ClockChange&) const = default;
};

// What clocks of this zone and daylight code show at an instant; empty when
// the zone switches them off. A daylight code without a rule acts as 0.
[[nodiscard]] std::optional<ClockReading> ClockTime(uint8_t zoneCode, uint8_t daylightCode, int64_t utc);
// The first change strictly after an instant; empty when there is none.
[[nodiscard]] std::optional<ClockChange> NextClockChange(uint8_t zoneCode, uint8_t daylightCode, int64_t utc);
// Every change with from < instant <= to, in order.
[[nodiscard]] std::vector<ClockChange> ClockChanges(uint8_t zoneCode, uint8_t daylightCode, int64_t from,
                                                    int64_t to);

// Calendar conversions for these instants (proleptic Gregorian).
[[nodiscard]] DateTime CivilFromSeconds(int64_t seconds);
[[nodiscard]] int64_t SecondsFromCivil(int year, int month, int day, int hour = 0, int minute = 0,
                                       int second = 0);
