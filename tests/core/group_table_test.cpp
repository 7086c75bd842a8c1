/*
 * Checks the group table, where groups are lettered A to Z by index and each holds a set of
 * clocks. A clock stays only with the earliest group that lists it. FindFirstClock and
 * ReconcileGroup each work on one group. FillGroupTables reads each stored "Group-<letter>" record
 * from a settings store, leaves every clock with its earliest group, and copies the result into
 * SendGroups without writing to the store.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "clock_sets.h"
#include "core/clock_text.h"
#include "core/group_table.h"
#include "core/modMain.h"
#include "core/settings.h"
#include "platform/memory_settings_store.h"

namespace {

TEST(LetterOfGroup, IndexToLetter) {
    struct Case {
        int16_t index;
        std::string letter;
    };
    // Index 0 is "A" and 25 is "Z", one uppercase letter each.
    const Case kCases[] = {{0, "A"}, {1, "B"}, {2, "C"}, {12, "M"}, {24, "Y"}, {25, "Z"}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(LetterOfGroup(c.index), c.letter);
    }
}

TEST(GroupOfLetter, FirstCharacterCodeMinus65) {
    struct Case {
        std::string text;
        int16_t index;
    };
    // Only the first byte counts, read as unsigned, minus the code of "A". Lower case, symbols and
    // bytes above 127 all give indices outside 0 to 25, so the result needs a range check before
    // use as a group index.
    const Case kCases[] = {
        {"A", 0},  {"B", 1},   {"Z", 25},  {"[", 26},     {"a", 32},     {"z", 57},    {"CD", 2},
        {"@", -1}, {"0", -17}, {" ", -33}, {"\xE9", 168}, {"\xFF", 190}, {"\x80", 63}, {"\t", -56},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GroupOfLetter(c.text), c.index);
    }
    // Empty text need only give something outside 0 to 25.
    const int16_t empty = GroupOfLetter("");
    EXPECT_TRUE(empty < 0 || empty > 25) << empty;
    // Every valid index must come back from its own letter.
    for (int16_t g = 0; g < kGroupCount; ++g) EXPECT_EQ(GroupOfLetter(LetterOfGroup(g)), g);
}

TEST(FindFirstClock, LowestMemberOrMinusOne) {
    struct Case {
        ClockSet clocks;
        int16_t first;
    };
    const Case kCases[] = {
        {SetOf({57, 99}), 57}, {SetOf({0}), 0}, {{}, -1}, {SetOf({99}), 99}, {SetOf({3, 1, 2}), 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(FormatClockList(c.clocks));
        GroupTable groups{};
        groups[4].Clocks = c.clocks;
        // FirstClock starts at 42 so that a result left unwritten would show; Command, DisplayText
        // and Clocks must come out unchanged.
        groups[4].FirstClock = 42;
        groups[4].Command = 7;
        groups[4].DisplayText = "KEEP";
        FindFirstClock(groups, 4);
        EXPECT_EQ(groups[4].FirstClock, c.first);
        EXPECT_EQ(groups[4].Command, 7);
        EXPECT_EQ(groups[4].DisplayText, "KEEP");
        EXPECT_EQ(groups[4].Clocks, c.clocks);
    }
}

TEST(ReconcileGroup, ClearsOnlyClocksOfLowerGroups) {
    struct Case {
        const char* name;
        std::vector<ClockSet> before;  // groups A.. in order
        int16_t index;
        ClockSet after;
    };
    // A group loses each clock held by any group with a lower index, and higher groups are
    // ignored. Every other group must stay exactly as it was.
    const Case kCases[] = {
        {"B loses 2 to A", {SetOf({1, 2}), SetOf({2, 3})}, 1, SetOf({3})},
        {"C loses to A and B", {SetOf({1, 2}), SetOf({3}), SetOf({1, 3, 4})}, 2, SetOf({4})},
        {"A is never changed", {SetOf({1, 2}), SetOf({1, 2})}, 0, SetOf({1, 2})},
        {"a higher group does not count", {SetOf({5}), SetOf({5}), SetOf({5})}, 1, {}},
        {"nothing shared", {SetOf({0}), SetOf({99})}, 1, SetOf({99})},
        {"all taken", {SetOf({1}), SetOf({2}), SetOf({1, 2})}, 2, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        GroupTable groups{};
        for (size_t i = 0; i < c.before.size(); ++i) groups[i].Clocks = c.before[i];
        // The 42 must survive, so ReconcileGroup leaves the first clock to FindFirstClock.
        groups[static_cast<size_t>(c.index)].FirstClock = 42;
        const GroupTable original = groups;
        ReconcileGroup(groups, c.index);
        EXPECT_EQ(groups[static_cast<size_t>(c.index)].Clocks, c.after);
        EXPECT_EQ(groups[static_cast<size_t>(c.index)].FirstClock, 42);
        for (size_t i = 0; i < groups.size(); ++i) {
            if (i != static_cast<size_t>(c.index)) {
                EXPECT_EQ(groups[i], original[i]) << "group " << i;
            }
        }
    }
}

TEST(FillGroupTables, EarliestGroupKeepsEachClock) {
    struct Case {
        const char* name;
        std::map<char, std::string> stored;  // letter -> clock list
        std::map<char, std::string> expected;
        std::map<char, int16_t> firstClocks;  // groups not named have no clock: -1
    };
    // Y has the lower index, so it keeps 50, and Z is left with 0-49 and 51-99 and a first clock
    // of 0.
    const Case kCases[] = {
        {"A{1,2} B{2,3} C{1,3,4}",
         {{'A', "1-2"}, {'B', "2-3"}, {'C', "1,3-4"}},
         {{'A', "1-2"}, {'B', "3"}, {'C', "4"}},
         {{'A', 1}, {'B', 3}, {'C', 4}}},
        {"A{5} C{5,7}", {{'A', "5"}, {'C', "5,7"}}, {{'A', "5"}, {'C', "7"}}, {{'A', 5}, {'C', 7}}},
        {"A{1} B{1} C{1}", {{'A', "1"}, {'B', "1"}, {'C', "1"}}, {{'A', "1"}}, {{'A', 1}}},
        {"Z{0-99} Y{50}",
         {{'Z', "0-99"}, {'Y', "50"}},
         {{'Y', "50"}, {'Z', "0-49,51-99"}},
         {{'Y', 50}, {'Z', 0}}},
        {"nothing stored", {}, {}, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        MemorySettingsStore store;
        for (const auto& [letter, list] : c.stored)
            store.values["Group-" + std::string(1, letter)] = list + "\t14\t30\tTEXT " + letter + "\t90";
        const auto storedValues = store.values;

        ClockTables tables;
        // A pending group is reset to -1 by the fill.
        tables.PendingGroup = 5;
        FillGroupTables(tables, store);

        EXPECT_EQ(tables.PendingGroup, -1);
        for (int16_t g = 0; g < kGroupCount; ++g) {
            const char letter = static_cast<char>('A' + g);
            SCOPED_TRACE(letter);
            const GroupRecord& group = tables.Groups[static_cast<size_t>(g)];
            const auto expected = c.expected.find(letter);
            EXPECT_EQ(FormatClockList(group.Clocks), expected == c.expected.end() ? "" : expected->second);
            const auto first = c.firstClocks.find(letter);
            EXPECT_EQ(group.FirstClock, first == c.firstClocks.end() ? -1 : first->second);
            // Groups without a record keep their defaults, so only stored groups have these fields
            // checked; Command is 0 for every group.
            if (c.stored.count(letter)) {
                EXPECT_EQ(group.ZoneIndex, 14);
                EXPECT_EQ(group.DaylightIndex, 30);
                EXPECT_EQ(group.DisplayText, std::string("TEXT ") + letter);
                EXPECT_EQ(group.Duration, 90);
            }
            EXPECT_EQ(group.Command, 0);
        }
        EXPECT_EQ(tables.SendGroups, tables.Groups);
        // The stored records keep the clocks that start-up removed.
        EXPECT_TRUE(store.writes.empty());
        EXPECT_EQ(store.values, storedValues);
    }
}

TEST(FillGroupTables, SendGroupsAreIndependentCopies) {
    MemorySettingsStore store;
    store.values["Group-A"] = "1-2\t8\t30\tLOBBY\t0";
    ClockTables tables;
    FillGroupTables(tables, store);

    // Changes to the text and clocks in Groups must leave SendGroups as filled, so the two tables
    // share no data.
    tables.Groups[0].DisplayText[0] = 'X';
    tables.Groups[0].DisplayText += " HALL";
    tables.Groups[0].Clocks[1] = 0;
    EXPECT_EQ(tables.SendGroups[0].DisplayText, "LOBBY");
    EXPECT_EQ(FormatClockList(tables.SendGroups[0].Clocks), "1-2");
}

}  // namespace
