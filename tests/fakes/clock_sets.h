#pragma once

// Clock sets for tests, built from clock numbers.

#include <cstddef>
#include <vector>

#include "core/group_table.h"

inline ClockSet SetOf(const std::vector<int>& members) {
    ClockSet clocks{};
    for (int n : members) clocks[static_cast<size_t>(n)] = -1;
    return clocks;
}
