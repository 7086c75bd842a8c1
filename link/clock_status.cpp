/*
 * Keeps the status model a window reads: the last packet sent to each clock, the cycle of clocks
 * the sender's group table reaches, round progress, a capped event log and the remote sender's
 * state. Each Record method that changes something, and Load, ends in Changed, which raises
 * Version and calls the one listener; AddEvent also passes each new event to the sink. CountCycle
 * rebuilds InCycle, CycleGroup and the per-group codes, and progress only means something after it
 * has run. It runs from RecordHandOff, from link set-up, and from RecordPacket while the cycle is
 * marked stale. Stamps are set to Version + 1, so they equal the Version that the following
 * Changed produces.
 */
#include "clock_status.h"

#include <algorithm>

#include "core/zone_tables.h"
#include "link/send_cycle.h"

void ClockStatus::CountCycle(const GroupTable& sendGroups) {
    // Everything is rebuilt from scratch, so groups that lost clocks since the last count keep
    // nothing left over.
    m_state.InCycle.reset();
    m_state.CycleGroup.fill(-1);
    m_state.Groups = {};
    // A clock listed by two groups is reached through the first (lowest) one.
    for (int16_t g = kGroupCount - 1; g >= 0; --g) {
        const GroupRecord& group = sendGroups[static_cast<size_t>(g)];
        for (size_t clock = 0; clock < kClockCount; ++clock) {
            if (group.Clocks[clock] == 0) continue;
            m_state.InCycle.set(clock);
            // Groups are walked from the last down, so the lowest group writes last and wins: with
            // clock 4 in groups 2 and 5, CycleGroup[4] ends as 2.
            m_state.CycleGroup[clock] = g;
        }
    }
    for (size_t clock = 0; clock < kClockCount; ++clock) {
        const int16_t g = m_state.CycleGroup[clock];
        if (g < 0) continue;
        const GroupRecord& group = sendGroups[static_cast<size_t>(g)];
        GroupCodes& codes = m_state.Groups[static_cast<size_t>(g)];
        // Only the group a clock is reached through counts it, so the Clocks counts of all groups
        // add up to InCycle.count().
        ++codes.Clocks;
        codes.ZoneIndex = group.ZoneIndex;
        codes.ZoneCode = ZoneCode(group.ZoneIndex);
        codes.DaylightIndex = group.DaylightIndex;
        codes.DaylightCode = DaylightCode(group.DaylightIndex);
    }
    RoundProgress& progress = m_state.Progress;
    progress.InCycle = static_cast<int>(m_state.InCycle.count());
    // One tick per clock: a cycle of 3 clocks gives a full round of 3 × kTickMs.
    progress.FullRoundMs = int64_t{progress.InCycle} * kTickMs;
    // CountCycle does not call Changed itself; the caller's next Changed raises Version to this
    // stamp.
    m_state.CycleStamp = m_state.Version + 1;
    m_cycleStale = false;
}

void ClockStatus::RecordPacket(const GroupTable& sendGroups, int16_t group, const Packet& packet,
                               int64_t whenMs, const std::optional<std::string>& failure) {
    // The cycle is counted here only while m_cycleStale is set; after that, only RecordHandOff and
    // set-up recount it.
    if (m_cycleStale) CountCycle(sendGroups);
    // Byte 9 is the clock number, as FillTimeSet writes it; a clock or group out of range records
    // nothing, not even progress or a Version change.
    const int clock = packet[9];
    if (clock >= kClockCount || group < 0 || group >= kGroupCount) return;

    ClockRecord& record = m_state.Clocks[static_cast<size_t>(clock)];
    const GroupRecord& source = sendGroups[static_cast<size_t>(group)];
    record.Sent = true;
    record.Group = group;
    record.WhenMs = whenMs;
    record.Command = packet[8];
    record.ZoneIndex = source.ZoneIndex;
    // The zone and daylight codes come from the bytes actually sent, while their indexes come from
    // the group table.
    record.ZoneCode = packet[10];
    record.DaylightIndex = source.DaylightIndex;
    record.DaylightCode = packet[11];
    std::copy_n(packet.begin() + 12, record.Text.size(), record.Text.begin());
    // Bytes 32 to 34 hold the duration low byte first, so 0x70, 0x11, 0x01 read back as 70000.
    record.Duration = packet[32] | (packet[33] << 8) | (packet[34] << 16);
    record.WriteOk = !failure.has_value();
    ++record.PacketsSent;
    if (failure) ++record.PacketsFailed;
    if (failure) {
        record.Failure = *failure;
    } else {
        record.Failure.clear();
    }
    m_state.ClockStamps[static_cast<size_t>(clock)] = m_state.Version + 1;

    // One event when writes start failing and one when they get through again.
    if (failure) {
        if (!m_state.WriteFailing) {
            AddEvent(LinkEventKind::WriteFailed,
                     "Write to clock " + std::to_string(clock) + " failed: " + *failure, whenMs);
        }
        m_state.WriteFailing = true;
        // m_failedWrites counts the whole run: three failures and then a success give one
        // WriteFailed event and one WriteRecovered event reporting 3 failed.
        ++m_failedWrites;
    } else if (m_state.WriteFailing) {
        AddEvent(LinkEventKind::WriteRecovered,
                 "Writes succeed again from clock " + std::to_string(clock) + ", after " +
                     std::to_string(m_failedWrites) + " failed",
                 whenMs);
        m_state.WriteFailing = false;
        m_failedWrites = 0;
    }

    RoundProgress& progress = m_state.Progress;
    // A clock outside the cycle still sets its bit here, but the mask with InCycle keeps it out of
    // Done and out of the round test.
    m_doneThisRound.set(static_cast<size_t>(clock));
    const std::bitset<kClockCount> done = m_doneThisRound & m_state.InCycle;
    progress.Done = static_cast<int>(done.count());
    // With clocks 0, 1 and 2 in the cycle, packets to 0 and 1 give Done 2; the packet to 2 closes
    // the round, so Round grows, Done returns to 0 and the bits clear. An empty cycle never closes
    // a round.
    if (m_state.InCycle.any() && done == m_state.InCycle) {
        ++progress.Round;
        progress.LastRoundEndMs = whenMs;
        progress.Done = 0;
        m_doneThisRound.reset();
    }
    Changed();
}

