/*
 * Drives a real sender on fakes with a ClockStatus attached and checks what the status model makes
 * of it: the last packet per clock, round counting over the cycle, the log of link events and its
 * cap, and the listener and version stamps that tell a reader what changed. It also checks loading
 * a snapshot made elsewhere. The last tests use ClockStatus on its own, as a reader of another
 * sender's snapshots.
 */
#include "link/clock_status.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sender_rig.h"

namespace {

// A sender on fakes that reports to a status model.
struct StatusRig : SenderRig {
    // The status is attached before any test calls SetUp, so the set-up event and cycle are
    // recorded; the sink copies every event text into logged, which has no limit.
    StatusRig() {
        sender->SetStatus(&status);
        status.SetEventSink([this](const LinkEvent& event) { logged.push_back(event.Text); });
    }
    ClockStatus status;
    std::vector<std::string> logged;
};

TEST(ClockStatus, RecordsTheLastPacketOfEachClock) {
    StatusRig rig;
    rig.SetGroup(0, {1, 2});
    rig.SetGroup(2, {5});
    rig.tables.SendGroups[2].ZoneIndex = 15;      // code 1
    rig.tables.SendGroups[2].DaylightIndex = 16;  // code 16
    rig.tables.SendGroups[2].DisplayText = "HALL 2";
    // Only three bytes of duration reach the packet, so the added 1 << 24 is lost and 7205 is
    // recorded.
    rig.tables.SendGroups[2].Duration = 7205 + (1 << 24);
    rig.sender->SetUp("UDP5000", rig.boxes);
    rig.clocks.utc = DateTime{2024, 3, 15, 9, 26, 53, 5};

    // With group A holding {1, 2} and group C holding {5}, three ticks visit each clock once, in
    // group order.
    EXPECT_EQ(rig.Ticks(3), (std::vector<int>{1, 2, 5}));

    const ClockRecord& five = rig.status.Clocks()[5];
    EXPECT_TRUE(five.Sent);
    EXPECT_EQ(five.Group, 2);
    // The UTC reading set above, as whole seconds in milliseconds since the Unix epoch.
    EXPECT_EQ(five.WhenMs, 1710494813000);
    EXPECT_EQ(five.Command, 0);
    EXPECT_EQ(five.ZoneIndex, 15);
    EXPECT_EQ(five.ZoneCode, 1);
    EXPECT_EQ(five.DaylightIndex, 16);
    EXPECT_EQ(five.DaylightCode, 16);
    // The 6-character text centred in 20 columns: 14 spaces, 7 before and 7 after.
    EXPECT_EQ(std::string(five.Text.begin(), five.Text.end()), "       HALL 2       ");
    EXPECT_EQ(five.Duration, 7205);
    EXPECT_TRUE(five.WriteOk);
    EXPECT_TRUE(rig.status.Clocks()[1].Sent);
    EXPECT_FALSE(rig.status.Clocks()[3].Sent);
}

TEST(ClockStatus, CountsRoundsOverTheClocksInTheCycle) {
    StatusRig rig;
    rig.SetGroup(0, {1, 2});
    rig.SetGroup(2, {5});
    rig.sender->SetUp("UDP5000", rig.boxes);

    // Two of the three clocks in the cycle are done within round 1, and no round has ended yet,
    // which shows as -1.
    rig.Ticks(2);
    EXPECT_EQ(rig.status.Progress().Round, 1);
    EXPECT_EQ(rig.status.Progress().Done, 2);
    EXPECT_EQ(rig.status.Progress().InCycle, 3);
    EXPECT_EQ(rig.status.Progress().FullRoundMs, 999);
    EXPECT_EQ(rig.status.Progress().LastRoundEndMs, -1);

    // With UTC one second later, sending the third clock closes round 1: Round steps to 2, Done
    // starts again at 0, and the end time is the new UTC second in epoch milliseconds.
    rig.clocks.utc = DateTime{2024, 3, 15, 9, 26, 54, 5};
    rig.Ticks(1);
    EXPECT_EQ(rig.status.Progress().Round, 2);
    EXPECT_EQ(rig.status.Progress().Done, 0);
    EXPECT_EQ(rig.status.Progress().LastRoundEndMs, 1710494814000);
}

TEST(ClockStatus, HandOffRecountsTheCycleAndIsLogged) {
    StatusRig rig;
    rig.SetGroup(0, {1, 2});
    rig.sender->SetUp("UDP5000", rig.boxes);
    rig.Ticks(1);

    // Clock 7 is added to group B only in the edit table; after the hand-off the cycle counts 3
    // clocks instead of 2, and clock 7's record carries command 220 before any tick.
    rig.tables.Groups[1].Clocks[7] = -1;
    rig.tables.Groups[1].Command = 220;
    SendGroupNow(rig.tables, 1, rig.pump, rig.pointer);

    EXPECT_EQ(rig.status.Progress().InCycle, 3);
    EXPECT_EQ(rig.status.Clocks()[7].Command, 220);
    ASSERT_FALSE(rig.logged.empty());
    EXPECT_EQ(rig.logged.back(), "Group B handed to the sender, command 220");
}

TEST(ClockStatus, OneEventForTheFirstFailureAndOneForTheRecovery) {
    StatusRig rig;
    rig.SetGroup(0, {1, 2, 3});
    rig.sender->SetUp("COM2", rig.boxes);
    rig.Ticks(1);

    // The first tick sent clock 1, so these four failing ticks hit clocks 2, 3, 1 and 2, and only
    // the first failure is logged.
    rig.serial.failWrite = "Device removed";
    rig.Ticks(4);
    EXPECT_TRUE(rig.status.WriteFailing());
    EXPECT_FALSE(rig.status.Clocks()[2].WriteOk);
    EXPECT_EQ(rig.status.Clocks()[2].Failure, "Device removed");

    rig.serial.failWrite.reset();
    // The next four ticks go to 3, 1, 2 and 3: clock 3 is the first success after 4 failures, and
    // it gives the single recovery event.
    rig.Ticks(4);
    EXPECT_FALSE(rig.status.WriteFailing());
    EXPECT_TRUE(rig.status.Clocks()[2].WriteOk);

    EXPECT_EQ(rig.logged, (std::vector<std::string>{
                              "Serial link COM2 open at 9600,N,8,1",
                              "Write to clock 2 failed: Device removed",
                              "Writes succeed again from clock 3, after 4 failed",
                          }));
}

TEST(ClockStatus, SetUpOutcomeIsAnEvent) {
    struct Case {
        const char* argument;
        std::optional<std::string> failOpen;
        LinkEventKind kind;
        std::string text;
    };
    const Case cases[] = {
        {"udp5000", std::nullopt, LinkEventKind::SetUp, "UDP link: broadcasts to 255.255.255.255 port 5000"},
        {"COM3", std::nullopt, LinkEventKind::SetUp, "Serial link COM3 open at 9600,N,8,1"},
        {"COM3", "Permission denied", LinkEventKind::SetUpFailed,
         "Sending disabled: Comm Port \"COM3\" cannot be opened Permission denied"},
        {"LPT1", std::nullopt, LinkEventKind::SetUpFailed,
         "Sending disabled: The command line argument \"LPT1\"is not recognized Please specify argument as "
         "\"COM#\" or \"UDP#\" alone, where # is replaced by the serial COM port number or network UDP port "
         "number to use."},
    };
    // Each case gets a fresh rig; every SetUp outcome, success or failure, yields exactly one
    // event, and the lower-case udp argument is accepted.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        StatusRig rig;
        rig.serial.failOpen = c.failOpen;
        rig.sender->SetUp(c.argument, rig.boxes);
        ASSERT_EQ(rig.status.Events().size(), 1u);
        EXPECT_EQ(rig.status.Events()[0].Kind, c.kind);
        EXPECT_EQ(rig.status.Events()[0].Text, c.text);
    }
}

