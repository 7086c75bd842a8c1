#include "daylight_rules.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace {

constexpr RuleDay DayOf(int month, int day) {
    return {RuleDay::Kind::DayOfMonth, month, day, 1, Weekday::Sunday};
}
constexpr RuleDay NthOf(int nth, Weekday weekday, int month) {
    return {RuleDay::Kind::Nth, month, 1, nth, weekday};
}
constexpr RuleDay LastOf(Weekday weekday, int month) {
    return {RuleDay::Kind::Last, month, 1, 1, weekday};
}
constexpr RuleDay OnOrAfter(Weekday weekday, int month, int day) {
    return {RuleDay::Kind::OnOrAfter, month, day, 1, weekday};
}
constexpr DaylightRule None(uint8_t code) {
    return {code, DaylightRule::Kind::None, 0, {}, {}};
}
constexpr DaylightRule Forced(uint8_t code, int minutes) {
    return {code, DaylightRule::Kind::Forced, minutes, {}, {}};
}
constexpr DaylightRule Annual(uint8_t code, RuleDay startDay, int startMinute, RuleDay endDay,
                              int endMinute) {
    return {code, DaylightRule::Kind::Annual, 60, {startDay, startMinute}, {endDay, endMinute}};
}

constexpr Weekday kSunday = Weekday::Sunday;
constexpr Weekday kWednesday = Weekday::Wednesday;
constexpr int kFeb = 2, kMar = 3, kApr = 4, kMay = 5, kSep = 9, kOct = 10, kNov = 11;
constexpr int At(int hour, int minute = 0) {
    return hour * 60 + minute;
}

// A label's "0159-0300" is the last minute shown before the change and the
// first shown after it: the change happens as the clock, still on the old
// time, reaches 02:00, and it goes to 03:00.
constexpr std::array kRules = {
    None(0),
    // "Forced": the offset is taken as added all year round, and counts as daylight saving.
    Forced(10, 30),
    Annual(11, NthOf(2, kSunday, kOct), At(2), NthOf(3, kSunday, kMar), At(2)),
    Annual(12, NthOf(1, kSunday, kApr), At(2), LastOf(kSunday, kOct), At(2)),
    Annual(13, LastOf(kSunday, kOct), At(2), LastOf(kSunday, kMar), At(3)),
    // "0059-0000" would step back at a start; taken as 01:00 -> 02:00, the hour the end takes back.
    Annual(14, DayOf(kApr, 1), At(1), DayOf(kOct, 1), At(2)),
    Annual(15, NthOf(1, kSunday, kOct), At(2), OnOrAfter(kSunday, kMar, 15), At(3)),
    Annual(16, LastOf(kSunday, kMar), At(3), LastOf(kSunday, kOct), At(4)),
    // "0059-0000" would step back at a start; taken as 01:00 -> 02:00, the hour the end takes back.
    Annual(17, LastOf(kSunday, kMar), At(1), LastOf(kSunday, kSep), At(2)),
    // "0059-0000" would step back at a start; taken as 01:00 -> 02:00, the hour the end takes back.
    Annual(18, DayOf(kMay, 1), At(1), DayOf(kOct, 16), At(2)),
    Annual(19, DayOf(kMay, 1), At(2), DayOf(kOct, 1), At(3)),
    // "0059-0000" would step back at a start; taken as 01:00 -> 02:00 (with UTC+0 this is Europe/London).
    Annual(20, LastOf(kSunday, kMar), At(1), LastOf(kSunday, kOct), At(2)),
    // "0059-0000" would step back at a start; taken as 01:00 -> 02:00, the hour the end takes back.
    Annual(21, OnOrAfter(kSunday, kMar, 14), At(1), OnOrAfter(kSunday, kOct, 8), At(2)),
    Annual(22, NthOf(1, kSunday, kOct), At(2), OnOrAfter(kSunday, kFeb, 11), At(3)),
    Annual(23, OnOrAfter(kSunday, kOct, 9), At(2), OnOrAfter(kSunday, kMar, 9), At(3)),
    Annual(24, DayOf(kMar, 21), At(2), DayOf(kSep, 23), At(3)),
    // "Forced": the offset is taken as added all year round, and counts as daylight saving.
    Forced(25, 15),
    // "Forced": the offset is taken as added all year round, and counts as daylight saving.
    Forced(26, 45),
    // "2359-0100": at the end of the Wednesday, 24:00 becomes 01:00 on Thursday; "2359-2300" back to 23:00.
    Annual(27, LastOf(kWednesday, kApr), At(24), LastOf(kWednesday, kOct), At(24)),
    Annual(28, LastOf(kSunday, kMar), At(2), LastOf(kSunday, kNov), At(2)),
    Annual(29, NthOf(1, kSunday, kMar), At(2), LastOf(kSunday, kNov), At(2)),
    Annual(30, NthOf(2, kSunday, kMar), At(2), NthOf(1, kSunday, kNov), At(2)),
    Annual(31, NthOf(1, kSunday, kOct), At(2), NthOf(1, kSunday, kApr), At(2)),
    Annual(32, LastOf(kSunday, kSep), At(2), NthOf(1, kSunday, kApr), At(2)),
};

