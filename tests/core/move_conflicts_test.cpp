/*
 * Tests the check run when a group's clocks are edited. FindMoveConflicts compares the edited
 * clock set with every other group in the table. It reports, per group and in letter order, the
 * clocks that group would lose, with their count. MoveQuestion phrases one conflict as a question
 * for the user, and RemoveClocks takes a conflict's clocks out of the edited set. Clocks and
 * TableOf build ClockSets and tables from list text.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/clock_text.h"
#include "core/move_conflicts.h"

namespace {

// ParseClockList returns "" on success, so a mistyped list in a case fails here with the list
// attached.
ClockSet Clocks(const std::string& list) {
    ClockSet clocks{};
    EXPECT_EQ(ParseClockList(clocks, list), "") << list;
    return clocks;
}

// Each other group's clocks as letter and list, e.g. {"B", "4,7"}.
using Held = std::vector<std::pair<std::string, std::string>>;

GroupTable TableOf(const Held& held) {
    GroupTable groups{};
    for (const auto& [letter, list] : held) groups[GroupOfLetter(letter)].Clocks = Clocks(list);
    return groups;
}

// In "several groups" the table is filled C, B, Z but the result comes back B, C, Z, so the order
// follows the letters, not the input. The applied group's own clocks never count as a conflict,
// and an empty edit yields none. Each conflict's count must equal the number of clocks in its set.
TEST(FindMoveConflicts, ListsOtherGroupsHoldingEditedClocksInLetterOrder) {
    struct Case {
        const char* name;
        Held held;
        std::string applied;
        std::string edited;
        Held expected;  // group letter and the clocks it would give up
    };
    const Case kCases[] = {
        {"nothing held elsewhere", {{"B", "1-3"}}, "A", "4-6", {}},
        {"own clocks are no conflict", {{"A", "1-3"}}, "A", "1-3", {}},
        {"one clock", {{"B", "1-3"}}, "A", "3,9", {{"B", "3"}}},
        {"several groups",
         {{"C", "5,6"}, {"B", "1-3"}, {"Z", "99"}},
         "A",
         "2,3,5,99",
         {{"B", "2-3"}, {"C", "5"}, {"Z", "99"}}},
        {"applied group in the middle",
         {{"A", "0"}, {"M", "1"}, {"Z", "2"}},
         "M",
         "0-2",
         {{"A", "0"}, {"Z", "2"}}},
        {"empty edit", {{"B", "1-3"}}, "A", "", {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto conflicts = FindMoveConflicts(TableOf(c.held), GroupOfLetter(c.applied), Clocks(c.edited));
        Held found;
        for (const MoveConflict& conflict : conflicts) {
            found.emplace_back(LetterOfGroup(conflict.group), FormatClockList(conflict.clocks));
            int count = 0;
            // A ClockSet holds one int16 flag per clock number, and a nonzero flag marks a member,
            // so this counts the conflict's clocks.
            for (int16_t n : conflict.clocks) count += n != 0;
            EXPECT_EQ(conflict.count, count);
        }
        EXPECT_EQ(found, c.expected);
    }
}

// One clock gives "Clock Number ... is ... it", and more than one gives "Numbers ... are ...
// them", with the list in range form such as "1-3". The two sentences are joined by a carriage
// return. The edited set 0-99 makes every clock of the source group conflict.
TEST(MoveQuestion, SingularAndPluralTexts) {
    struct Case {
        std::string clocks;
        std::string from;
        std::string to;
        std::string expected;
    };
    const Case kCases[] = {
        {"7", "B", "A", "Clock Number 7 is currently in Group B\rDo you want to MOVE it to Group A?"},
        {"4,7", "C", "Z", "Clock Numbers 4,7 are currently in Group C\rDo you want to MOVE them to Group Z?"},
        {"1-3", "A", "B", "Clock Numbers 1-3 are currently in Group A\rDo you want to MOVE them to Group B?"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.expected);
        GroupTable groups{};
        groups[GroupOfLetter(c.from)].Clocks = Clocks(c.clocks);
        const auto conflicts = FindMoveConflicts(groups, GroupOfLetter(c.to), Clocks("0-99"));
        ASSERT_EQ(conflicts.size(), 1U);
        EXPECT_EQ(MoveQuestion(conflicts[0], GroupOfLetter(c.to)), c.expected);
    }
}

// Group 1 holds 2 and 3, and group 0 is edited to 1-5. Removing the single conflict leaves 1,4-5;
// clocks no other group holds stay in the edit.
TEST(RemoveClocks, ClearsOnlyTheConflictsClocks) {
    GroupTable groups{};
    groups[1].Clocks = Clocks("2,3");
    ClockSet edited = Clocks("1-5");
    const auto conflicts = FindMoveConflicts(groups, 0, edited);
    ASSERT_EQ(conflicts.size(), 1U);
    RemoveClocks(edited, conflicts[0]);
    EXPECT_EQ(FormatClockList(edited), "1,4-5");
}

}  // namespace
