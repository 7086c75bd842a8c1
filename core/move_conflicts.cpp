/*
 * Finds which other groups already hold clocks being applied to a group, words the question of
 * moving them, and clears the moved clocks from a set.
 */
#include "core/move_conflicts.h"

#include "core/clock_text.h"

std::vector<MoveConflict> FindMoveConflicts(const GroupTable& groups, int16_t applied,
                                            const ClockSet& edited) {
    std::vector<MoveConflict> conflicts;
    for (int16_t other = 0; other < kGroupCount; ++other) {
        if (other == applied) continue;
        MoveConflict conflict{other, {}, 0};
        // Each other group gets its own flag set and count, and groups sharing no clock are
        // dropped.
        for (int n = 0; n < kClockCount; ++n) {
            if (edited[n] != 0 && groups[other].Clocks[n] != 0) {
                conflict.clocks[n] = -1;
                ++conflict.count;
            }
        }
        if (conflict.count > 0) conflicts.push_back(conflict);
    }
    return conflicts;
}

std::string MoveQuestion(const MoveConflict& conflict, int16_t to) {
    const std::string list = FormatClockList(conflict.clocks);
    // The question uses CR as its line break, with singular or plural wording chosen by the count.
    if (conflict.count == 1) {
        return "Clock Number " + list + " is currently in Group " + LetterOfGroup(conflict.group) + "\r" +
               "Do you want to MOVE it to Group " + LetterOfGroup(to) + "?";
    }
    return "Clock Numbers " + list + " are currently in Group " + LetterOfGroup(conflict.group) + "\r" +
           "Do you want to MOVE them to Group " + LetterOfGroup(to) + "?";
}

// Only clocks flagged in the conflict are cleared; every other flag in `clocks` is left as it is.
void RemoveClocks(ClockSet& clocks, const MoveConflict& conflict) {
    for (int n = 0; n < kClockCount; ++n) {
        if (conflict.clocks[n] != 0) clocks[n] = 0;
    }
}