constexpr int64_t kSecondsPerDay = 86400;
constexpr uint8_t kClocksOffZoneCode = 16;
constexpr uint8_t kLastZoneCode = 31;

int64_t DaysOf(int year, const RuleDay& rule) {
    using namespace std::chrono;
    const auto y = std::chrono::year{year};
    const auto m = std::chrono::month{static_cast<unsigned>(rule.month)};
    const auto wd = std::chrono::weekday{static_cast<unsigned>(rule.weekday)};
    sys_days days;
    switch (rule.kind) {
        case RuleDay::Kind::DayOfMonth:
            days = sys_days{y / m / std::chrono::day{static_cast<unsigned>(rule.day)}};
            break;
        case RuleDay::Kind::Nth:
            days = sys_days{y / m / wd[static_cast<unsigned>(rule.nth)]};
            break;
        case RuleDay::Kind::Last:
            days = sys_days{y / m / wd[last]};
            break;
        case RuleDay::Kind::OnOrAfter: {
            const sys_days base{y / m / std::chrono::day{static_cast<unsigned>(rule.day)}};
            days = base + (wd - weekday{base});
            break;
        }
    }
    return days.time_since_epoch().count();
}

// The rule's two changes in a year, in UTC.
std::array<ClockChange, 2> ChangesIn(int year, const DaylightRule& rule, int standard) {
    const int daylight = standard + rule.saveMinutes;
    auto instant = [year](const RuleChange& change, int offsetBefore) {
        return DaysOf(year, change.day) * kSecondsPerDay + int64_t{change.atMinute} * 60 -
               int64_t{offsetBefore} * 60;
    };
    return {ClockChange{instant(rule.start, standard), standard, daylight},
            ClockChange{instant(rule.end, daylight), daylight, standard}};
}

const DaylightRule& RuleOrNone(uint8_t code) {
    const DaylightRule* rule = DaylightRuleOf(code);
    return rule ? *rule : kRules[0];
}

// Every change of the years around [from, to], in order.
std::vector<ClockChange> ChangesAround(const DaylightRule& rule, int standard, int64_t from, int64_t to) {
    std::vector<ClockChange> changes;
    if (rule.kind != DaylightRule::Kind::Annual) return changes;
    const int first = CivilFromSeconds(from).Year - 1;
    const int last = CivilFromSeconds(to).Year + 1;
    changes.reserve(static_cast<size_t>(last - first + 1) * 2);
    for (int year = first; year <= last; ++year) {
        for (const ClockChange& change : ChangesIn(year, rule, standard)) changes.push_back(change);
    }
    std::sort(changes.begin(), changes.end(),
              [](const ClockChange& a, const ClockChange& b) { return a.utc < b.utc; });
    return changes;
}

}  // namespace

