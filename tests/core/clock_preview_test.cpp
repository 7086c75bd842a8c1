/*
 * Checks the preview of a clock group. PreviewGroup takes a zone position, a daylight-rule
 * position, an instant and an optional reference zone. It yields the reading at that instant, the
 * next two changes, whether code 0 is sent or the clocks are off, and a note comparing the rule
 * with the reference zone's changes. PreviewText turns that result into three operator lines, the
 * third empty when nothing is compared. Further tests cover SpanInWords and UtcOffsetText.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/clock_preview.h"

namespace {

// Seconds for a UTC civil time, as SecondsFromCivil counts them; hour and minute default to
// midnight.
int64_t Utc(int year, int month, int day, int hour = 0, int minute = 0) {
    return SecondsFromCivil(year, month, day, hour, minute);
}

// Zone and daylight positions of the tables.
constexpr int kClockOff = 0, kUtcMinus5 = 8, kUtcPlus2 = 16, kUtcPlus8 = 22, kUtcPlus9 = 23, kUtcPlus10 = 24;
constexpr int kNone = 0, kNamedLastSundays = 5, kForcedHour = 9, kForcedHalfHour = 10, kUs1987 = 12,
              kUs2007 = 30, kAustralia1stSunday = 31, kAustraliaLastSeptember = 32, kLastWednesdays = 27;

// A Sunday in December, when the northern rules keep standard time and the southern ones daylight
// saving: at UTC-5 it reads 04:27, and at UTC+10 plus an hour it reads 20:27.
const int64_t kNow = Utc(2026, 12, 13, 9, 27);

// The next twelve months of two zones, as the time-zone database has them.
const ReferenceZone kSydney = {
    "Australia/Sydney", 600, {{Utc(2027, 4, 3, 16), 660, 600}, {Utc(2027, 10, 2, 16), 600, 660}}};
// Change instants are UTC seconds, with the offsets before and after in minutes: 14 Mar 07:00 UTC
// is 02:00 at UTC-5, where New York moves from -300 to -240.
const ReferenceZone kNewYork = {
    "America/New_York", -300, {{Utc(2027, 3, 14, 7), -300, -240}, {Utc(2027, 11, 7, 6), -240, -300}}};
// A zone with a standard offset of 600 minutes and no changes.
const ReferenceZone kBrisbane = {"Australia/Brisbane", 600, {}};

// A null reference means no comparison; expected holds the reading line, the changes line and the
// note, which is empty when nothing is compared.
struct Case {
    const char* name;
    int zone;
    int daylight;
    const ReferenceZone* reference;
    PreviewLines expected;
};

// Against Sydney, 3 Apr 16:00 UTC at UTC+11 is 03:00 on 4 Apr, so a rule ending at 02:00 ends 1
// hour earlier. Against New York, the 1987 rule starts 4 Apr instead of 14 Mar, 3 weeks later, and
// ends 31 Oct instead of 7 Nov, 1 week earlier.
TEST(ClockPreview, LinesForTheOperator) {
    const Case cases[] = {
        {"US rule from 2007",
         kUtcMinus5,
         kUs2007,
         nullptr,
         {"Clocks show 04:27 on Sun 13 Dec 2026 (UTC-5, standard time)",
          "Next: 14 Mar 2027 02:00 \u2192 03:00, 7 Nov 2027 02:00 \u2192 01:00", ""}},
        {"southern rule in summer",
         kUtcPlus10,
         kAustralia1stSunday,
         nullptr,
         {"Clocks show 20:27 on Sun 13 Dec 2026 (UTC+11, daylight saving)",
          "Next: 4 Apr 2027 02:00 \u2192 01:00, 3 Oct 2027 02:00 \u2192 03:00", ""}},
        {"clocks off", kClockOff, kUs2007, nullptr, {"The clocks of this group are switched off", "", ""}},
        {"named entry that sends code 0",
         kUtcMinus5,
         kNamedLastSundays,
         nullptr,
         {"Clocks show 04:27 on Sun 13 Dec 2026 (UTC-5, standard time)",
          "Sends code 0: the clocks will not change for daylight saving", ""}},
        {"forced hour sends code 0 too",
         kUtcMinus5,
         kForcedHour,
         nullptr,
         {"Clocks show 04:27 on Sun 13 Dec 2026 (UTC-5, standard time)",
          "Sends code 0: the clocks will not change for daylight saving", ""}},
        {"forced half hour",
         kUtcPlus9,
         kForcedHalfHour,
         nullptr,
         {"Clocks show 18:57 on Sun 13 Dec 2026 (UTC+9:30, daylight saving all year)",
          "No changes: the offset is added all year", ""}},
        {"none",
         kUtcPlus8,
         kNone,
         nullptr,
         {"Clocks show 17:27 on Sun 13 Dec 2026 (UTC+8, standard time)", "No daylight-saving changes", ""}},
        {"same as this computer's zone",
         kUtcMinus5,
         kUs2007,
         &kNewYork,
         {"Clocks show 04:27 on Sun 13 Dec 2026 (UTC-5, standard time)",
          "Next: 14 Mar 2027 02:00 \u2192 03:00, 7 Nov 2027 02:00 \u2192 01:00", ""}},
        {"older US rule than this computer's zone",
         kUtcMinus5,
         kUs1987,
         &kNewYork,
         {"Clocks show 04:27 on Sun 13 Dec 2026 (UTC-5, standard time)",
          "Next: 4 Apr 2027 02:00 \u2192 03:00, 31 Oct 2027 02:00 \u2192 01:00",
          "Starts 3 weeks later and ends 1 week earlier than America/New_York"}},
        {"changes at 02:00 where Sydney ends at 03:00",
         kUtcPlus10,
         kAustralia1stSunday,
         &kSydney,
         {"Clocks show 20:27 on Sun 13 Dec 2026 (UTC+11, daylight saving)",
          "Next: 4 Apr 2027 02:00 \u2192 01:00, 3 Oct 2027 02:00 \u2192 03:00",
          "Ends 1 hour earlier than Australia/Sydney"}},
        {"starts in September",
         kUtcPlus10,
         kAustraliaLastSeptember,
         &kSydney,
         {"Clocks show 20:27 on Sun 13 Dec 2026 (UTC+11, daylight saving)",
          "Next: 4 Apr 2027 02:00 \u2192 01:00, 26 Sep 2027 02:00 \u2192 03:00",
          "Starts 1 week earlier and ends 1 hour earlier than Australia/Sydney"}},
        {"no rule where this computer's zone has one",
         kUtcPlus10,
         kNone,
         &kSydney,
         {"Clocks show 19:27 on Sun 13 Dec 2026 (UTC+10, standard time)", "No daylight-saving changes",
          "No daylight-saving changes, unlike Australia/Sydney"}},
        {"a rule where this computer's zone has none",
         kUtcPlus10,
         kAustralia1stSunday,
         &kBrisbane,
         {"Clocks show 20:27 on Sun 13 Dec 2026 (UTC+11, daylight saving)",
          "Next: 4 Apr 2027 02:00 \u2192 01:00, 3 Oct 2027 02:00 \u2192 03:00",
          "Changes for daylight saving, unlike Australia/Brisbane"}},
        {"another standard offset is not compared",
         kUtcPlus8,
         kNone,
         &kSydney,
         {"Clocks show 17:27 on Sun 13 Dec 2026 (UTC+8, standard time)", "No daylight-saving changes", ""}},
        {"changes at 24:00 read as the labels write them",
         kUtcPlus2,
         kLastWednesdays,
         nullptr,
         {"Clocks show 11:27 on Sun 13 Dec 2026 (UTC+2, standard time)",
          "Next: 28 Apr 2027 24:00 \u2192 01:00, 27 Oct 2027 24:00 \u2192 23:00", ""}},
        {"clocks off are not compared",
         kClockOff,
         kNone,
         &kSydney,
         {"The clocks of this group are switched off", "", ""}},
    };
    // Each case goes through PreviewGroup and then PreviewText. A reference whose standard offset
    // differs from the group's, as 480 against Sydney's 600 minutes, gets no note, and neither
    // does a group whose clocks are off.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PreviewText(PreviewGroup(c.zone, c.daylight, kNow, c.reference)), c.expected);
    }
}

// The same preview before it becomes text: changes as UTC instants with offsets in minutes.
TEST(ClockPreview, NextTwoChangesAsInstants) {
    const GroupPreview preview = PreviewGroup(kUtcMinus5, kUs2007, kNow, nullptr);
    EXPECT_FALSE(preview.clocksOff);
    EXPECT_FALSE(preview.sendsCodeZero);
    // The reading holds local seconds, here 5 hours behind kNow, and the offset of -300 minutes.
    EXPECT_EQ(preview.now, (ClockReading{kNow - 5 * 3600, -300, false}));
    const std::vector<ClockChange> expected = {{Utc(2027, 3, 14, 7), -300, -240},
                                               {Utc(2027, 11, 7, 6), -240, -300}};
    EXPECT_EQ(preview.nextChanges, expected);
    // Out-of-table positions act as position 0, as everywhere else.
    EXPECT_TRUE(PreviewGroup(29, kUs2007, kNow, nullptr).clocksOff);
    EXPECT_TRUE(PreviewGroup(kUtcMinus5, 40, kNow, nullptr).nextChanges.empty());
}

// Paris as the time-zone database has it, 2026 to 2029: the last Sundays of
// March and October at 01:00 UTC.
ReferenceZone Paris() {
    // Paris keeps a 60-minute standard offset and adds an hour from each March change to each
    // October one.
    ReferenceZone paris{"Europe/Paris", 60, {}};
    for (const auto& [year, march, october] : std::vector<std::tuple<int, int, int>>{
             {2026, 29, 25}, {2027, 28, 31}, {2028, 26, 29}, {2029, 25, 28}}) {
        paris.changes.push_back({Utc(year, 3, march, 1), 60, 120});
        paris.changes.push_back({Utc(year, 10, october, 1), 120, 60});
    }
    return paris;
}

// Each change of the group is compared with the nearest change of its kind,
// even when that one is already past or more than a year ahead.
TEST(ClockPreview, NoteComparesWithTheNearestChangeOfTheSameKind) {
    // At UTC+1 the kEu1987 rule ends at 02:00 daylight time, which is 00:00 UTC, an hour before
    // Paris's 01:00 UTC; that is where each "ends 1 hour earlier" comes from.
    constexpr int kUtcPlus1 = 15, kEu1987 = 12, kLastSundayNovember = 28;
    const ReferenceZone paris = Paris();
    struct NoteCase {
        const char* name;
        int daylight;
        int64_t now;
        const char* note;
    };
    // In 2026 the last Sunday of November is 29 Nov and Paris ends on 25 Oct: 35 days, shown as 5
    // weeks. When the start matches Paris's, the note names only the end.
    const NoteCase cases[] = {
        // 4 April against 28 March, which lies two days back.
        {"a week after a start already past", kEu1987, Utc(2027, 3, 30, 12),
         "Starts 1 week later and ends 1 hour earlier than Europe/Paris"},
        {"the same rule a year on", kEu1987, Utc(2028, 1, 10),
         "Starts 1 week later and ends 1 hour earlier than Europe/Paris"},
        // 28 November 00:00 UTC against 31 October 01:00 UTC, not against October 2028.
        {"weeks and an hour apart", kLastSundayNovember, Utc(2027, 11, 5),
         "Ends 4 weeks later (1 hour earlier in the day) than Europe/Paris"},
        {"five weeks in 2026", kLastSundayNovember, Utc(2026, 11, 1),
         "Ends 5 weeks later (1 hour earlier in the day) than Europe/Paris"},
        {"the same start, so only the end", kLastSundayNovember, Utc(2027, 3, 1),
         "Ends 4 weeks later (1 hour earlier in the day) than Europe/Paris"},
        {"no rule against a zone with changes", kNone, Utc(2027, 6, 1),
         "No daylight-saving changes, unlike Europe/Paris"},
    };
    for (const NoteCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PreviewGroup(kUtcPlus1, c.daylight, c.now, &paris).note, c.note);
    }
    // A zone whose changes all lie in the past has none to compare with.
    ReferenceZone abolished = paris;
    abolished.changes.resize(2);
    EXPECT_EQ(PreviewGroup(kUtcPlus1, kNone, Utc(2027, 6, 1), &abolished).note, "");
    EXPECT_EQ(PreviewGroup(kUtcPlus1, kEu1987, Utc(2027, 6, 1), &abolished).note,
              "Changes for daylight saving, unlike Europe/Paris");
}

// Whole weeks read as weeks, so 1814400 s is 3 weeks, but any remainder turns the span into days
// and hours, as 871200 s into 10 days 2 hours; zero reads as no time.
TEST(ClockPreview, SpansAndOffsetsInWords) {
    const std::vector<std::pair<int64_t, std::string>> spans = {
        {3600, "1 hour"},
        {7200, "2 hours"},
        {604800, "1 week"},
        {1814400, "3 weeks"},
        {601200, "6 days 23 hours"},
        {871200, "10 days 2 hours"},
        {3967200, "45 days 22 hours"},
        {1800, "30 minutes"},
        {90061, "1 day 1 hour 1 minute 1 second"},
        {0, "no time"},
    };
    for (const auto& [seconds, words] : spans) EXPECT_EQ(SpanInWords(seconds), words) << seconds;
    // Offsets are minutes east of UTC, and minutes show only when the hour is not whole, so 330 is
    // UTC+5:30 and 0 is UTC+0.
    const std::vector<std::pair<int, std::string>> offsets = {
        {-300, "UTC-5"}, {330, "UTC+5:30"}, {0, "UTC+0"}, {-570, "UTC-9:30"}, {840, "UTC+14"}};
    for (const auto& [minutes, text] : offsets) EXPECT_EQ(UtcOffsetText(minutes), text) << minutes;
}

}  // namespace
