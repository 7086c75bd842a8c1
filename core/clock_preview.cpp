#include "clock_preview.h"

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
constexpr std::array<const char*, 13> kNumberWords = {
    "no", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven", "twelve"};

std::string Number(int64_t n) {
    return n >= 0 && n < static_cast<int64_t>(kNumberWords.size()) ? kNumberWords[static_cast<size_t>(n)]
                                                                   : std::to_string(n);
}

std::string Counted(int64_t n, const char* unit) {
    return Number(n) + " " + unit + (n == 1 ? "" : "s");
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

// How the group's starts (or ends) differ from the reference's; empty when they agree.
std::optional<std::string> Difference(const char* verb, const std::vector<ClockChange>& group,
                                      const std::vector<ClockChange>& reference, bool& comparable) {
    if (group.size() != reference.size()) {
        comparable = false;
        return std::nullopt;
    }
    for (size_t i = 0; i < group.size(); ++i) {
        if (group[i].offsetAfterMinutes != reference[i].offsetAfterMinutes ||
            group[i].offsetBeforeMinutes != reference[i].offsetBeforeMinutes) {
            comparable = false;
            return std::nullopt;
        }
    }
    for (size_t i = 0; i < group.size(); ++i) {
        const int64_t diff = group[i].utc - reference[i].utc;
        if (diff != 0) {
            return std::string(verb) + " " + SpanInWords(std::llabs(diff)) +
                   (diff < 0 ? " earlier" : " later");
        }
    }
    return std::nullopt;
}

std::string Note(const std::vector<ClockChange>& group, const ReferenceZone& reference) {
    if (group.empty()) return "No daylight-saving changes, unlike " + reference.name;
    if (reference.changes.empty()) return "Changes for daylight saving, unlike " + reference.name;
    auto split = [](const std::vector<ClockChange>& changes, bool starts) {
        std::vector<ClockChange> part;
        for (const ClockChange& c : changes) {
            if (c.StartsDaylight() == starts) part.push_back(c);
        }
        return part;
    };
    bool comparable = true;
    const auto starts = Difference("starts", split(group, true), split(reference.changes, true), comparable);
    const auto ends = Difference("ends", split(group, false), split(reference.changes, false), comparable);
    std::string text;
    if (!comparable) {
        text = "changes at other times than " + reference.name;
    } else if (starts && ends) {
        text = *starts + " and " + *ends + " than " + reference.name;
    } else {
        text = (starts ? *starts : *ends) + " than " + reference.name;
    }
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

}  // namespace

std::string SpanInWords(int64_t seconds) {
    if (seconds % kWeek == 0) return Counted(seconds / kWeek, "week");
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
    if (reference && ZoneStandardOffsetMinutes(zone) == reference->standardOffsetMinutes &&
        year != reference->changes) {
        preview.note = Note(year, *reference);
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
