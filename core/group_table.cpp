/*
 * Helpers for the group table: conversion between letters and indexes, and per-group clock
 * bookkeeping that callers run after a group's clocks change.
 */
#include "group_table.h"

std::string LetterOfGroup(int16_t index) {
    return std::string(1, static_cast<char>(65 + index));
}

int16_t GroupOfLetter(const std::string& text) {
    if (text.empty()) return -1;
    return static_cast<int16_t>(static_cast<unsigned char>(text[0]) - 65);
}

void FindFirstClock(GroupTable& groups, int16_t index) {
    GroupRecord& group = groups[index];
    group.FirstClock = -1;
    for (int16_t n = 0; n < kClockCount; ++n) {
        if (group.Clocks[n] != 0) {
            group.FirstClock = n;
            return;
        }
    }
}

// Only lower groups win: with clock 5 in A and C, reconciling C clears 5 from C, while reconciling
// A changes nothing.
void ReconcileGroup(GroupTable& groups, int16_t index) {
    for (int j = 0; j < kClockCount; ++j) {
        for (int i = 0; i < index; ++i) {
            if (groups[index].Clocks[j] != 0 && groups[i].Clocks[j] != 0) groups[index].Clocks[j] = 0;
        }
    }
}
