#include "clock_preview.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "core/zone_tables.h"

namespace {

constexpr int64_t kMinute = 60;
constexpr int64_t kHour = 3600;
constexpr int64_t kDay = 86400;
constexpr int64_t kWeek = 7 * kDay;
constexpr size_t kPreviewChangeCount = 2;
constexpr const char* kArrow = "\xE2\x86\x92";  // a rightwards arrow in UTF-8

constexpr std::array<const char*, 7> kDayNames = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<const char*, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
std::string Counted(int64_t n, const char* unit) {
    return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
}

std::string TwoDigits(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

std::string HourMinute(const DateTime& t) {
    return TwoDigits(t.Hour) + ":" + TwoDigits(t.Minute);
}

// "14 Mar 2027"
std::string DateText(const DateTime& t) {
    return std::to_string(t.Day) + " " + kMonthNames[static_cast<size_t>(t.Month - 1)] + " " +
           std::to_string(t.Year);
}

// "Sun 14 Mar 2027"
std::string DayText(const DateTime& t) {
    return std::string(kDayNames[static_cast<size_t>(t.DayOfWeek - 1)]) + " " + DateText(t);
}

std::string ChangeText(const ClockChange& change) {
    DateTime before = CivilFromSeconds(change.LocalBefore());
    std::string at = HourMinute(before);
    if (before.Hour == 0 && before.Minute == 0) {
        // At midnight: 24:00 of the day that ends, as the labels write it.
        before = CivilFromSeconds(change.LocalBefore() - 1);
        at = "24:00";
    }
    const DateTime after = CivilFromSeconds(change.LocalAfter());
    return DateText(before) + " " + at + " " + std::string(kArrow) + " " + HourMinute(after);
}

// The change of the reference nearest to a group's change, of the same kind
// (a start of daylight saving with a start, an end with an end); the earlier
// of two as near.
const ClockChange* Nearest(const ClockChange& change, const std::vector<ClockChange>& reference) {
    const ClockChange* nearest = nullptr;
    for (const ClockChange& candidate : reference) {
        if (candidate.StartsDaylight() != change.StartsDaylight()) continue;
        if (!nearest || std::llabs(candidate.utc - change.utc) < std::llabs(nearest->utc - change.utc))
            nearest = &candidate;
    }
    return nearest;
}

// "1 week later", "1 hour earlier", "4 weeks later (1 hour earlier in the
// day)": whole days first, then what is left of the time of day, so that a
// change a few weeks and an hour apart reads as weeks.
std::string Shift(int64_t seconds) {
    int64_t days = seconds / kDay;
    int64_t rest = seconds % kDay;
    if (rest > kDay / 2) {
        ++days;
        rest -= kDay;
    } else if (rest < -kDay / 2) {
        --days;
        rest += kDay;
    }
    const auto way = [](int64_t n) { return n < 0 ? " earlier" : " later"; };
    if (days == 0) return SpanInWords(std::llabs(rest)) + way(rest);
    std::string text = SpanInWords(std::llabs(days) * kDay) + way(days);
    if (rest != 0) text += " (" + SpanInWords(std::llabs(rest)) + way(rest) + " in the day)";
    return text;
}

std::string Note(const std::vector<ClockChange>& group, const ReferenceZone& reference, int64_t utcNow) {
    bool referenceChanges = false;
    for (const ClockChange& c : reference.changes)
        referenceChanges |= c.utc > utcNow && c.utc <= utcNow + kPreviewHorizonSeconds;
    if (group.empty()) {
        return referenceChanges ? "No daylight-saving changes, unlike " + reference.name : std::string();
    }
    if (!referenceChanges) return "Changes for daylight saving, unlike " + reference.name;

    // The group's next start and next end, each against the nearest change of its kind.
    std::vector<std::string> differences;
    for (const bool starts : {true, false}) {
        const auto first = std::find_if(group.begin(), group.end(), [starts](const ClockChange& c) {
            return c.StartsDaylight() == starts;
        });
        if (first == group.end()) continue;
        const ClockChange* paired = Nearest(*first, reference.changes);
        if (!paired || paired->offsetBeforeMinutes != first->offsetBeforeMinutes ||
            paired->offsetAfterMinutes != first->offsetAfterMinutes) {
            return "Changes at other times than " + reference.name;
        }
        if (first->utc != paired->utc)
            differences.push_back(std::string(starts ? "starts " : "ends ") +
                                  Shift(first->utc - paired->utc));
    }
    if (differences.empty()) return {};
    std::string text = differences.front();
    if (differences.size() == 2) text += " and " + differences.back();
    text += " than " + reference.name;
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

}  // namespace

std::string SpanInWords(int64_t seconds) {
    if (seconds != 0 && seconds % kWeek == 0) return Counted(seconds / kWeek, "week");
    std::string text;
    auto add = [&text](int64_t n, const char* unit) {
        if (n == 0) return;
        if (!text.empty()) text += " ";
        text += Counted(n, unit);
    };
    add(seconds / kDay, "day");
    add(seconds % kDay / kHour, "hour");
    add(seconds % kHour / kMinute, "minute");
    add(seconds % kMinute, "second");
    return text.empty() ? "no time" : text;
}

std::string UtcOffsetText(int minutes) {
    const int magnitude = std::abs(minutes);
    std::string text = std::string("UTC") + (minutes < 0 ? "-" : "+") + std::to_string(magnitude / 60);
    if (magnitude % 60 != 0) text += ":" + TwoDigits(magnitude % 60);
    return text;
}

GroupPreview PreviewGroup(int zonePosition, int daylightPosition, int64_t utcNow,
                          const ReferenceZone* reference) {
    GroupPreview preview;
    const uint8_t zone = ZoneCode(zonePosition);
    const uint8_t daylight = DaylightCode(daylightPosition);
    // An entry other than "none" that sends the code of "none".
    preview.sendsCodeZero =
        daylightPosition > 0 && daylightPosition < kDaylightCount && daylight == DaylightCode(0);
    const DaylightRule* rule = DaylightRuleOf(daylight);
    preview.kind = rule ? rule->kind : DaylightRule::Kind::None;
    const std::optional<ClockReading> now = ClockTime(zone, daylight, utcNow);
    if (!now) {
        preview.clocksOff = true;
        return preview;
    }
    preview.now = *now;
    const std::vector<ClockChange> year =
        ClockChanges(zone, daylight, utcNow, utcNow + kPreviewHorizonSeconds);
    for (size_t i = 0; i < year.size() && i < kPreviewChangeCount; ++i)
        preview.nextChanges.push_back(year[i]);
    if (preview.nextChanges.size() < kPreviewChangeCount && !preview.nextChanges.empty()) {
        // Never more than a year apart, but a short horizon can miss the second.
        if (const auto more = NextClockChange(zone, daylight, preview.nextChanges.back().utc))
            preview.nextChanges.push_back(*more);
    }
    if (reference && ZoneStandardOffsetMinutes(zone) == reference->standardOffsetMinutes) {
        // The next start and the next end, even where one of them lies a few
        // days more than a year ahead (a weekday rule drifts through the dates).
        preview.note =
            Note(ClockChanges(zone, daylight, utcNow, utcNow + kReferenceAfterSeconds), *reference, utcNow);
    }
    return preview;
}

PreviewLines PreviewText(const GroupPreview& preview) {
    PreviewLines lines;
    if (preview.clocksOff) {
        lines.now = "The clocks of this group are switched off";
        return lines;
    }
    const DateTime shown = CivilFromSeconds(preview.now.local);
    const char* state = !preview.now.daylight                        ? "standard time"
                        : preview.kind == DaylightRule::Kind::Forced ? "daylight saving all year"
                                                                     : "daylight saving";
    lines.now = "Clocks show " + HourMinute(shown) + " on " + DayText(shown) + " (" +
                UtcOffsetText(preview.now.offsetMinutes) + ", " + state + ")";
    if (preview.sendsCodeZero) {
        lines.changes = "Sends code 0: the clocks will not change for daylight saving";
    } else if (preview.nextChanges.empty()) {
        lines.changes = preview.kind == DaylightRule::Kind::Forced
                            ? "No changes: the offset is added all year"
                            : "No daylight-saving changes";
    } else {
        lines.changes = "Next: ";
        for (size_t i = 0; i < preview.nextChanges.size(); ++i) {
            if (i > 0) lines.changes += ", ";
            lines.changes += ChangeText(preview.nextChanges[i]);
        }
    }
    lines.note = preview.note;
    return lines;
}
