#pragma once

#include <string>
#include <vector>

#include "core/group_table.h"

// Clocks being applied to one group that another group already holds.
struct MoveConflict {
    int16_t group = 0;  // the group holding them now
    ClockSet clocks{};  // -1 for each clock in both
    int count = 0;
};

// The other groups, in letter order, that hold clocks of `edited`.
[[nodiscard]] std::vector<MoveConflict> FindMoveConflicts(const GroupTable& groups, int16_t applied,
                                                          const ClockSet& edited);

// The question asked before moving a conflict's clocks to group `to`.
[[nodiscard]] std::string MoveQuestion(const MoveConflict& conflict, int16_t to);

// Clears the conflict's clocks in `clocks`.
void RemoveClocks(ClockSet& clocks, const MoveConflict& conflict);
