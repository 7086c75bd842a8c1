/*
 * Checks the daylight-saving rules and the calendar helpers beneath them. A zone code gives a
 * standard offset, and a daylight code selects a DaylightRule. ClockChanges lists the changes in a
 * UTC span, NextClockChange finds the first one strictly after an instant, and ClockTime gives the
 * local time, offset and daylight flag at an instant. Wall turns local seconds into text, so
 * expectations read like a wall clock.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "core/daylight_rules.h"
#include "core/zone_tables.h"

namespace {

// "2027-03-14 02:00" on a wall clock; 24:00 is written as the end of the day.
std::string Wall(int64_t local) {
    // The seconds are already local, so they are only split into calendar fields, with no offset
    // applied.
    const DateTime t = CivilFromSeconds(local);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.Year, t.Month, t.Day, t.Hour,
                  t.Minute, t.Second);
    return text;
}

// Hour, minute and second default to 0, so Utc(y, m, d) is midnight UTC.
int64_t Utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return SecondsFromCivil(year, month, day, hour, minute, second);
}

TEST(DaylightRules, OneRuleForEveryCodeTheClocksCanReceive) {
    std::set<int> codes;
    for (const DaylightRule& rule : DaylightRules()) codes.insert(rule.code);
    // The table must hold exactly code 0 and codes 10 to 32, 24 rules in all. Each list position
    // must map back to a rule with its own code, and other codes give nullptr.
    std::set<int> expected = {0};
    for (int code = 10; code <= 32; ++code) expected.insert(code);
    EXPECT_EQ(codes, expected);
    for (int position = 0; position < kDaylightCount; ++position) {
        SCOPED_TRACE(position);
        ASSERT_NE(DaylightRuleOf(DaylightCode(position)), nullptr);
        EXPECT_EQ(DaylightRuleOf(DaylightCode(position))->code, DaylightCode(position));
    }
    for (int code : {1, 5, 9, 33, 255})
        EXPECT_EQ(DaylightRuleOf(static_cast<uint8_t>(code)), nullptr) << code;
}

TEST(DaylightRules, ZoneCodesAreWholeHoursInFiveBitTwosComplement) {
    // Codes 0 to 14 give +0 to +14 hours, while 20, 27 and 31 count back from 32, so 27 gives 27 -
    // 32 = -5 hours = -300 minutes. Code 16 and codes of 32 or more give no offset.
    const std::vector<std::pair<int, std::optional<int>>> cases = {
        {0, 0},     {1, 60},   {10, 600},          {14, 840},          {20, -720},
        {27, -300}, {31, -60}, {16, std::nullopt}, {32, std::nullopt}, {255, std::nullopt},
    };
    for (const auto& [code, minutes] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(ZoneStandardOffsetMinutes(static_cast<uint8_t>(code)), minutes);
    }
    // Every zone of the table but "(16) CLOCK OFF" has a whole-hour offset.
    for (int position = 1; position < kZoneCount; ++position) {
        EXPECT_TRUE(ZoneStandardOffsetMinutes(ZoneCode(position)).has_value()) << position;
    }
}

// The changes of 2027 read off each label by hand, as the clock's wall shows
// them: the time reached on the old time, and the time shown next.
struct YearCase {
    int code;
    std::string startBefore, startAfter, endBefore, endAfter;
};
// Each row gives the wall time reached before the jump forward and the time shown next, then the
// same for falling back. Where the end comes earlier in the year than the start, daylight time
// spans the new year.
const YearCase kYear2027[] = {
    {11, "2027-10-10 02:00:00", "2027-10-10 03:00:00", "2027-03-21 02:00:00", "2027-03-21 01:00:00"},
    {12, "2027-04-04 02:00:00", "2027-04-04 03:00:00", "2027-10-31 02:00:00", "2027-10-31 01:00:00"},
    {13, "2027-10-31 02:00:00", "2027-10-31 03:00:00", "2027-03-28 03:00:00", "2027-03-28 02:00:00"},
    {14, "2027-04-01 01:00:00", "2027-04-01 02:00:00", "2027-10-01 02:00:00", "2027-10-01 01:00:00"},
    {15, "2027-10-03 02:00:00", "2027-10-03 03:00:00", "2027-03-21 03:00:00", "2027-03-21 02:00:00"},
    {16, "2027-03-28 03:00:00", "2027-03-28 04:00:00", "2027-10-31 04:00:00", "2027-10-31 03:00:00"},
    {17, "2027-03-28 01:00:00", "2027-03-28 02:00:00", "2027-09-26 02:00:00", "2027-09-26 01:00:00"},
    {18, "2027-05-01 01:00:00", "2027-05-01 02:00:00", "2027-10-16 02:00:00", "2027-10-16 01:00:00"},
    {19, "2027-05-01 02:00:00", "2027-05-01 03:00:00", "2027-10-01 03:00:00", "2027-10-01 02:00:00"},
    {20, "2027-03-28 01:00:00", "2027-03-28 02:00:00", "2027-10-31 02:00:00", "2027-10-31 01:00:00"},
    {21, "2027-03-14 01:00:00", "2027-03-14 02:00:00", "2027-10-10 02:00:00", "2027-10-10 01:00:00"},
    {22, "2027-10-03 02:00:00", "2027-10-03 03:00:00", "2027-02-14 03:00:00", "2027-02-14 02:00:00"},
    {23, "2027-10-10 02:00:00", "2027-10-10 03:00:00", "2027-03-14 03:00:00", "2027-03-14 02:00:00"},
    {24, "2027-03-21 02:00:00", "2027-03-21 03:00:00", "2027-09-23 03:00:00", "2027-09-23 02:00:00"},
    // The last Wednesdays are the 28th of April and the 27th of October; 24:00 is the next day's 00:00.
    {27, "2027-04-29 00:00:00", "2027-04-29 01:00:00", "2027-10-28 00:00:00", "2027-10-27 23:00:00"},
    {28, "2027-03-28 02:00:00", "2027-03-28 03:00:00", "2027-11-28 02:00:00", "2027-11-28 01:00:00"},
    {29, "2027-03-07 02:00:00", "2027-03-07 03:00:00", "2027-11-28 02:00:00", "2027-11-28 01:00:00"},
    {30, "2027-03-14 02:00:00", "2027-03-14 03:00:00", "2027-11-07 02:00:00", "2027-11-07 01:00:00"},
    {31, "2027-10-03 02:00:00", "2027-10-03 03:00:00", "2027-04-04 02:00:00", "2027-04-04 01:00:00"},
    {32, "2027-09-26 02:00:00", "2027-09-26 03:00:00", "2027-04-04 02:00:00", "2027-04-04 01:00:00"},
};

TEST(DaylightRules, ChangesOfAYearAsTheLabelsSayWhateverTheZone) {
    // Each pair is a zone code and its offset in hours, from -12 to +14; every rule must change at
    // the same wall times in each of them.
    const std::pair<int, int> zones[] = {{27, -5}, {0, 0}, {2, 2}, {10, 10}, {20, -12}, {14, 14}};
    for (const YearCase& c : kYear2027) {
        for (const auto& [zone, hours] : zones) {
            SCOPED_TRACE("code " + std::to_string(c.code) + ", zone UTC" + std::to_string(hours));
            std::vector<ClockChange> changes;
            for (const ClockChange& change :
                 ClockChanges(static_cast<uint8_t>(zone), static_cast<uint8_t>(c.code), Utc(2026, 12, 30),
                              Utc(2028, 1, 3))) {
                if (Wall(change.LocalBefore()).starts_with("2027") ||
                    Wall(change.LocalAfter()).starts_with("2027"))
                    changes.push_back(change);
            }
            ASSERT_EQ(changes.size(), 2u);
            // The order of the two changes depends on the rule, so start and end are picked by
            // StartsDaylight, not by position.
            const ClockChange& start = changes[0].StartsDaylight() ? changes[0] : changes[1];
            const ClockChange& end = changes[0].StartsDaylight() ? changes[1] : changes[0];
            ASSERT_TRUE(start.StartsDaylight());
            ASSERT_FALSE(end.StartsDaylight());
            EXPECT_EQ(Wall(start.LocalBefore()), c.startBefore);
            EXPECT_EQ(Wall(start.LocalAfter()), c.startAfter);
            EXPECT_EQ(Wall(end.LocalBefore()), c.endBefore);
            EXPECT_EQ(Wall(end.LocalAfter()), c.endAfter);
            // Starting daylight time adds exactly 60 minutes to the zone's standard offset.
            EXPECT_EQ(start.offsetBeforeMinutes, hours * 60);
            EXPECT_EQ(start.offsetAfterMinutes, hours * 60 + 60);
        }
    }
}

struct ReadingCase {
    const char* name;
    int zone;
    int daylight;
    int64_t utc;
    std::optional<std::string> shows;  // empty: clocks off
    bool daylightInEffect;
};

TEST(DaylightRules, WhatTheClocksShow) {
    // Code 27 is UTC-5, so 07:00 UTC is 02:00 standard time, the instant of the change, and the
    // clocks already show 03:00. Codes 10, 25 and 26 add 30, 15 and 45 minutes all year, so zone
    // 31, at UTC-1, with code 25 shows 23:15 the day before. Zone 16 gives no reading.
    const ReadingCase cases[] = {
        {"US, a second before the start", 27, 30, Utc(2027, 3, 14, 6, 59, 59), "2027-03-14 01:59:59", false},
        {"US, at the start", 27, 30, Utc(2027, 3, 14, 7), "2027-03-14 03:00:00", true},
        {"US, a second before the end", 27, 30, Utc(2027, 11, 7, 5, 59, 59), "2027-11-07 01:59:59", true},
        {"US, at the end", 27, 30, Utc(2027, 11, 7, 6), "2027-11-07 01:00:00", false},
        {"southern rule in January", 10, 31, Utc(2027, 1, 15, 2), "2027-01-15 13:00:00", true},
        {"southern rule in July", 10, 31, Utc(2027, 7, 15, 2), "2027-07-15 12:00:00", false},
        {"southern rule across the new year", 10, 32, Utc(2026, 12, 31, 13, 30), "2027-01-01 00:30:00", true},
        {"none", 1, 0, Utc(2027, 7, 1, 12), "2027-07-01 13:00:00", false},
        {"a code without a rule acts as none", 1, 5, Utc(2027, 7, 1, 12), "2027-07-01 13:00:00", false},
        {"forced half hour", 5, 10, Utc(2027, 1, 1, 0), "2027-01-01 05:30:00", true},
        {"forced quarter hour", 31, 25, Utc(2027, 1, 1, 0), "2026-12-31 23:15:00", true},
        {"forced three-quarter hour", 12, 26, Utc(2027, 7, 1, 0), "2027-07-01 12:45:00", true},
        {"UTC-12 crosses the date", 20, 0, Utc(2027, 1, 1, 6), "2026-12-31 18:00:00", false},
        {"Wednesday rule at 24:00", 2, 27, Utc(2027, 4, 28, 22), "2027-04-29 01:00:00", true},
        {"Wednesday rule a second earlier", 2, 27, Utc(2027, 4, 28, 21, 59, 59), "2027-04-28 23:59:59",
         false},
        {"clocks off", 16, 30, Utc(2027, 7, 1), std::nullopt, false},
    };
    for (const ReadingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reading = ClockTime(static_cast<uint8_t>(c.zone), static_cast<uint8_t>(c.daylight), c.utc);
        ASSERT_EQ(reading.has_value(), c.shows.has_value());
        if (!reading) continue;
        EXPECT_EQ(Wall(reading->local), *c.shows);
        EXPECT_EQ(reading->daylight, c.daylightInEffect);
        // The reported offset must account for the whole gap between local and UTC seconds,
        // daylight included.
        EXPECT_EQ(reading->local - c.utc, int64_t{reading->offsetMinutes} * 60);
    }
}

TEST(DaylightRules, NextChangeIsStrictlyAfterTheInstant) {
    const int64_t start2027 = Utc(2027, 3, 14, 7);
    auto next = NextClockChange(27, 30, Utc(2026, 12, 13, 9, 27));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->utc, start2027);
    EXPECT_EQ(next->offsetBeforeMinutes, -300);
    EXPECT_EQ(next->offsetAfterMinutes, -240);
    next = NextClockChange(27, 30, start2027 - 1);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->utc, start2027);
    // An instant equal to a change is not after it, so the answer moves on to the autumn end.
    next = NextClockChange(27, 30, start2027);
    ASSERT_TRUE(next);
    EXPECT_EQ(Wall(next->LocalBefore()), "2027-11-07 02:00:00");
    // Across the new year in the south.
    next = NextClockChange(10, 31, Utc(2026, 12, 31));
    ASSERT_TRUE(next);
    EXPECT_EQ(Wall(next->LocalBefore()), "2027-04-04 02:00:00");

    // Code 0 and the fixed codes 10, 25 and 26 never change, and zone 16 has no time to change, so
    // none has a next change.
    for (int code : {0, 10, 25, 26})
        EXPECT_FALSE(NextClockChange(27, static_cast<uint8_t>(code), start2027)) << code;
    EXPECT_FALSE(NextClockChange(16, 30, start2027));
}

TEST(DaylightRules, ChangesOverManyYearsAlternate) {
    for (const DaylightRule& rule : DaylightRules()) {
        if (rule.kind != DaylightRule::Kind::Annual) continue;
        SCOPED_TRACE(rule.code);
        const auto changes = ClockChanges(1, rule.code, Utc(1970, 1, 1), Utc(2100, 1, 1));
        // The 130 years from 1970 to 2100, two changes each, give 260. Changes must come in time
        // order, and each must start from the offset the previous one left.
        ASSERT_EQ(changes.size(), 260u);
        for (size_t i = 1; i < changes.size(); ++i) {
            EXPECT_LT(changes[i - 1].utc, changes[i].utc);
            EXPECT_EQ(changes[i - 1].offsetAfterMinutes, changes[i].offsetBeforeMinutes);
        }
    }
}

TEST(DaylightRules, CivilConversionsRoundTrip) {
    EXPECT_EQ(SecondsFromCivil(1970, 1, 1), 0);
    EXPECT_EQ(SecondsFromCivil(2000, 3, 1, 12, 30, 15), 951913815);
    const DateTime before = CivilFromSeconds(-1);
    EXPECT_EQ(Wall(-1), "1969-12-31 23:59:59");
    // The second before the epoch falls on a Wednesday, so DayOfWeek counts Sunday as 0.
    EXPECT_EQ(before.DayOfWeek, 3);  // a Wednesday
    EXPECT_EQ(CivilFromSeconds(SecondsFromCivil(2024, 2, 29, 23, 59, 59)).Day, 29);
}

}  // namespace