void ClockStatus::RecordHandOff(const GroupTable& sendGroups, int16_t group, int64_t whenMs) {
    if (group < 0 || group >= kGroupCount) return;
    // The count is redone every time, since the handed group may hold other clocks than before.
    CountCycle(sendGroups);
    const GroupRecord& record = sendGroups[static_cast<size_t>(group)];
    std::string text = "Group " + LetterOfGroup(group) + " handed to the sender";
    if (record.Command != 0) text += ", command " + std::to_string(record.Command);
    // A FirstClock of -1 marks a group with no clocks.
    if (record.FirstClock == -1) text += ", no clocks";
    AddEvent(LinkEventKind::HandOff, std::move(text), whenMs);
    Changed();
}

void ClockStatus::RecordSetUp(bool ok, const std::string& text, int64_t whenMs) {
    AddEvent(ok ? LinkEventKind::SetUp : LinkEventKind::SetUpFailed, text, whenMs);
    Changed();
}

void ClockStatus::RecordClockHealth(const ClockHealth& health) {
    // Equal health is no change: the listener is not called and Version stays as it is.
    if (health == m_state.Health) return;
    m_state.Health = health;
    Changed();
}

void ClockStatus::Load(ClockStatusSnapshot snapshot) {
    // Stamps and versions stay comparable with what a reader saw before.
    const uint64_t version = std::max(m_state.Version, snapshot.Version);
    for (size_t clock = 0; clock < kClockCount; ++clock) {
        const ClockRecord& now = snapshot.Clocks[clock];
        const ClockRecord& before = m_state.Clocks[clock];
        // Only these fields decide whether a clock counts as changed; a clock that differs in them
        // gets stamp version + 1, which is the Version the closing Changed produces.
        const bool same = now.Sent == before.Sent && now.WhenMs == before.WhenMs &&
                          now.Group == before.Group && now.WriteOk == before.WriteOk &&
                          now.Failure == before.Failure;
        snapshot.ClockStamps[clock] = same ? m_state.ClockStamps[clock] : version + 1;
    }
    const bool sameCycle = snapshot.InCycle == m_state.InCycle && snapshot.CycleGroup == m_state.CycleGroup &&
                           snapshot.Groups == m_state.Groups;
    snapshot.CycleStamp = sameCycle ? m_state.CycleStamp : version + 1;
    snapshot.Version = version;
    // Events are replaced as a whole and AddEvent is not called, so the sink sees none of the
    // loaded events; m_doneThisRound and m_failedWrites keep their values.
    m_state = std::move(snapshot);
    m_cycleStale = false;
    Changed();
}

// Each time a window starts asking: what an earlier answer left is shown as
// that, not as current, until the service answers again.
void ClockStatus::RecordRemoteAsking() {
    // Calling again while already Asking is no change.
    if (m_state.Remote.Source == RemoteSender::State::Asking) return;
    m_state.Remote.Source = RemoteSender::State::Asking;
    Changed();
}

void ClockStatus::RecordRemoteSilent(const std::string& problem) {
    RemoteSender& remote = m_state.Remote;
    // The same problem reported twice in a row changes nothing.
    if (remote.Source == RemoteSender::State::Silent && remote.Problem == problem) return;
    remote.Source = RemoteSender::State::Silent;
    remote.Problem = problem;
    Changed();
}

void ClockStatus::AddEvent(LinkEventKind kind, std::string text, int64_t whenMs) {
    // At most kLinkEventCapacity (200) events are kept and the oldest is dropped first, while
    // EventsAdded still counts every event.
    if (m_state.Events.size() == kLinkEventCapacity) m_state.Events.pop_front();
    m_state.Events.push_back({whenMs, kind, std::move(text)});
    ++m_state.EventsAdded;
    if (m_sink) m_sink(m_state.Events.back());
}

void ClockStatus::Changed() {
    // Version is raised before the listener runs, so the listener reads the new value.
    ++m_state.Version;
    if (m_listener) m_listener();
}

std::string FormatAge(int64_t ms) {
    if (ms < 0) ms = 0;
    const auto two = [](int64_t value) { return (value < 10 ? "0" : "") + std::to_string(value); };
    // Under ten seconds one decimal is shown, cut rather than rounded: 9990 ms gives "9.9 s".
    if (ms < 10000) return std::to_string(ms / 1000) + "." + std::to_string(ms / 100 % 10) + " s";
    const int64_t seconds = ms / 1000;
    if (seconds < 60) return std::to_string(seconds) + " s";
    // The lower unit is padded to two digits: 185000 ms is 185 s and gives "3 min 05 s".
    if (seconds < 3600) return std::to_string(seconds / 60) + " min " + two(seconds % 60) + " s";
    if (seconds < 86400) return std::to_string(seconds / 3600) + " h " + two(seconds / 60 % 60) + " min";
    return std::to_string(seconds / 86400) + " d " + two(seconds / 3600 % 24) + " h";
}