TEST(ClockStatus, SerialDeviceNamedWhenKnown) {
    StatusRig rig;
    // A known device name appears in parentheses after the COM name in the set-up event.
    rig.sender->SetSerialDeviceName([] { return std::string("/dev/ttyUSB0"); });
    rig.sender->SetUp("COM1", rig.boxes);
    EXPECT_EQ(rig.logged, (std::vector<std::string>{"Serial link COM1 (/dev/ttyUSB0) open at 9600,N,8,1"}));
}

TEST(ClockStatus, KeepsTheLastTwoHundredEvents) {
    StatusRig rig;
    rig.SetGroup(0, {1});
    rig.sender->SetUp("COM2", rig.boxes);
    // Each pass logs one failure and one recovery, so 1 set-up event plus 150 × 2 gives the 301
    // texts the sink hears. The model keeps only the last 200, so the oldest one left is the 102nd
    // event, the failure of pass 50.
    for (int i = 0; i < 150; ++i) {
        rig.serial.failWrite = "refused " + std::to_string(i);
        rig.Ticks(1);
        rig.serial.failWrite.reset();
        rig.Ticks(1);
    }
    const std::deque<LinkEvent>& events = rig.status.Events();
    ASSERT_EQ(events.size(), kLinkEventCapacity);
    EXPECT_EQ(events.back().Text, "Writes succeed again from clock 1, after 1 failed");
    EXPECT_EQ(events.front().Text, "Write to clock 1 failed: refused 50");
    EXPECT_EQ(rig.logged.size(), 301u);
}