std::span<const DaylightRule> DaylightRules() {
    return kRules;
}

const DaylightRule* DaylightRuleOf(uint8_t code) {
    for (const DaylightRule& rule : kRules) {
        if (rule.code == code) return &rule;
    }
    return nullptr;
}

std::optional<int> ZoneStandardOffsetMinutes(uint8_t zoneCode) {
    if (zoneCode == kClocksOffZoneCode || zoneCode > kLastZoneCode) return std::nullopt;
    // Five-bit two's complement whole hours.
    const int hours = zoneCode < kClocksOffZoneCode ? zoneCode : zoneCode - 32;
    return hours * 60;
}

std::optional<ClockReading> ClockTime(uint8_t zoneCode, uint8_t daylightCode, int64_t utc) {
    const std::optional<int> standard = ZoneStandardOffsetMinutes(zoneCode);
    if (!standard) return std::nullopt;
    const DaylightRule& rule = RuleOrNone(daylightCode);
    int offset = *standard;
    bool daylight = false;
    if (rule.kind == DaylightRule::Kind::Forced) {
        offset += rule.saveMinutes;
        daylight = true;
    } else if (rule.kind == DaylightRule::Kind::Annual) {
        const std::vector<ClockChange> changes = ChangesAround(rule, *standard, utc, utc);
        // Years before and after are included, so one change always lies at or before the instant.
        auto after = std::upper_bound(changes.begin(), changes.end(), utc,
                                      [](int64_t t, const ClockChange& c) { return t < c.utc; });
        offset = std::prev(after)->offsetAfterMinutes;
        daylight = offset != *standard;
    }
    return ClockReading{utc + int64_t{offset} * 60, offset, daylight};
}

std::vector<ClockChange> ClockChanges(uint8_t zoneCode, uint8_t daylightCode, int64_t from, int64_t to) {
    std::vector<ClockChange> result;
    const std::optional<int> standard = ZoneStandardOffsetMinutes(zoneCode);
    if (!standard || to <= from) return result;
    for (const ClockChange& change : ChangesAround(RuleOrNone(daylightCode), *standard, from, to)) {
        if (change.utc > from && change.utc <= to) result.push_back(change);
    }
    return result;
}

std::optional<ClockChange> NextClockChange(uint8_t zoneCode, uint8_t daylightCode, int64_t utc) {
    // Every rule changes at least once a year.
    const std::vector<ClockChange> changes =
        ClockChanges(zoneCode, daylightCode, utc, utc + 400 * kSecondsPerDay);
    if (changes.empty()) return std::nullopt;
    return changes.front();
}

DateTime CivilFromSeconds(int64_t seconds) {
    using namespace std::chrono;
    const int64_t dayCount =
        seconds >= 0 ? seconds / kSecondsPerDay : -((-seconds + kSecondsPerDay - 1) / kSecondsPerDay);
    const int64_t inDay = seconds - dayCount * kSecondsPerDay;
    const sys_days days{std::chrono::days{dayCount}};
    const year_month_day date{days};
    DateTime result;
    result.Year = static_cast<int>(date.year());
    result.Month = static_cast<int>(static_cast<unsigned>(date.month()));
    result.Day = static_cast<int>(static_cast<unsigned>(date.day()));
    result.Hour = static_cast<int>(inDay / 3600);
    result.Minute = static_cast<int>(inDay % 3600 / 60);
    result.Second = static_cast<int>(inDay % 60);
    result.DayOfWeek = static_cast<int>(weekday{days}.iso_encoding());
    return result;
}

int64_t SecondsFromCivil(int year, int month, int day, int hour, int minute, int second) {
    using namespace std::chrono;
    const sys_days days{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                        std::chrono::day{static_cast<unsigned>(day)}};
    return days.time_since_epoch().count() * kSecondsPerDay + int64_t{hour} * 3600 + int64_t{minute} * 60 +
           second;
}
