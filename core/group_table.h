#pragma once

#include <array>
#include <cstdint>
#include <string>

// Flags for the clock numbers 0..99: -1 when the clock is in the set, 0 when not.
inline constexpr int kClockCount = 100;
using ClockSet = std::array<int16_t, kClockCount>;

inline constexpr int kGroupCount = 26;

// One group's settings. Texts are Latin-1 bytes.
struct GroupRecord {
    ClockSet Clocks{};
    int16_t ZoneIndex = 0;      // position in the zone table
    int16_t DaylightIndex = 0;  // position in the daylight-saving table
    std::string DisplayText;
    int16_t FirstClock = 0;  // lowest member, -1 when none; as fresh as the last FindFirstClock
    int16_t Command = 0;     // command code for byte 8 of the packet, 0 for none
    int32_t Duration = 0;    // seconds
    bool operator==(const GroupRecord&) const = default;
};

using GroupTable = std::array<GroupRecord, kGroupCount>;

// The applied groups, the sender's copy, the hand-off cell and the
// manufacturing-mode flag, shared by the main window and the sender.
struct ClockTables {
    GroupTable Groups{};
    GroupTable SendGroups{};
    int16_t PendingGroup = 0;    // -1 when no group waits for the sender
    int16_t MfgMode = 0;         // -1 once manufacturing mode was unlocked in this run
    bool SenderRunning = false;  // a hand-off only waits while the sender exists
};

// "A" for 0 .. "Z" for 25.
[[nodiscard]] std::string LetterOfGroup(int16_t index);
// Character code of the first character minus 65, without a range test.
// An empty text gives -1.
[[nodiscard]] int16_t GroupOfLetter(const std::string& text);

void FindFirstClock(GroupTable& groups, int16_t index);
// Clears from groups[index] every clock that a group with a lower index holds.
void ReconcileGroup(GroupTable& groups, int16_t index);
