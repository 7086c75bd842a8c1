#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "group_table.h"

// The groups as a file that an administrator can keep and provision: one line
// "A=<record>" per group, the record in its stored form (clock list, zone
// position, daylight position, display text, duration, joined by TAB), UTF-8,
// lines that begin with '#' are comments and blank lines are passed over.

// A line longer than this is refused.
inline constexpr size_t kGroupsFileLineLimit = 1024;
// A file larger than this is refused before it is read.
inline constexpr size_t kGroupsFileSizeLimit = 64 * 1024;

// Every group that has clocks, after a header comment.
[[nodiscard]] std::string FormatGroupsFile(const GroupTable& groups);

struct GroupsFileEntry {
    int16_t Group = 0;
    GroupRecord Record;  // FirstClock found, Command 0
    int Line = 0;        // counted from 1
    bool operator==(const GroupsFileEntry&) const = default;
};

struct GroupsFileError {
    int Line = 0;
    std::string Text;  // UTF-8
    bool operator==(const GroupsFileError&) const = default;
};

struct GroupsFileContents {
    std::vector<GroupsFileEntry> Entries;  // in the file's order
    std::vector<GroupsFileError> Errors;   // by line; any error refuses the whole file
};

// Reads a groups file. Each record is checked as Apply checks a group (clock
// list, zone and daylight positions, a display text of at most 20 Latin-1
// characters, a duration the store can hold), each letter may come once, and
// no clock may end up in two groups once the listed groups replace theirs in
// `current` (the groups the file does not list stay as they are).
[[nodiscard]] GroupsFileContents ReadGroupsFile(const std::string& bytes, const GroupTable& current);

// The clocks that would be in two groups if `entries` replaced their groups
// in `current`; empty when none. Lines name the file's groups.
[[nodiscard]] std::vector<GroupsFileError> GroupsFileConflicts(const std::vector<GroupsFileEntry>& entries,
                                                               const GroupTable& current);

// The first clock that two groups of the table hold, as "Clock Number 3 is in
// Group A and Group B"; empty when every clock is in one group at most.
[[nodiscard]] std::string SharedClockText(const GroupTable& groups);
