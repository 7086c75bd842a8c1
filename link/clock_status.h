#pragma once

#include "core/layers.h"
static_assert(VK_LAYER >= VK_LAYER_LINK, "link/ sits above the code that includes it");

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "core/group_table.h"
#include "link/packet.h"
#include "platform/clock_health.h"

// The last packet addressed to one clock, as the sender built it.
struct ClockRecord {
    bool Sent = false;   // a packet went to this clock in this run
    int16_t Group = -1;  // index of the group that held the clock
    int64_t WhenMs = 0;  // UTC, milliseconds since 1970
    uint8_t Command = 0;
    int16_t ZoneIndex = 0;
    uint8_t ZoneCode = 0;
    int16_t DaylightIndex = 0;
    uint8_t DaylightCode = 0;
    std::array<char, 20> Text{};  // the field as sent, Latin-1
    int32_t Duration = 0;         // the three bytes sent
    bool WriteOk = true;
    std::string Failure;         // the link's description when the write failed
    uint64_t PacketsSent = 0;    // packets built for this clock since the start, refused ones included
    uint64_t PacketsFailed = 0;  // of those, the ones the link refused
    bool operator==(const ClockRecord&) const = default;
};

// The send cycle's progress through the configured clocks. A round is over
// when every clock of the cycle has had a packet since the round began.
struct RoundProgress {
    int64_t Round = 1;
    int Done = 0;                 // clocks of the cycle sent in this round
    int InCycle = 0;              // clocks in all groups of the sender's copy
    int64_t LastRoundEndMs = -1;  // UTC ms, -1 before the first full round
    int64_t FullRoundMs = 0;      // InCycle ticks of 333 ms
    bool operator==(const RoundProgress&) const = default;
};

enum class LinkEventKind { SetUp, SetUpFailed, WriteFailed, WriteRecovered, HandOff };

struct LinkEvent {
    int64_t WhenMs = 0;  // UTC, milliseconds since 1970
    LinkEventKind Kind = LinkEventKind::SetUp;
    std::string Text;  // UTF-8
    bool operator==(const LinkEvent&) const = default;
};

inline constexpr size_t kLinkEventCapacity = 200;

// The codes one group of the sender's copy gives its clocks, for the time
// those clocks show.
struct GroupCodes {
    int Clocks = 0;  // clocks of the cycle reached through this group
    int16_t ZoneIndex = 0;
    uint8_t ZoneCode = 0;
    int16_t DaylightIndex = 0;
    uint8_t DaylightCode = 0;
    bool operator==(const GroupCodes&) const = default;
};

// Where the status comes from when a sender elsewhere (a service) reports it.
struct RemoteSender {
    enum class State : uint8_t {
        Local,      // this process's own sender fills the model
        Asking,     // the service was asked, no answer yet
        Answering,  // the service's last answer fills the model
        Silent,     // the service did not answer the last request: what shows is from before
    };
    State Source = State::Local;
    std::string Line;         // the service's line, "UDP:5000" (UTF-8)
    std::string LineState;    // "sending", "line in use", ...
    std::string Detail;       // why the line does not send, as the link said it (UTF-8)
    int64_t AnsweredMs = -1;  // UTC ms of the last answer, -1 before the first
    std::string Problem;      // why the last request got no answer (UTF-8)
    bool operator==(const RemoteSender&) const = default;
};

// Everything a status window shows, as plain data: what the sender of this
// process reports, or what another sender (a service) hands over.
struct ClockStatusSnapshot {
    ClockStatusSnapshot() { CycleGroup.fill(-1); }

    std::array<ClockRecord, kClockCount> Clocks{};
    // The Version at which each clock's record last changed.
    std::array<uint64_t, kClockCount> ClockStamps{};
    std::bitset<kClockCount> InCycle;
    // The group that holds each clock of the cycle, -1 for a clock outside it.
    std::array<int16_t, kClockCount> CycleGroup{};
    std::array<GroupCodes, kGroupCount> Groups{};
    // The Version at which the cycle was last counted.
    uint64_t CycleStamp = 0;
    RoundProgress Progress;
    std::deque<LinkEvent> Events;
    bool WriteFailing = false;
    // Every event recorded, also those no longer kept.
    uint64_t EventsAdded = 0;
    // This computer's clock, every clock's source.
    ClockHealth Health;
    RemoteSender Remote;
    // Grows at every change; a reader compares it with the one it last saw.
    uint64_t Version = 0;
};

// What each clock was told and the link's changes of state, as the sender
// reports them. Cheap enough to update at every tick; a window reads it.
class ClockStatus {
public:
    using Listener = std::function<void()>;
    using EventSink = std::function<void(const LinkEvent&)>;

    // One packet built for a clock and handed to the link; failure is the
    // link's description when the write was refused.
    void RecordPacket(const GroupTable& sendGroups, int16_t group, const Packet& packet, int64_t whenMs,
                      const std::optional<std::string>& failure);
    // The sender took over a handed group.
    void RecordHandOff(const GroupTable& sendGroups, int16_t group, int64_t whenMs);
    // The outcome of link set-up: the link in words, or what failed.
    void RecordSetUp(bool ok, const std::string& text, int64_t whenMs);
    // This computer's clock as last read; a change only when it differs.
    void RecordClockHealth(const ClockHealth& health);
    // Takes every value from a snapshot (a sender elsewhere); the event sink hears nothing of it.
    void Load(ClockStatusSnapshot snapshot);
    // The sender elsewhere is being asked, or did not answer (the problem
    // says why): the values stay as they are; a change only when it differs.
    void RecordRemoteAsking();
    void RecordRemoteSilent(const std::string& problem);

    [[nodiscard]] const ClockStatusSnapshot& Snapshot() const { return m_state; }
    [[nodiscard]] const std::array<ClockRecord, kClockCount>& Clocks() const { return m_state.Clocks; }
    [[nodiscard]] const std::bitset<kClockCount>& InCycle() const { return m_state.InCycle; }
    // The group that holds a clock of the cycle, -1 for a clock outside it.
    [[nodiscard]] int16_t CycleGroup(int clock) const {
        return m_state.CycleGroup[static_cast<size_t>(clock)];
    }
    // Counts the clocks of the sender's copy now (before the first packet).
    void CountCycle(const GroupTable& sendGroups);
    [[nodiscard]] const RoundProgress& Progress() const { return m_state.Progress; }
    [[nodiscard]] const std::deque<LinkEvent>& Events() const { return m_state.Events; }
    [[nodiscard]] bool WriteFailing() const { return m_state.WriteFailing; }
    [[nodiscard]] uint64_t EventsAdded() const { return m_state.EventsAdded; }
    [[nodiscard]] uint64_t Version() const { return m_state.Version; }

    // Called after every change (one listener; empty to stop).
    void SetListener(Listener listener) { m_listener = std::move(listener); }
    // Sees every link event as it happens (the log).
    void SetEventSink(EventSink sink) { m_sink = std::move(sink); }

private:
    void AddEvent(LinkEventKind kind, std::string text, int64_t whenMs);
    void Changed();

    ClockStatusSnapshot m_state;
    std::bitset<kClockCount> m_doneThisRound;
    int64_t m_failedWrites = 0;  // since the first failure of the current run of them
    bool m_cycleStale = true;    // the sender's copy changed since the clocks were counted
    Listener m_listener;
    EventSink m_sink;
};

// An age as an operator reads it: "0.4 s", "12 s", "3 min 05 s", "2 h 07 min", "3 d 04 h".
[[nodiscard]] std::string FormatAge(int64_t ms);