TEST(ClockStatus, ListenerHearsEveryChange) {
    StatusRig rig;
    rig.SetGroup(0, {1});
    int heard = 0;
    rig.status.SetListener([&heard] { ++heard; });
    rig.sender->SetUp("UDP5000", rig.boxes);
    const uint64_t before = rig.status.Version();
    rig.Ticks(3);
    // The listener is set before SetUp, so it hears the set-up change plus one change per tick;
    // the version, read after SetUp, rises by just the 3 ticks.
    EXPECT_EQ(heard, 4);
    EXPECT_EQ(rig.status.Version(), before + 3);
}

TEST(ClockStatus, NothingIsSentDifferentlyWithAStatusAttached) {
    SenderRig plain;
    StatusRig watched;
    // Both rigs get the same groups and ticks, so any difference in datagrams or panel texts could
    // only come from the attached status.
    for (SenderRig* rig : {static_cast<SenderRig*>(&plain), static_cast<SenderRig*>(&watched)}) {
        rig->SetGroup(0, {1, 2});
        rig->SetGroup(3, {9});
        rig->sender->SetUp("UDP5000", rig->boxes);
        rig->Ticks(7);
    }
    EXPECT_EQ(plain.udp.datagrams, watched.udp.datagrams);
    EXPECT_EQ(plain.panels.history, watched.panels.history);
}

}  // namespace

namespace {

TEST(ClockStatus, CycleKnownFromSetUpWithEachClocksGroup) {
    StatusRig rig;
    rig.SetGroup(1, {4, 7});
    rig.SetGroup(3, {9});
    rig.sender->SetUp("UDP5000", rig.boxes);
    // SetUp alone fills the cycle, 2 clocks from B and 1 from D, before anything is sent; a clock
    // that is in no group maps to -1.
    EXPECT_EQ(rig.status.Progress().InCycle, 3);
    EXPECT_EQ(rig.status.CycleGroup(4), 1);
    EXPECT_EQ(rig.status.CycleGroup(9), 3);
    EXPECT_EQ(rig.status.CycleGroup(5), -1);
    EXPECT_FALSE(rig.status.Clocks()[4].Sent);
}

TEST(ClockStatus, AgesReadAsDurations) {
    // Below 10 s there is one decimal, cut rather than rounded (9999 gives 9.9 s); below a minute,
    // whole seconds; after that, two units, the smaller in two digits; negative ages read as 0.0
    // s.
    const std::pair<int64_t, const char*> cases[] = {
        {-5, "0.0 s"},           {0, "0.0 s"},           {333, "0.3 s"},
        {9999, "9.9 s"},         {10000, "10 s"},        {59999, "59 s"},
        {60000, "1 min 00 s"},   {185000, "3 min 05 s"}, {3600000, "1 h 00 min"},
        {7620000, "2 h 07 min"}, {86400000, "1 d 00 h"}, {273600000, "3 d 04 h"},
    };
    for (const auto& [ms, text] : cases) {
        SCOPED_TRACE(ms);
        EXPECT_EQ(FormatAge(ms), text);
    }
}

}  // namespace

