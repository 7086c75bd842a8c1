/*
 * Drives the sender through SenderRig and checks which clock each packet goes to, what the status
 * panels show, and how handing off an edited group changes the running cycle. Each test builds a
 * fresh rig, fills clock groups, calls SetUp with a link argument, and then advances with Ticks,
 * HandOff or the sender's own Tick. SetUp comes before any tick. The rig records what reached the
 * serial port, the UDP socket, the panels, the event pump and the pointer, and the expectations
 * read those records. ClocksSince(0) lists every clock sent since the rig was built, including
 * packets sent by hand-offs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "link/link_setup.h"
#include "sender_rig.h"

namespace {

using ClockList = std::vector<int>;

// One group index and the clocks SetGroup puts into it; the case names call index 0 group A and
// index 25 group Z.
struct GroupClocks {
    int16_t group;
    std::vector<int> clocks;
};

// expected holds the clock of each packet in order, one per tick, so its size also sets how many
// ticks the case runs.
struct OrderCase {
    const char* name;
    std::vector<GroupClocks> groups;
    ClockList expected;
};

// The cursor walks a group's clocks in the order listed, then moves to the next group that has
// clocks, and wraps from the last back to the first. Groups 0 {1, 2} and 2 {5} give 1, 2, 5, then
// 1 again; a lone group repeats its own clocks, 3, 9, 3, 9, 3.
TEST(SendCycle, VisitsClocksInOrder) {
    const OrderCase cases[] = {
        {"one group, clocks 3 and 9", {{3, {3, 9}}}, {3, 9, 3, 9, 3}},
        {"groups A and C", {{0, {1, 2}}, {2, {5}}}, {1, 2, 5, 1, 2, 5}},
        {"clock 0, clock 99 and a wrap from Z to A", {{0, {0, 99}}, {25, {50}}}, {0, 99, 50, 0, 99, 50}},
        {"only group Z", {{25, {7}}}, {7, 7, 7}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        SenderRig rig;
        for (const GroupClocks& g : c.groups) rig.SetGroup(g.group, g.clocks);
        // UDP5000 selects the UDP link, so these cases need no serial device.
        rig.sender->SetUp("UDP5000", rig.boxes);
        EXPECT_EQ(rig.Ticks(static_cast<int>(c.expected.size())), c.expected);
    }
}

// The sent fields are set on SendGroups, the sender's copy, while Groups holds an edit that was
// never handed off. The expected packet is built from SendGroups and the UTC clock, so the
// unapplied text must not reach the wire.
TEST(SendCycle, PacketIsBuiltFromTheSendersCopyAndTheUtcClock) {
    SenderRig rig;
    rig.SetGroup(1, {4});
    rig.tables.SendGroups[1].DisplayText = "LOBBY";
    rig.tables.SendGroups[1].ZoneIndex = 8;
    rig.tables.Groups[1].DisplayText = "EDITED, NOT APPLIED";
    rig.sender->SetUp("COM2", rig.boxes);
    rig.clocks.utc = DateTime{2031, 12, 31, 23, 59, 59, 3};

    rig.Ticks(1);

    ASSERT_EQ(rig.serial.writes.size(), 1u);
    // COM2 is a serial link: the single packet goes to the serial port and nothing goes to UDP.
    EXPECT_TRUE(rig.udp.datagrams.empty());
    const Packet expected = BuildTimeSet(rig.tables.SendGroups[1], 4, rig.clocks.utc);
    EXPECT_EQ(rig.serial.writes[0], std::vector<uint8_t>(expected.begin(), expected.end()));
    EXPECT_EQ(rig.panels.texts[1], "Sending to Clock Number 4");
}

// With no clock in any group, ticks send nothing, panel 1 reports it and CursorClock stays -1.
TEST(SendCycle, NoClocksDefined) {
    SenderRig rig;
    rig.sender->SetUp("UDP5000", rig.boxes);
    EXPECT_EQ(rig.Ticks(3), ClockList{});
    EXPECT_EQ(rig.panels.texts[1], "No Clocks Defined");
    EXPECT_EQ(rig.sender->CursorClock, -1);

    // The first packet after a group gets a clock replaces the text.
    rig.tables.Groups[4].Clocks[12] = -1;
    // An entry of -1 in Clocks puts that clock into the group, as FirstClock shows in later tests.
    // The hand-off sends to clock 12 at once, so ClocksSince(0) already holds it before any tick.
    rig.HandOff(4);
    EXPECT_EQ(rig.ClocksSince(0), ClockList{12});
    EXPECT_EQ(rig.panels.texts[1], "Sending to Clock Number 12");
    EXPECT_EQ(rig.Ticks(2), (ClockList{12, 12}));
}

// A FirstClock of 0 could look like a group that starts at clock 0; the sender must still find no
// clock and show the no-clocks text.
TEST(SendCycle, NoClocksEndsAlsoOnTablesNeverFilled) {
    SenderRig rig;
    rig.tables.SendGroups = GroupTable{};  // every FirstClock 0, no clock set
    rig.sender->SetUp("UDP5000", rig.boxes);
    EXPECT_EQ(rig.Ticks(2), ClockList{});
    EXPECT_EQ(rig.panels.texts[1], "No Clocks Defined");
}

// LPT1 leaves sending disabled. Ticks with no clocks must not overwrite the error text in panel 1,
// and nothing is written to either link.
TEST(SendCycle, NoClocksWhileSendingDisabledKeepsTheErrorText) {
    SenderRig rig;
    rig.sender->SetUp("LPT1", rig.boxes);
    rig.Ticks(2);
    EXPECT_EQ(rig.panels.texts[1], "Sending Disabled due to Error");
    EXPECT_TRUE(rig.udp.datagrams.empty());
    EXPECT_TRUE(rig.serial.writes.empty());
}

// After one tick to clock 1, handing off group 2 copies Groups[2] into SendGroups[2], clears
// PendingGroup, pumps events once and sends clock 5 at once. The cycle then resumes after 5: clock
// 6, a wrap to 1, 2, 3, and group 2 again.
TEST(SendCycle, HandOffJumpsTheCursorToTheHandedGroup) {
    SenderRig rig;
    rig.SetGroup(0, {1, 2, 3});
    rig.SetGroup(2, {5, 6});
    rig.sender->SetUp("UDP5000", rig.boxes);
    EXPECT_EQ(rig.Ticks(1), ClockList{1});

    rig.tables.Groups[2].DisplayText = "NEW";
    rig.HandOff(2);
    EXPECT_EQ(rig.pump.calls, 1);
    EXPECT_EQ(rig.tables.PendingGroup, -1);
    EXPECT_EQ(rig.tables.SendGroups[2], rig.tables.Groups[2]);
    EXPECT_EQ(rig.ClocksSince(0), (ClockList{1, 5}));
    EXPECT_EQ(rig.Ticks(6), (ClockList{6, 1, 2, 3, 5, 6}));
    // A hand-off sets the busy pointer once and restores the normal one once.
    EXPECT_EQ(rig.pointer.busy, 1);
    EXPECT_EQ(rig.pointer.normal, 1);
}

// Command 172 sits in Groups[1] only at the moment of the hand-off, so only the copy in SendGroups
// carries it afterwards. Clocks 4 and 7 each get 172 once. The next pass sends 0, and
// SendGroups[1].Command is back to 0 once group 1's pass is complete.
TEST(SendCycle, CommandReachesEveryClockOfThePassOnce) {
    SenderRig rig;
    rig.SetGroup(0, {1});
    rig.SetGroup(1, {4, 7});
    rig.sender->SetUp("UDP5000", rig.boxes);
    rig.Ticks(1);

    rig.tables.Groups[1].Command = 172;
    rig.HandOff(1);
    rig.tables.Groups[1].Command = 0;
    rig.Ticks(5);

    std::vector<std::pair<int, int>> clockAndCommand;
    // Index 0 is skipped: it is the first tick's packet to clock 1, sent before the command
    // existed. Byte 9 is read as the clock and byte 8 as the command.
    for (size_t i = 1; i < rig.udp.datagrams.size(); ++i)
        clockAndCommand.emplace_back(rig.udp.datagrams[i][9], rig.udp.datagrams[i][8]);
    const std::vector<std::pair<int, int>> expected = {{4, 172}, {7, 172}, {1, 0}, {4, 0}, {7, 0}, {1, 0}};
    EXPECT_EQ(clockAndCommand, expected);
    EXPECT_EQ(rig.tables.SendGroups[1].Command, 0);
}

// The second hand-off moves the cursor to group 2 after only clock 4 of group 1 got the command.
// The command therefore survives the wrap and reaches 4 and 7 on the next full pass: 4/172, 5/0,
// 1/0, 4/172, 7/172, 5/0.
TEST(SendCycle, JumpAwayKeepsTheCommandForTheNextPass) {
    SenderRig rig;
    rig.SetGroup(0, {1});
    rig.SetGroup(1, {4, 7});
    rig.SetGroup(2, {5});
    rig.sender->SetUp("UDP5000", rig.boxes);

    rig.tables.Groups[1].Command = 172;
    rig.HandOff(1);
    rig.tables.Groups[1].Command = 0;
    rig.HandOff(2);  // the cursor leaves B after clock 4
    rig.Ticks(4);

    std::vector<std::pair<int, int>> clockAndCommand;
    for (const auto& packet : rig.udp.datagrams) clockAndCommand.emplace_back(packet[9], packet[8]);
    const std::vector<std::pair<int, int>> expected = {{4, 172}, {5, 0}, {1, 0}, {4, 172}, {7, 172}, {5, 0}};
    EXPECT_EQ(clockAndCommand, expected);
}

// Group 3 has no clocks. The hand-off still copies its text, leaves FirstClock at -1 and pumps
// once, but the cursor stays in group 0. The packet the hand-off sends therefore goes to group 0's
// next clock, 2.
TEST(SendCycle, HandOffOfAnEmptyGroupLeavesTheCursor) {
    SenderRig rig;
    rig.SetGroup(0, {1, 2});
    rig.sender->SetUp("UDP5000", rig.boxes);
    rig.Ticks(1);

    rig.tables.Groups[3].DisplayText = "EMPTY";
    rig.HandOff(3);
    EXPECT_EQ(rig.pump.calls, 1);
    EXPECT_EQ(rig.tables.SendGroups[3].DisplayText, "EMPTY");
    EXPECT_EQ(rig.tables.SendGroups[3].FirstClock, -1);
    EXPECT_EQ(rig.ClocksSince(0), (ClockList{1, 2}));
    EXPECT_EQ(rig.sender->CursorGroup, 0);
}

// Even with sending disabled, the hand-off applies the group and moves the cursor. Clock 8 is
// added and clock 5 removed by an entry of 0, so FirstClock and CursorClock become 8. Still, no
// packet is written and panel 1 keeps the error.
TEST(SendCycle, HandOffWhileSendingDisabled) {
    SenderRig rig;
    rig.SetGroup(0, {1, 2});
    rig.SetGroup(2, {5});
    rig.sender->SetUp("LPT1", rig.boxes);
    rig.Ticks(1);

    rig.tables.Groups[2].Clocks[8] = -1;
    rig.tables.Groups[2].Clocks[5] = 0;
    rig.HandOff(2);
    EXPECT_EQ(rig.pump.calls, 1);
    EXPECT_EQ(rig.tables.PendingGroup, -1);
    EXPECT_EQ(rig.tables.SendGroups[2].FirstClock, 8);
    EXPECT_EQ(rig.sender->CursorGroup, 2);
    EXPECT_EQ(rig.sender->CursorClock, 8);
    EXPECT_TRUE(rig.udp.datagrams.empty());
    EXPECT_TRUE(rig.serial.writes.empty());
    EXPECT_EQ(rig.panels.texts[1], "Sending Disabled due to Error");
}

TEST(SendCycle, SecondHandOffDuringTheWaitWaitsForTheCell) {
    SenderRig rig;
    rig.SetGroup(0, {1});
    rig.SetGroup(2, {5});
    rig.sender->SetUp("UDP5000", rig.boxes);
    rig.tables.Groups[0].DisplayText = "FIRST";
    rig.tables.Groups[2].DisplayText = "SECOND";

    // The first event processed during A's wait is an Apply of group C.
    bool nested = false;
    // Every processed event after the first ticks the sender, and those ticks end both waits. In
    // the end each group's copy is applied, one packet per group is sent, and the pointer goes
    // busy and back twice.
    rig.pump.onProcess = [&] {
        if (!nested) {
            nested = true;
            rig.HandOff(2);
            return;
        }
        rig.sender->Tick();
    };
    rig.HandOff(0);

    EXPECT_EQ(rig.tables.SendGroups[0].DisplayText, "FIRST");
    EXPECT_EQ(rig.tables.SendGroups[2].DisplayText, "SECOND");
    EXPECT_EQ(rig.tables.PendingGroup, -1);
    EXPECT_EQ(rig.ClocksSince(0), (ClockList{1, 5}));
    EXPECT_EQ(rig.pointer.busy, 2);
    EXPECT_EQ(rig.pointer.normal, 2);
}

// Destroying the sender inside the wait must end it: SenderRunning turns false, the pump has run
// once and the pointer is restored.
TEST(SendCycle, WaitEndsWhenTheSenderGoesAway) {
    SenderRig rig;
    rig.SetGroup(0, {1});
    rig.sender->SetUp("UDP5000", rig.boxes);
    EXPECT_TRUE(rig.tables.SenderRunning);

    rig.pump.onProcess = [&] { rig.sender.reset(); };  // the program closes during the wait
    rig.HandOff(0);

    EXPECT_FALSE(rig.tables.SenderRunning);
    EXPECT_EQ(rig.pump.calls, 1);
    EXPECT_EQ(rig.pointer.busy, 1);
    EXPECT_EQ(rig.pointer.normal, 1);
}

// With no sender, HandOff still copies the group into SendGroups, where FirstClock 9 comes from
// the -1 entry. It also swaps the pointer, but it never pumps events.
TEST(SendCycle, HandOffWithoutASenderKeepsTheGroup) {
    SenderRig rig;
    rig.sender.reset();
    rig.tables.Groups[4].Clocks[9] = -1;
    rig.tables.Groups[4].DisplayText = "AFTER CLOSE";

    rig.HandOff(4);

    EXPECT_EQ(rig.pump.calls, 0);
    EXPECT_EQ(rig.tables.SendGroups[4].DisplayText, "AFTER CLOSE");
    EXPECT_EQ(rig.tables.SendGroups[4].FirstClock, 9);
    EXPECT_EQ(rig.pointer.busy, 1);
    EXPECT_EQ(rig.pointer.normal, 1);
}

// serial picks which fake fails: the serial port for the COM argument, the UDP socket for the UDP
// one.
struct WriteFailureCase {
    const char* argument;
    bool serial;
};

// A failed write is reported in panel 1 with the clock number, but the cycle still advances. The
// hand-off applies group 1 and tries clock 3. Once the failure is cleared, the next tick goes to
// clock 1 and panel 1 shows the sending text again.
TEST(SendCycle, FailedWriteIsShownAndTheCycleGoesOn) {
    for (const WriteFailureCase c : {WriteFailureCase{"COM1", true}, WriteFailureCase{"UDP5000", false}}) {
        SCOPED_TRACE(c.argument);
        SenderRig rig;
        rig.SetGroup(0, {1, 2});
        rig.SetGroup(1, {3});
        rig.sender->SetUp(c.argument, rig.boxes);
        (c.serial ? rig.serial.failWrite : rig.udp.failSend) = "Input/output error";

        EXPECT_EQ(rig.Ticks(1), ClockList{1});
        EXPECT_EQ(rig.panels.texts[1], "Sending Failed to Clock Number 1");
        rig.tables.Groups[1].DisplayText = "HANDED";
        rig.HandOff(1);
        EXPECT_EQ(rig.tables.SendGroups[1].DisplayText, "HANDED");
        EXPECT_EQ(rig.panels.texts[1], "Sending Failed to Clock Number 3");

        (c.serial ? rig.serial.failWrite : rig.udp.failSend).reset();
        EXPECT_EQ(rig.Ticks(1), ClockList{1});
        EXPECT_EQ(rig.panels.texts[1], "Sending to Clock Number 1");
    }
}

// Local times of successive ticks and what panels 3 and 4 show after each.
struct PanelStep {
    DateTime local;
    const char* date;  // nullptr: panel 3 not written yet
    const char* time;
};

struct PanelCase {
    const char* name;
    std::vector<PanelStep> steps;
};

// Panel 3 shows the date and panel 4 the time. A first tick at second 0 writes neither, as the
// second case shows. Otherwise both are written on the first write; after that, panel 4 follows
// each new second and panel 3 changes only on a tick at second 0. In the first case the day
// changes on a tick at second 9, so panel 3 keeps the old date.
TEST(SendCycle, TimeAndDatePanels) {
    const PanelCase cases[] = {
        {"first tick fills both",
         {{{2024, 3, 15, 10, 26, 53, 5}, "Fri, Mar 15, 2024", "10:26:53"},
          {{2024, 3, 15, 10, 26, 53, 5}, "Fri, Mar 15, 2024", "10:26:53"},
          {{2024, 3, 5, 7, 4, 9, 2}, "Fri, Mar 15, 2024", "07:04:09"}}},
        {"first tick at second 0 waits for the next second",
         {{{2024, 3, 15, 10, 27, 0, 5}, nullptr, nullptr},
          {{2024, 3, 15, 10, 27, 0, 5}, nullptr, nullptr},
          {{2024, 3, 15, 10, 27, 1, 5}, "Fri, Mar 15, 2024", "10:27:01"}}},
        {"midnight",
         {{{2024, 12, 31, 23, 59, 59, 2}, "Tue, Dec 31, 2024", "23:59:59"},
          {{2025, 1, 1, 0, 0, 0, 3}, "Wed, Jan 01, 2025", "00:00:00"}}},
        {"a date change is seen only at second 0",
         {{{2024, 3, 15, 23, 59, 58, 5}, "Fri, Mar 15, 2024", "23:59:58"},
          {{2024, 3, 16, 0, 0, 1, 6}, "Fri, Mar 15, 2024", "00:00:01"},
          {{2024, 3, 16, 0, 1, 0, 6}, "Sat, Mar 16, 2024", "00:01:00"}}},
        {"a small year keeps four digits", {{{987, 6, 7, 8, 9, 10, 1}, "Mon, Jun 07, 0987", "08:09:10"}}},
    };
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(c.name);
        SenderRig rig;
        rig.sender->SetUp("UDP5000", rig.boxes);
        for (const PanelStep& step : c.steps) {
            rig.clocks.local = step.local;
            rig.sender->Tick();
            if (step.date) {
                // FormatPanelTime puts the step's time into the failure message.
                EXPECT_EQ(rig.panels.texts[3], step.date) << "at " << FormatPanelTime(step.local);
            } else {
                // count is used rather than operator[], which would insert an empty entry for the
                // panel.
                EXPECT_EQ(rig.panels.texts.count(3), 0u);
            }
            if (step.time) {
                EXPECT_EQ(rig.panels.texts[4], step.time);
            } else {
                EXPECT_EQ(rig.panels.texts.count(4), 0u);
            }
        }
    }
}

// Counts writes to panels 3 and 4 in the panel history. The first tick writes both, repeated ticks
// within the same second add none, and a move to second 54 adds only the time, since the date
// waits for second 0.
TEST(SendCycle, PanelsAreWrittenOnlyWhenTheSecondChanges) {
    SenderRig rig;
    rig.sender->SetUp("UDP5000", rig.boxes);
    const auto clockPanelWrites = [&] {
        return std::count_if(rig.panels.history.begin(), rig.panels.history.end(),
                             [](const auto& write) { return write.first == 3 || write.first == 4; });
    };
    rig.sender->Tick();
    EXPECT_EQ(clockPanelWrites(), 2);
    rig.sender->Tick();
    rig.sender->Tick();
    EXPECT_EQ(clockPanelWrites(), 2);
    rig.clocks.local.Second = 54;
    rig.sender->Tick();
    EXPECT_EQ(clockPanelWrites(), 3);
}

}  // namespace
