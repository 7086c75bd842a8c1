/*
 * Tests for the status command's outputs and for the status window fed by a service's answer.
 * JudgeStatus sets the verdict and its reasons, and StatusReport and StatusJson render them with
 * every figure. BuildStatusMessage gathers a ClockStatus record set, a line report and clock
 * health into one StatusMessage. SnapshotOfService turns that message back into the snapshot the
 * sender's own window would show, merging events with the previous snapshot. RemoteSenderText and
 * RemoteSenderWarns describe the answering service in one line.
 */
#include "link/service_status.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "link/packet.h"
#include "tests/link/status_samples.h"

namespace {

using status_samples::Clock;
using status_samples::kNow;
using status_samples::kStarted;

// UDP5000 sending to groups A {1, 2} and C {5}; clock 2's last write failed,
// clock 5 has had no packet yet, clock 9 left the round a minute ago.
StatusMessage Sample() {
    StatusMessage status = status_samples::Answer("UDP:5000");
    // Clock 9 with group -1 stays in the list but is outside the round. The rules below keep it
    // out of the verdict and the oldest age.
    status.Clocks = {Clock(1, 0, 300, 120, 0), Clock(2, 0, 633, 120, 3, "Network unreachable"),
                     Clock(5, 2, 0, 0, 0), Clock(9, -1, 60'750, 10, 0)};
    status.Clocks[0].Record.ZoneCode = 27;
    status.Clocks[0].Record.DaylightCode = 30;
    std::copy_n("       LOBBY        ", 20, status.Clocks[0].Record.Text.begin());
    status.Clocks[0].Record.Duration = 5400;
    status.Events = {
        {kStarted + 5, LinkEventKind::SetUp, "Using UDP:5000"},
        {kNow - 633, LinkEventKind::WriteFailed, "Write to clock 2 failed: Network unreachable"}};
    return status;
}

// Any not-sending state is critical. A failed last write on an in-round clock, or a computer clock
// known to be unsynchronised, is a warning. Reasons keep a fixed order: line first, then writes,
// then clock sync.
TEST(ServiceStatus, VerdictsFollowTheMonitoringConvention) {
    struct Case {
        const char* name;
        std::function<void(StatusMessage&)> change;
        StatusVerdict expected;
    };
    // Clock 2 keeps its 3 earlier failures but gets no failure text. Only the last write counts
    // toward the verdict.
    const auto allWritten = [](StatusMessage& s) { s.Clocks[1] = Clock(2, 0, 633, 120, 3); };
    const Case cases[] = {
        {"every write got through, the clock synchronised", allWritten, {kStatusOk, {}}},
        {"whether the clock is synchronised is not known",
         [&](StatusMessage& s) {
             allWritten(s);
             s.Health = {};
         },
         {kStatusOk, {}}},
        {"the computer's clock not synchronised",
         [&](StatusMessage& s) {
             allWritten(s);
             s.Health = {ClockSync::NotSynchronised, {}, {}};
         },
         {kStatusWarning, {"the computer's clock is not synchronised"}}},
        {"one clock's last write failed",
         [](StatusMessage&) {},
         {kStatusWarning, {"clock 2: the last write failed (Network unreachable)"}}},
        {"two clocks' last writes failed",
         [](StatusMessage& s) { s.Clocks[0] = Clock(1, 0, 300, 120, 1, "Message too long"); },
         {kStatusWarning, {"2 clocks failed their last write, clock 1 first (Message too long)"}}},
        {"a failed write to a clock that left the round does not count",
         [&](StatusMessage& s) {
             allWritten(s);
             // Clock 9 is out of the round, so its failed last write and 10 refusals leave the
             // verdict at OK.
             s.Clocks[3] = Clock(9, -1, 60'750, 10, 10, "Network unreachable");
         },
         {kStatusOk, {}}},
        {"another process sends on the line",
         [&](StatusMessage& s) {
             allWritten(s);
             s.State = LineState::LineInUse;
             s.Detail = "another process sends on UDP:5000";
         },
         {kStatusCritical, {"UDP:5000 not sending: line in use (another process sends on UDP:5000)"}}},
        {"a serial device not there, a failed write and the clock not synchronised",
         [](StatusMessage& s) {
             s.Line = "COM7 (/dev/ttyUSB0)";
             s.State = LineState::WaitingForLine;
             // The carriage return inside the detail comes out as "; " in the reason text.
             s.Detail = "Comm Port \"COM7\" cannot be opened\rNo such file or directory";
             s.Health = {ClockSync::NotSynchronised, {}, {}};
         },
         {kStatusCritical,
          {"COM7 (/dev/ttyUSB0) not sending: waiting for the line (Comm Port \"COM7\" cannot be opened; No "
           "such "
           "file or directory)",
           "clock 2: the last write failed (Network unreachable)",
           "the computer's clock is not synchronised"}}},
        {"the link refused to open",
         [](StatusMessage& s) { s.State = LineState::CannotOpen; },
         {kStatusCritical,
          {"UDP:5000 not sending: cannot open", "clock 2: the last write failed (Network unreachable)"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatusMessage status = Sample();
        c.change(status);
        EXPECT_EQ(JudgeStatus(status), c.expected);
    }
}

// The summary is "<name> <VERDICT> - <text> | <perfdata>". Clocks=3 counts the round, leaving out
// clock 9. Oldest=121.000s comes from clock 5: it never had a packet, so its age counts from the
// start, at 121 s. Ages under a minute print with one decimal, for example 633 ms as 0.6 s. A
// minute or more prints as "min ss", for example 60.75 s as 1 min 00 s. Health 500 and 1200 are
// microseconds, shown as about 500 µs and at most 1.2 ms.
TEST(ServiceStatus, ReportReadsAsAMonitoringPluginsOutput) {
    const std::string expected =
        "VELMKRONVEX WARNING - UDP:5000 sending to 3 clocks; clock 2: the last write failed (Network "
        "unreachable) | clocks=3 failing=1 round=0.999s oldest=121.000s\n"
        "Line: UDP:5000, sending\n"
        "Round: 3 clocks, 0.999 s a round, the oldest last packet 2 min 01 s ago\n"
        "System time: synchronised (error about 500 \xC2\xB5s, at most 1.2 ms)\n"
        "Service started: 2026-05-01 09:58:00 UTC\n"
        "\n"
        "Clock  Group  Last packet (UTC)        Age           Sent  Failed  Last write\n"
        "    1  A      2026-05-01 10:00:00.700  0.3 s          120       0  ok\n"
        "    2  A      2026-05-01 10:00:00.367  0.6 s          120       3  failed: Network unreachable\n"
        "    5  C      never                                     0       0  -\n"
        "    9  -      2026-05-01 09:59:00.250  1 min 00 s      10       0  ok (not in the round)\n";
    EXPECT_EQ(StatusReport(Sample()), expected);
}

// With no clocks and default progress, the perfdata has no oldest figure and the Round line has no
// oldest phrase. No clock table follows the start line.
TEST(ServiceStatus, ReportOfALineThatDoesNotSend) {
    StatusMessage status;
    status.Link = "COM7";
    status.Line = "COM7 (/dev/ttyUSB0)";
    status.State = LineState::WaitingForLine;
    status.Detail = "Comm Port \"COM7\" cannot be opened\rNo such file or directory";
    status.NowMs = kNow;
    status.StartedMs = kStarted;
    status.Health = {ClockSync::NotSynchronised, {}, {}};
    const std::string expected =
        "VELMKRONVEX CRITICAL - COM7 (/dev/ttyUSB0) not sending: waiting for the line (Comm Port \"COM7\" "
        "cannot "
        "be opened; No such file or directory); the computer's clock is not synchronised | clocks=0 "
        "failing=0 "
        "round=0.000s\n"
        "Line: COM7 (/dev/ttyUSB0), waiting for the line (Comm Port \"COM7\" cannot be opened; No such file "
        "or "
        "directory)\n"
        "Round: 0 clocks, 0.000 s a round\n"
        "System time: NOT synchronised to a time source\n"
        "Service started: 2026-05-01 09:58:00 UTC\n";
    EXPECT_EQ(StatusReport(status), expected);
}

// A clock that never sent gets null for last_packet, age_seconds and write. A clock outside the
// round gets a null group. The clock text loses its padding spaces, so the space-filled texts come
// out as "". Health microseconds turn into seconds with six decimals.
TEST(ServiceStatus, JsonHoldsEveryFigure) {
    const std::string expected =
        R"j({"status":"WARNING","exit_code":1,"reasons":["clock 2: the last write failed (Network unreachable)"],)j"
        R"j("link":"UDP5000","line":"UDP:5000","state":"sending","detail":"","now":"2026-05-01T10:00:01.000Z",)j"
        R"j("started":"2026-05-01T09:58:00.000Z","round":{"number":37,"clocks":3,"done":1,"seconds":0.999,)j"
        R"j("oldest_packet_age_seconds":121.000},"clock_sync":{"state":"synchronised",)j"
        R"j("estimated_error_seconds":0.000500,"maximum_error_seconds":0.001200},"clocks":[)j"
        R"j({"clock":1,"group":"A","in_round":true,"last_packet":"2026-05-01T10:00:00.700Z","age_seconds":0.300,)j"
        R"j("write":"ok","failure":"","packets_sent":120,"packets_failed":0,"command":0,"zone_code":27,)j"
        R"j("daylight_code":30,"text":"LOBBY","duration_seconds":5400},)j"
        R"j({"clock":2,"group":"A","in_round":true,"last_packet":"2026-05-01T10:00:00.367Z","age_seconds":0.633,)j"
        R"j("write":"failed","failure":"Network unreachable","packets_sent":120,"packets_failed":3,"command":0,)j"
        R"j("zone_code":0,"daylight_code":0,"text":"","duration_seconds":0},)j"
        R"j({"clock":5,"group":"C","in_round":true,"last_packet":null,"age_seconds":null,"write":null,)j"
        R"j("failure":"","packets_sent":0,"packets_failed":0,"command":0,"zone_code":0,"daylight_code":0,)j"
        R"j("text":"","duration_seconds":0},)j"
        R"j({"clock":9,"group":null,"in_round":false,"last_packet":"2026-05-01T09:59:00.250Z",)j"
        R"j("age_seconds":60.750,"write":"ok","failure":"","packets_sent":10,"packets_failed":0,"command":0,)j"
        R"j("zone_code":0,"daylight_code":0,"text":"","duration_seconds":0}],)j"
        R"j("events":[{"time":"2026-05-01T09:58:00.005Z","kind":"set-up","text":"Using UDP:5000"},)j"
        R"j({"time":"2026-05-01T10:00:00.367Z","kind":"write failed",)j"
        R"j("text":"Write to clock 2 failed: Network unreachable"}]})j"
        "\n";
    EXPECT_EQ(StatusJson(Sample()), expected);
}

// Every text must come out as valid JSON in UTF-8. Latin-1 bytes are re-encoded, and each byte of
// a malformed run becomes one replacement character, while a valid sequence passes unchanged.
TEST(ServiceStatus, JsonTextsAreEscapedAndAlwaysUtf8) {
    StatusMessage status;
    status.Link = "COM3";
    status.Line = "COM3 (/dev/tty\xC4\"\\)";  // Latin-1, with a quote and a backslash
    status.State = LineState::CannotOpen;
    status.Detail = "line one\rline\ttwo";
    status.NowMs = 0;
    status.StartedMs = 0;
    status.Events = {{0, LinkEventKind::HandOff, "bad \xFF\xC0\x80 utf-8 \xE2\x82\xAC"}};
    const std::string json = StatusJson(status);
    EXPECT_NE(json.find(R"j("line":"COM3 (/dev/tty)j"
                        "\xC3\x84"
                        R"j(\"\\)")j"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find(R"j("detail":"line one; line\u0009two")j"), std::string::npos) << json;
    EXPECT_NE(json.find("\"text\":\"bad \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD utf-8 \xE2\x82\xAC\""),
              std::string::npos)
        << json;
    // NowMs of 0 must still give a full timestamp at the epoch.
    EXPECT_NE(json.find(R"j("now":"1970-01-01T00:00:00.000Z")j"), std::string::npos) << json;
    // The UNKNOWN answers carry only the verdict, exit code 3 and the reason, with quotes escaped
    // in the JSON.
    EXPECT_EQ(UnknownJson("no service \"x\""),
              R"j({"status":"UNKNOWN","exit_code":3,"reasons":["no service \"x\""]})j"
              "\n");
    EXPECT_EQ(UnknownReport("no service"), "VELMKRONVEX UNKNOWN - no service\n");
}

// The test writes records by hand and checks that BuildStatusMessage copies them across unchanged.
// It also checks the clock order: round clocks by group, then clocks that left the round.
TEST(ServiceStatus, BuiltFromTheSendersRecords) {
    ClockStatus records;
    Packet packet = EmptyPacket();
    // Clock 9 of group B had two packets a minute ago ...
    GroupTable before{};
    before[1].Clocks[9] = -1;
    // Byte 9 of the packet picks which clock RecordPacket records, as the expectations for clocks
    // 1, 2 and 9 show.
    packet[9] = 9;
    records.RecordPacket(before, 1, packet, kNow - 60'333, std::nullopt);
    records.RecordPacket(before, 1, packet, kNow - 60'000, std::nullopt);
    // ... then left the round to A {1, 2} and C {5}; clock 2's write failed.
    GroupTable after{};
    after[0].Clocks[1] = -1;
    after[0].Clocks[2] = -1;
    after[2].Clocks[5] = -1;
    // After the hand-off clock 9 is in no group of the new table, so it ends up listed with
    // RoundGroup -1.
    records.RecordHandOff(after, 0, kNow - 1000);
    packet[9] = 1;
    records.RecordPacket(after, 0, packet, kNow - 666, std::nullopt);
    packet[9] = 2;
    records.RecordPacket(after, 0, packet, kNow - 333, std::string("Network unreachable"));

    const LineReport line{"UDP5000", "UDP:5000", LineState::LineInUse, "another process sends on UDP:5000"};
    const ClockHealth health{ClockSync::Synchronised, 1, 2};
    const StatusMessage status = BuildStatusMessage(records, line, health, kNow, kStarted);
    EXPECT_EQ(status.Link, "UDP5000");
    EXPECT_EQ(status.Line, "UDP:5000");
    EXPECT_EQ(status.State, LineState::LineInUse);
    EXPECT_EQ(status.Detail, "another process sends on UDP:5000");
    EXPECT_EQ(status.NowMs, kNow);
    EXPECT_EQ(status.StartedMs, kStarted);
    EXPECT_EQ(status.Health, health);
    EXPECT_EQ(status.Progress, records.Progress());
    EXPECT_EQ(status.Progress.InCycle, 3);
    std::vector<std::pair<int, int>> clocks;
    for (const StatusClock& clock : status.Clocks) clocks.emplace_back(clock.Clock, clock.RoundGroup);
    EXPECT_EQ(clocks, (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {5, 2}, {9, -1}}));
    // records.Clocks() is indexed by clock number, while status.Clocks is in round order. Index 1
    // there is clock 2, whose one packet was also its one refusal.
    EXPECT_EQ(status.Clocks[1].Record, records.Clocks()[2]);
    EXPECT_EQ(status.Clocks[1].Record.PacketsSent, 1u);
    EXPECT_EQ(status.Clocks[1].Record.PacketsFailed, 1u);
    EXPECT_FALSE(status.Clocks[2].Record.Sent);
    // Clock 9's two packets both count, and WhenMs holds the later one, kNow - 60000.
    EXPECT_EQ(status.Clocks[3].Record.PacketsSent, 2u);
    EXPECT_EQ(status.Clocks[3].Record.WhenMs, kNow - 60'000);
    EXPECT_EQ(status.Events, std::vector<LinkEvent>(records.Events().begin(), records.Events().end()));

    // While the line sends, no old words travel with it.
    const StatusMessage sending = BuildStatusMessage(
        records, {"UDP5000", "UDP:5000", LineState::Sending, "old words"}, {}, kNow, kStarted);
    // BuildStatusMessage drops the detail whenever the state is Sending, whatever text the line
    // report carried.
    EXPECT_EQ(sending.Detail, "");
}

// A window that shows a service's status shows what a status window in the
// service's own process would: the same clocks, round, group codes, failing
// state and events, whatever the answer leaves out.
TEST(ServiceStatus, WindowsSnapshotMatchesTheSendersOwn) {
    ClockStatus records;
    Packet packet = EmptyPacket();
    GroupTable groups{};
    groups[0].Clocks[1] = -1;
    groups[0].Clocks[2] = -1;
    groups[0].ZoneIndex = 8;
    groups[0].DaylightIndex = 30;
    groups[2].Clocks[5] = -1;
    groups[2].ZoneIndex = 13;
    groups[2].DaylightIndex = 10;
    // Clock 9 of group B had a packet before it left the round.
    GroupTable before{};
    before[1].Clocks[9] = -1;
    packet[9] = 9;
    records.RecordPacket(before, 1, packet, kNow - 60'000, std::nullopt);
    records.RecordHandOff(groups, 0, kNow - 1000);
    packet[9] = 1;
    records.RecordPacket(groups, 0, packet, kNow - 666, std::nullopt);
    packet[9] = 2;
    records.RecordPacket(groups, 0, packet, kNow - 333, std::string("Network unreachable"));

    const StatusMessage status = BuildStatusMessage(records, {"UDP5000", "UDP:5000", LineState::Sending, ""},
                                                    {ClockSync::Synchronised, 1, 2}, kNow, kStarted);
    // An empty previous snapshot means every event in the answer is new. The group table supplies
    // the zone and daylight indexes that the answer leaves out.
    const ClockStatusSnapshot shown = SnapshotOfService(status, groups, {});
    const ClockStatusSnapshot& own = records.Snapshot();
    EXPECT_EQ(shown.Clocks, own.Clocks);
    EXPECT_EQ(shown.InCycle, own.InCycle);
    EXPECT_EQ(shown.CycleGroup, own.CycleGroup);
    EXPECT_EQ(shown.Groups, own.Groups);
    EXPECT_EQ(shown.Groups[0].Clocks, 2);
    EXPECT_EQ(shown.Groups[2].ZoneIndex, 13);
    EXPECT_EQ(shown.Progress, own.Progress);
    // Clock 2's refused write is the latest, so WriteFailing is set.
    EXPECT_TRUE(shown.WriteFailing);
    EXPECT_EQ(shown.WriteFailing, own.WriteFailing);
    EXPECT_EQ(shown.Events, own.Events);
    EXPECT_EQ(shown.EventsAdded, own.EventsAdded);
    EXPECT_EQ(shown.Health, (ClockHealth{ClockSync::Synchronised, 1, 2}));
    EXPECT_EQ(shown.Remote.Source, RemoteSender::State::Answering);
    EXPECT_EQ(shown.Remote.Line, "UDP:5000");
    EXPECT_EQ(shown.Remote.AnsweredMs, kNow);

    // The next write gets through: no longer failing.
    packet[9] = 5;
    // A good write to clock 5 comes after clock 2's failure. WriteFailing follows the latest write
    // of any clock, so it clears even though clock 2's own last write still failed.
    records.RecordPacket(groups, 2, packet, kNow - 10, std::nullopt);
    const ClockStatusSnapshot next = SnapshotOfService(
        BuildStatusMessage(records, {"UDP5000", "UDP:5000", LineState::Sending, ""}, {}, kNow, kStarted),
        groups, shown);
    EXPECT_FALSE(next.WriteFailing);
    EXPECT_EQ(next.Events, records.Snapshot().Events);
}

// Each answer carries the service's latest events: each one shows once.
TEST(ServiceStatus, EachOfTheServicesEventsIsAddedOnce) {
    // Events are told apart by time, kind and text, so event(n) is the same each time it is built.
    const auto event = [](int n) {
        return LinkEvent{kStarted + n, LinkEventKind::HandOff, "event " + std::to_string(n)};
    };
    struct Case {
        const char* name;
        std::vector<int> shown;   // the events the window shows
        std::vector<int> answer;  // the events in the answer
        std::vector<int> after;
    };
    // The answer holds only the latest events. Those already shown stay, new ones are appended in
    // order, and a gap between the two sets is accepted as it comes.
    const Case cases[] = {
        {"first answer", {}, {1, 2}, {1, 2}},
        {"the same again", {1, 2}, {1, 2}, {1, 2}},
        {"one more", {1, 2}, {1, 2, 3}, {1, 2, 3}},
        {"the oldest gone from the answer", {1, 2}, {2, 3, 4}, {1, 2, 3, 4}},
        {"more came than the answer holds", {1, 2}, {5, 6}, {1, 2, 5, 6}},
        {"an answer without events", {1, 2}, {}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClockStatusSnapshot before;
        for (const int n : c.shown) before.Events.push_back(event(n));
        // EventsAdded starts at an arbitrary 40 plus the shown count. It should rise by exactly
        // the number of events appended; in "one more", it goes from 42 to 43.
        before.EventsAdded = 40 + c.shown.size();
        StatusMessage status = Sample();
        status.Events.clear();
        for (const int n : c.answer) status.Events.push_back(event(n));
        const ClockStatusSnapshot after = SnapshotOfService(status, {}, before);
        std::deque<LinkEvent> expected;
        for (const int n : c.after) expected.push_back(event(n));
        EXPECT_EQ(after.Events, expected);
        EXPECT_EQ(after.EventsAdded, 40 + c.after.size());
    }
}

// The fields are the source state, line, state text, detail, answer time in ms (-1 for none) and
// the reason for silence. Times print as UTC with the seconds cut off. For example, kNow - 14200
// shows as 09:59:46 and "14 s ago", and kNow - 400 shows as 10:00:00.
TEST(ServiceStatus, TheWindowsLineAboutTheService) {
    struct Case {
        const char* name;
        RemoteSender remote;
        const char* text;
        bool warns;
    };
    using State = RemoteSender::State;
    // A local sender shows nothing. Asking adds the last answer only when there is one. Silence
    // warns, and so does an answer whose line is not sending.
    const Case cases[] = {
        {"its own sender", {State::Local, "", "", "", -1, ""}, "", false},
        {"asking",
         {State::Asking, "", "", "", -1, ""},
         "Asking the service that sends to the clocks for its status.",
         false},
        {"asking again",
         {State::Asking, "UDP:5000", "sending", "", kNow - 14'200, ""},
         "Asking the service that sends to the clocks for its status. What follows is as it answered at "
         "2026-05-01 09:59:46 UTC, 14 s ago.",
         false},
        {"answering",
         {State::Answering, "UDP:5000", "sending", "", kNow - 400, ""},
         "Status of the service that sends to the clocks: UDP:5000, sending; as it answered at "
         "2026-05-01 10:00:00 UTC.",
         false},
        {"its line in use",
         {State::Answering, "COM1 (/dev/ttyUSB0)", "line in use", "Line COM1 in use by process 4242", kNow,
          ""},
         "Status of the service that sends to the clocks: COM1 (/dev/ttyUSB0), line in use (Line COM1 in use "
         "by process 4242); as it answered at 2026-05-01 10:00:01 UTC.",
         true},
        {"gone after answering",
         {State::Silent, "UDP:5000", "sending", "", kNow - 14'200, "it is not running"},
         "The service that sends to the clocks does not answer (it is not running). What follows is as it "
         "answered at 2026-05-01 09:59:46 UTC, 14 s ago: NOT current.",
         true},
        {"never answered",
         {State::Silent, "", "", "", -1, "no answer within 3 s"},
         "The service that sends to the clocks does not answer (no answer within 3 s): its status cannot be "
         "shown.",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The time argument is only used for the "ago" part, so every case shares kNow.
        EXPECT_EQ(RemoteSenderText(c.remote, kNow), c.text);
        EXPECT_EQ(RemoteSenderWarns(c.remote), c.warns);
    }
}

}  // namespace