namespace {

TEST(ClockStatus, EachGroupsCodesForTheTimeItsClocksShow) {
    StatusRig rig;
    rig.SetGroup(1, {4, 7});
    rig.SetGroup(3, {7, 9});  // 7 is reached through B
    rig.tables.SendGroups[1].ZoneIndex = 8;
    rig.tables.SendGroups[1].DaylightIndex = 30;
    rig.tables.SendGroups[3].ZoneIndex = 15;
    rig.tables.SendGroups[3].DaylightIndex = 5;  // a named entry that sends code 0
    rig.sender->SetUp("UDP5000", rig.boxes);
    const auto& groups = rig.status.Snapshot().Groups;
    EXPECT_EQ(groups[1], (GroupCodes{2, 8, 27, 30, 30}));
    EXPECT_EQ(groups[3], (GroupCodes{1, 15, 1, 5, 0}));
    EXPECT_EQ(groups[0], GroupCodes{});
}

TEST(ClockStatus, StampsTellAReaderWhatChanged) {
    StatusRig rig;
    rig.SetGroup(0, {1, 2});
    rig.sender->SetUp("UDP5000", rig.boxes);
    rig.Ticks(1);
    const ClockStatusSnapshot first = rig.status.Snapshot();
    rig.Ticks(1);
    const ClockStatusSnapshot& second = rig.status.Snapshot();
    // Clock 1's record did not change on the second tick, so its stamp stays; clock 2's stamp is
    // the version of the change that set it, newer than anything the first snapshot saw.
    EXPECT_EQ(second.ClockStamps[1], first.ClockStamps[1]);
    EXPECT_GT(second.ClockStamps[2], first.Version);
    EXPECT_EQ(second.ClockStamps[2], second.Version);
    EXPECT_EQ(second.CycleStamp, first.CycleStamp);

    // Only a hand-off moves the cycle stamp, to the version that hand-off produced.
    rig.status.RecordHandOff(rig.tables.SendGroups, 0, 0);
    EXPECT_EQ(rig.status.Snapshot().CycleStamp, rig.status.Version());
}

TEST(ClockStatus, ClockHealthIsAChangeOnlyWhenItDiffers) {
    StatusRig rig;
    int heard = 0;
    rig.status.SetListener([&heard] { ++heard; });
    EXPECT_EQ(rig.status.Snapshot().Health.sync, ClockSync::Unknown);
    const ClockHealth synchronised{ClockSync::Synchronised, 500, 12000};
    rig.status.RecordClockHealth(synchronised);
    // Recording the same health again is no change, so the listener hears it once.
    rig.status.RecordClockHealth(synchronised);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(rig.status.Snapshot().Health, synchronised);
}

// A snapshot from another sender replaces everything; what a reader saw
// before keeps its stamps where nothing changed.
TEST(ClockStatus, LoadsASnapshotFromElsewhere) {
    StatusRig rig;
    rig.SetGroup(0, {1, 2});
    rig.sender->SetUp("UDP5000", rig.boxes);
    rig.Ticks(2);
    const ClockStatusSnapshot seen = rig.status.Snapshot();

    ClockStatusSnapshot elsewhere = seen;
    elsewhere.Version = 3;  // another process counts its own way
    elsewhere.ClockStamps.fill(1);
    elsewhere.Clocks[2].WriteOk = false;
    elsewhere.Clocks[2].Failure = "gone";
    elsewhere.Health = {ClockSync::NotSynchronised, std::nullopt, std::nullopt};
    int heard = 0;
    rig.status.SetListener([&heard] { ++heard; });
    rig.logged.clear();
    // The content is replaced, but version and stamps stay this model's own: one past what was
    // seen, clock 1 unchanged so it keeps its old stamp, clock 2 changed so it takes the new
    // version, and nothing is logged.
    rig.status.Load(elsewhere);
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(rig.logged.empty());
    const ClockStatusSnapshot& now = rig.status.Snapshot();
    EXPECT_EQ(now.Version, seen.Version + 1);
    EXPECT_EQ(now.ClockStamps[1], seen.ClockStamps[1]);
    EXPECT_EQ(now.ClockStamps[2], now.Version);
    EXPECT_EQ(now.CycleStamp, seen.CycleStamp);
    EXPECT_FALSE(now.Clocks[2].WriteOk);
    EXPECT_EQ(now.Health.sync, ClockSync::NotSynchronised);
}

// A service that stops answering: the model says so and keeps what it
// showed, to be read as not current; each change is heard once.
TEST(ClockStatus, ASilentServiceKeepsWhatWasShown) {
    StatusRig rig;
    rig.SetGroup(0, {1, 2});
    rig.sender->SetUp("UDP5000", rig.boxes);
    rig.Ticks(2);
    ClockStatus window;
    int heard = 0;
    window.SetListener([&heard] { ++heard; });
    window.RecordRemoteAsking();
    EXPECT_EQ(window.Snapshot().Remote.Source, RemoteSender::State::Asking);
    ClockStatusSnapshot answer = rig.status.Snapshot();
    answer.Remote = {RemoteSender::State::Answering, "UDP:5000", "sending", "", 1000, ""};
    window.Load(answer);
    // Asked again (a window shown again): the answer stays, no longer current.
    window.RecordRemoteAsking();
    EXPECT_EQ(window.Snapshot().Remote.Source, RemoteSender::State::Asking);
    EXPECT_EQ(window.Snapshot().Remote.AnsweredMs, 1000);
    window.RecordRemoteAsking();
    window.RecordRemoteSilent("it is not running");
    window.RecordRemoteSilent("it is not running");
    // Heard: the first asking, the load, the asking after an answer, and the first silence; the
    // repeated asking and the repeated silence change nothing.
    EXPECT_EQ(heard, 4);
    const ClockStatusSnapshot& now = window.Snapshot();
    EXPECT_EQ(now.Remote, (RemoteSender{RemoteSender::State::Silent, "UDP:5000", "sending", "", 1000,
                                        "it is not running"}));
    EXPECT_EQ(now.Clocks, rig.status.Clocks());
    EXPECT_EQ(now.InCycle, rig.status.InCycle());
}

}  // namespace
