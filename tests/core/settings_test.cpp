/*
 * Tests the settings layer that stores each group as one TAB-separated text under
 * "Group-<letter>". It covers key names, ParseWholeNumber, LoadGroup, GroupRecordText, SaveGroup
 * and the window-place text. The tests run on a MemorySettingsStore, whose values map is the store
 * and whose writes list records every write, so they can show that loading never writes and saving
 * writes only on change. Scribbled is a group full of stale values to load over. Loaded is the
 * expected result, and Reset is the empty group a refused or absent record leaves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "clock_sets.h"
#include "core/clock_text.h"
#include "core/record_text.h"
#include "core/settings.h"
#include "platform/memory_settings_store.h"

namespace {

// A group as it stands before loading: none of this may survive a reset,
// except FirstClock and Command.
GroupRecord Scribbled() {
    // Every field differs from its default, so any field that a load fails to set or clear shows
    // up in the comparison.
    GroupRecord group;
    group.Clocks = SetOf({0, 42, 99});
    group.ZoneIndex = 5;
    group.DaylightIndex = 6;
    group.DisplayText = "OLD";
    group.FirstClock = 42;
    group.Command = 220;
    group.Duration = 777;
    return group;
}

// FirstClock 42 and Command 220 match Scribbled, because loading leaves those two fields as they
// were.
GroupRecord Loaded(const ClockSet& clocks, int16_t zone, int16_t daylight, const std::string& text,
                   int32_t duration) {
    GroupRecord group;
    group.Clocks = clocks;
    group.ZoneIndex = zone;
    group.DaylightIndex = daylight;
    group.DisplayText = text;
    group.Duration = duration;
    group.FirstClock = 42;
    group.Command = 220;
    return group;
}

GroupRecord Reset() {
    return Loaded({}, 0, 0, "", 0);
}

// GroupKey turns index 0 into "Group-A" and 25 into "Group-Z".
TEST(Keys, NamesAsStored) {
    EXPECT_STREQ(keys::kTimeWarn, "TimeWarn");
    EXPECT_STREQ(keys::kMainLeft, "MainLeft");
    EXPECT_STREQ(keys::kMainTop, "MainTop");
    EXPECT_STREQ(keys::kClockNumberHistory, "ClockNumberHistory");
    EXPECT_STREQ(keys::kTextDisplayHistory, "TextDisplayHistory");
    EXPECT_STREQ(keys::kGroup, "Group");
    EXPECT_STREQ(keys::kPresetIndex, "PSIdx");
    EXPECT_EQ(GroupKey(0), "Group-A");
    EXPECT_EQ(GroupKey(25), "Group-Z");
}

// Blanks around the number are allowed but a leading TAB is not, and so is one sign. Numbers up to
// INT64_MAX are accepted. Values whose digit arithmetic would wrap past 64 bits must be refused:
// 18446744073709551616 is 2^64 and would wrap to 0, and 18446744073709551620 would wrap to 4.
TEST(ParseWholeNumber, DecimalOrNothing) {
    struct Case {
        std::string text;
        std::optional<int64_t> value;
    };
    const Case kCases[] = {
        {"0", 0},
        {"14", 14},
        {"007", 7},
        {" 8 ", 8},
        {"-7", -7},
        {"+3", 3},
        {"32768", 32768},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775807", -INT64_MAX},
        {"9223372036854775808", std::nullopt},
        {"99999999999999999999", std::nullopt},
        // Products that wrap past 64 bits must not come back as small numbers.
        {"18446744073709551620", std::nullopt},
        {"18446744073709551616", std::nullopt},
        {"36893488147419103232", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"abc", std::nullopt},
        {"1 2", std::nullopt},
        {"1.0", std::nullopt},
        {"0x10", std::nullopt},
        {"\t8", std::nullopt},
        {"--1", std::nullopt},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        EXPECT_EQ(ParseWholeNumber(c.text), c.value);
    }
}

// Any bad field leaves the whole group as Reset. Four fields mean a zero duration. Zone and
// daylight positions are not checked against the tables here (99 and -7 load), but they must fit
// in 16 bits, so 32768 is refused. The text is kept as stored, blanks and length included. A
// duration of blanks is 0, while "1:", "abc" and "-5" are refused.
TEST(LoadGroup, WholeOrNotAtAll) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;  // nullopt: key absent
        GroupRecord expected;
    };
    const std::string kLong(300, 'W');
    const Case kCases[] = {
        {"absent key", std::nullopt, Reset()},
        {"empty text", "", Reset()},
        {"default record", "\t0\t0\t\t0", Reset()},
        {"five fields", "1-3,7\t8\t30\tLOBBY\t01:30:00", Loaded(SetOf({1, 2, 3, 7}), 8, 30, "LOBBY", 5400)},
        {"four fields", "1-3\t8\t30\tLOBBY", Loaded(SetOf({1, 2, 3}), 8, 30, "LOBBY", 0)},
        {"four fields, empty text", "1\t0\t0\t", Loaded(SetOf({1}), 0, 0, "", 0)},
        {"empty first field", "\t14\t5\tHALL\t90", Loaded({}, 14, 5, "HALL", 90)},
        {"positions not range-tested", "5\t99\t-7\tODD\t0", Loaded(SetOf({5}), 99, -7, "ODD", 0)},
        {"16-bit limits", "5\t32767\t-32768\tX\t0", Loaded(SetOf({5}), 32767, -32768, "X", 0)},
        {"blanks around positions", "5\t 8 \t 1\tX\t0", Loaded(SetOf({5}), 8, 1, "X", 0)},
        {"text kept with its blanks", "5\t1\t2\t  A  B  \t0", Loaded(SetOf({5}), 1, 2, "  A  B  ", 0)},
        {"Latin-1 text", "5\t1\t2\t\xC9T\xC9 \xFF\t0", Loaded(SetOf({5}), 1, 2, "\xC9T\xC9 \xFF", 0)},
        {"long text", "5\t1\t2\t" + kLong + "\t0", Loaded(SetOf({5}), 1, 2, kLong, 0)},
        {"duration as seconds", "5\t1\t2\tX\t90", Loaded(SetOf({5}), 1, 2, "X", 90)},
        {"duration digit dropped", "5\t1\t2\tX\t99999", Loaded(SetOf({5}), 1, 2, "X", 9999)},
        {"duration blanks", "5\t1\t2\tX\t   ", Loaded(SetOf({5}), 1, 2, "X", 0)},
        {"one field", "1-3", Reset()},
        {"three fields", "1-3\t8\t30", Reset()},
        {"six fields", "1-3\t8\t30\tLOBBY\t0\t", Reset()},
        {"TAB inside the text", "1-3\t8\t30\tLOB\tBY\t0", Reset()},
        {"clock 100", "100\t8\t30\tX\t0", Reset()},
        {"duplicate clock", "1-3,2\t8\t30\tX\t0", Reset()},
        {"bad list", "1;2\t8\t30\tX\t0", Reset()},
        {"duration ends in colon", "1\t8\t30\tX\t1:", Reset()},
        {"duration not a number", "1\t8\t30\tX\tabc", Reset()},
        {"negative duration", "1\t8\t30\tX\t-5", Reset()},
        {"zone not a number", "1\tabc\t30\tX\t0", Reset()},
        {"daylight not a number", "1\t8\tx\tX\t0", Reset()},
        {"zone empty", "1\t\t30\tX\t0", Reset()},
        {"zone decimal point", "1\t8.5\t30\tX\t0", Reset()},
        {"zone beyond 16 bits", "1\t32768\t30\tX\t0", Reset()},
        {"zone below 16 bits", "1\t-32769\t30\tX\t0", Reset()},
        {"daylight 40000", "1\t8\t40000\tX\t0", Reset()},
        {"zone huge", "1\t99999999999999999999\t30\tX\t0", Reset()},
        {"zone wraps 64 bits", "1\t18446744073709551620\t30\tX\t0", Reset()},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        MemorySettingsStore store;
        // With stored at nullopt the key stays absent, which must load the same as an empty text.
        if (c.stored) store.values["Group-C"] = *c.stored;
        GroupTable groups{};
        groups[2] = Scribbled();
        // Group 3 is scribbled too, to check that LoadGroup changes only the index it is given.
        groups[3] = Scribbled();
        LoadGroup(store, groups, 2);
        // Comparing the formatted lists first gives a readable failure instead of a dump of 100
        // flags.
        EXPECT_EQ(FormatClockList(groups[2].Clocks), FormatClockList(c.expected.Clocks));
        EXPECT_EQ(groups[2], c.expected);
        EXPECT_EQ(groups[3], Scribbled());
        EXPECT_TRUE(store.writes.empty());
    }
}

// A failed read clears the group even though the store holds a valid record.
TEST(LoadGroup, UnreadableStoreEmptiesTheGroup) {
    MemorySettingsStore store;
    store.values["Group-A"] = "1-3\t8\t30\tLOBBY\t0";
    store.failReads = true;
    GroupTable groups{};
    groups[0] = Scribbled();
    LoadGroup(store, groups, 0);
    EXPECT_EQ(groups[0], Reset());
}

// The text always has five fields, and Command and FirstClock are never part of it. A zero
// duration is "0"; any other is HH:MM:SS, so 90 gives 00:01:30. Positions are written as they are
// (-1, 99). TAB, CR and LF in the text become blanks so it stays one field: "A\tB\r\nC" gives "A B
// C".
TEST(GroupRecordText, FiveFieldsJoinedByTab) {
    struct Case {
        GroupRecord group;
        std::string text;
    };
    GroupRecord withCommand = Loaded(SetOf({1, 2, 3, 7, 8, 10}), 14, 30, "LOBBY", 5400);
    withCommand.Command = 220;
    withCommand.FirstClock = 1;
    const Case kCases[] = {
        {GroupRecord{}, "\t0\t0\t\t0"},
        {withCommand, "1-3,7-8,10\t14\t30\tLOBBY\t01:30:00"},
        {Loaded(SetOf({0, 99}), -1, 99, " A, B ", 90), "0,99\t-1\t99\t A, B \t00:01:30"},
        {Loaded(SetOf({4}), 1, 2, "A\tB\r\nC", 0), "4\t1\t2\tA B  C\t0"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GroupRecordText(c.group), c.text);
    }
}

// SaveGroup compares the new text with what is stored and writes only when they differ. An absent
// key is always written, even for an empty group. The same values spelled differently ("1,2,3",
// 5400) are rewritten in the standard form.
TEST(SaveGroup, WritesOnlyWhenTheTextChanges) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        GroupRecord group;
        bool written;
    };
    const GroupRecord lobby = Loaded(SetOf({1, 2, 3}), 8, 30, "LOBBY", 5400);
    const std::string lobbyText = "1-3\t8\t30\tLOBBY\t01:30:00";
    const Case kCases[] = {
        {"absent key, empty group", std::nullopt, GroupRecord{}, true},
        {"absent key", std::nullopt, lobby, true},
        {"same text", lobbyText, lobby, false},
        {"other text", "1-3\t8\t30\tLOBBY\t0", lobby, true},
        // Equal values in another spelling are still rewritten in canonical form.
        {"same values, other spelling", "1,2,3\t8\t30\tLOBBY\t5400", lobby, true},
        {"empty text stored", "", lobby, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        MemorySettingsStore store;
        if (c.stored) store.values["Group-B"] = *c.stored;
        GroupTable groups{};
        groups[1] = c.group;
        SaveGroup(store, groups, 1);
        const std::string text = GroupRecordText(c.group);
        if (c.written) {
            ASSERT_EQ(store.writes.size(), 1u);
            EXPECT_EQ(store.writes[0].first, "Group-B");
            EXPECT_EQ(store.writes[0].second, text);
        } else {
            EXPECT_TRUE(store.writes.empty());
        }
        // A second save of the same group writes nothing more.
        const size_t writes = store.writes.size();
        SaveGroup(store, groups, 1);
        EXPECT_EQ(store.writes.size(), writes);
    }
}

// Hours are not capped at 24: 90000 seconds is 25:00:00. The largest case, 32767 * 3600 + 3599, is
// 32767:59:59. Commas, semicolons and equals signs in the text survive.
TEST(SaveGroup, LoadGivesBackWhatWasSaved) {
    const GroupRecord kCases[] = {
        Loaded({}, 0, 0, "", 0),
        Loaded(SetOf({1, 2, 3, 7, 8, 10}), 14, 30, "LOBBY", 5400),
        Loaded(SetOf({0, 99}), 28, 32, "  \xC9T\xC9  ", 90000),
        Loaded(SetOf({50}), 99, -7, "A,B;C=D", 1),
        Loaded(SetOf({5}), 13, 0, std::string(40, 'x'), 32767 * 3600 + 3599),
    };
    for (const GroupRecord& saved : kCases) {
        SCOPED_TRACE(GroupRecordText(saved));
        MemorySettingsStore store;
        GroupTable groups{};
        groups[7] = saved;
        SaveGroup(store, groups, 7);
        GroupTable reloaded{};
        reloaded[7] = Scribbled();
        LoadGroup(store, reloaded, 7);
        EXPECT_EQ(reloaded[7], saved);
    }
}

// Hostile stored records: whatever the store holds, loading ends with either
// a sound group or the empty one, and never crashes.
TEST(LoadGroup, RandomHostileRecordsNeverCrash) {
    // Fragments that mix separators, signs, out-of-range numbers, non-ASCII bytes, NUL, CR LF and
    // a typed-form look.
    const std::vector<std::string> kPieces = {
        "",
        "0",
        "7",
        "99",
        "100",
        "-1",
        "32767",
        "32768",
        "-32769",
        "99999999999999999999999",
        "-",
        ",",
        ":",
        " ",
        "\t",
        "\t\t",
        ";",
        "=",
        "\"",
        "\\",
        "\xE9",
        "\xFF",
        "\x80",
        std::string(1, '\0'),
        "\r\n",
        "1-3",
        "3-1",
        "0-99",
        "1:30",
        "::",
        "abc",
        "A",
        "x y",
        "1e5",
        "0x10",
        "+5",
        "1,2,",
        "1--2",
        "@Variant(x)",
    };
    // Fixed seed 4711, so a failing text can be reproduced.
    std::mt19937 random(4711);
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };

    int loadedCount = 0;
    int resetCount = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const size_t parts = pick(14);
        for (size_t i = 0; i < parts; ++i) text += kPieces[pick(kPieces.size())];
        // About one round in 50 appends 20000 to 39999 copies of one random byte, and another one
        // in 50 appends up to 199 TABs.
        if (pick(50) == 0) text += std::string(20000 + pick(20000), static_cast<char>(pick(256)));
        if (pick(50) == 0) text += std::string(pick(200), '\t');
        // Half the records have four or five fields, each usually well formed
        // and now and then hostile.
        if (pick(2) == 0) {
            const std::vector<std::vector<std::string>> kGood = {
                {"", "5", "0-99", "1-3,7", " 3 , 5 - 7 ", "007", "10-5", "1,2,"},
                {"0", "28", "-7", "32767", " 8 "},
                {"0", "32", "-32768", "+4"},
                {"", "LOBBY", "  A  B  ", "\xC9T\xC9", std::string(500, 'x'), "1-3,5:;="},
                {"0", "90", "1:30", "01:30:00", "::5", "99999", "32767:32767:32767", "  "},
            };
            std::string fields[5];
            for (size_t f = 0; f < 5; ++f) {
                fields[f] = pick(4) == 0 ? kPieces[pick(kPieces.size())] + kPieces[pick(kPieces.size())]
                                         : kGood[f][pick(kGood[f].size())];
            }
            text = fields[0] + '\t' + fields[1] + '\t' + fields[2] + '\t' + fields[3] +
                   (pick(3) == 0 ? std::string() : '\t' + fields[4]);
        }

        MemorySettingsStore store;
        store.values["Group-Q"] = text;
        GroupTable groups{};
        groups[16] = Scribbled();
        LoadGroup(store, groups, 16);
        const GroupRecord& group = groups[16];

        // Whatever the text, the untouched fields stay as they were, each clock flag is 0 or -1,
        // and the duration is not negative.
        ASSERT_EQ(group.FirstClock, 42);
        ASSERT_EQ(group.Command, 220);
        for (int16_t flag : group.Clocks) ASSERT_TRUE(flag == 0 || flag == -1);
        ASSERT_GE(group.Duration, 0);
        if (group == Reset()) {
            ++resetCount;
            continue;
        }
        ++loadedCount;
        // A loaded group came from a record of four or five fields whose
        // fourth is the display text, and it saves and loads back.
        const size_t tabs = static_cast<size_t>(std::count(text.begin(), text.end(), '\t'));
        ASSERT_TRUE(tabs == 3 || tabs == 4) << text;
        const size_t third = text.find('\t', text.find('\t', text.find('\t') + 1) + 1);
        ASSERT_EQ(text.substr(third + 1, group.DisplayText.size()), group.DisplayText);
        // The save-and-reload check covers only durations below 32768 hours, that is 117964800
        // seconds.
        if (group.Duration < 32768 * 3600) {
            MemorySettingsStore again;
            again.values["Group-Q"] = GroupRecordText(group);
            GroupTable reloaded{};
            reloaded[16] = Scribbled();
            LoadGroup(again, reloaded, 16);
            // A line end in a loaded text is saved as a blank.
            GroupRecord saved = group;
            // A loaded text can hold CR LF from the "\r\n" piece, and GroupRecordText writes those
            // bytes as blanks, so the expected reload is the cleaned text.
            saved.DisplayText = CleanRecordText(group.DisplayText);
            ASSERT_EQ(reloaded[16], saved) << text;
        }
    }
    // Both outcomes must really have been exercised.
    EXPECT_GT(loadedCount, 100);
    EXPECT_GT(resetCount, 100);
}

}  // namespace

namespace {

// A place is four comma-separated integers, with blanks allowed around each. Three or five values,
// a non-number, a number too large, a third value of 0 or a fourth of -1 is refused.
// WindowPlaceText writes the four values without blanks, and the result parses back to the same
// place.
TEST(WindowPlace, StoredAsFourNumbers) {
    struct Case {
        const char* text;
        std::optional<WindowPlace> place;
    };
    const Case cases[] = {
        {"1500,900,13500,7200", WindowPlace{1500, 900, 13500, 7200}},
        {"-300, 45 ,13500,7200", WindowPlace{-300, 45, 13500, 7200}},
        {"", std::nullopt},
        {"1500,900,13500", std::nullopt},
        {"1500,900,13500,7200,1", std::nullopt},
        {"1500,900,0,7200", std::nullopt},
        {"1500,900,13500,-1", std::nullopt},
        {"a,900,13500,7200", std::nullopt},
        {"1500,900,99999999999,7200", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseWindowPlace(c.text), c.place);
    }
    EXPECT_STREQ(keys::kClockStatusPlace, "ClockStatusPlace");
    EXPECT_EQ(WindowPlaceText({-15, 30, 9000, 4500}), "-15,30,9000,4500");
    EXPECT_EQ(ParseWindowPlace(WindowPlaceText({-15, 30, 9000, 4500})), (WindowPlace{-15, 30, 9000, 4500}));
}

}  // namespace
