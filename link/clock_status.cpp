#include "clock_status.h"

#include <algorithm>

#include "core/zone_tables.h"
#include "link/send_cycle.h"

void ClockStatus::CountCycle(const GroupTable& sendGroups) {
    m_inCycle.reset();
    m_cycleGroup.fill(-1);
    // A clock listed by two groups is reached through the first (lowest) one.
    for (int16_t g = kGroupCount - 1; g >= 0; --g) {
        const GroupRecord& group = sendGroups[static_cast<size_t>(g)];
        for (size_t clock = 0; clock < kClockCount; ++clock) {
            if (group.Clocks[clock] == 0) continue;
            m_inCycle.set(clock);
            m_cycleGroup[clock] = g;
        }
    }
    m_progress.InCycle = static_cast<int>(m_inCycle.count());
    m_progress.FullRoundMs = int64_t{m_progress.InCycle} * kTickMs;
    m_cycleStale = false;
}

void ClockStatus::RecordPacket(const GroupTable& sendGroups, int16_t group, const Packet& packet,
                               int64_t whenMs, const std::optional<std::string>& failure) {
    if (m_cycleStale) CountCycle(sendGroups);
    const int clock = packet[9];
    if (clock >= kClockCount || group < 0 || group >= kGroupCount) return;

    ClockRecord& record = m_clocks[static_cast<size_t>(clock)];
    const GroupRecord& source = sendGroups[static_cast<size_t>(group)];
    record.Sent = true;
    record.Group = group;
    record.WhenMs = whenMs;
    record.Command = packet[8];
    record.ZoneIndex = source.ZoneIndex;
    record.ZoneCode = packet[10];
    record.DaylightIndex = source.DaylightIndex;
    record.DaylightCode = packet[11];
    std::copy_n(packet.begin() + 12, record.Text.size(), record.Text.begin());
    record.Duration = packet[32] | (packet[33] << 8) | (packet[34] << 16);
    record.WriteOk = !failure.has_value();
    ++record.PacketsSent;
    if (failure) ++record.PacketsFailed;
    if (failure) {
        record.Failure = *failure;
    } else {
        record.Failure.clear();
    }

    // One event when writes start failing and one when they get through again.
    if (failure) {
        if (!m_failing) {
            AddEvent(LinkEventKind::WriteFailed,
                     "Write to clock " + std::to_string(clock) + " failed: " + *failure, whenMs);
        }
        m_failing = true;
        ++m_failedWrites;
    } else if (m_failing) {
        AddEvent(LinkEventKind::WriteRecovered,
                 "Writes succeed again from clock " + std::to_string(clock) + ", after " +
                     std::to_string(m_failedWrites) + " failed",
                 whenMs);
        m_failing = false;
        m_failedWrites = 0;
    }

    m_doneThisRound.set(static_cast<size_t>(clock));
    const std::bitset<kClockCount> done = m_doneThisRound & m_inCycle;
    m_progress.Done = static_cast<int>(done.count());
    if (m_inCycle.any() && done == m_inCycle) {
        ++m_progress.Round;
        m_progress.LastRoundEndMs = whenMs;
        m_progress.Done = 0;
        m_doneThisRound.reset();
    }
    Changed();
}

void ClockStatus::RecordHandOff(const GroupTable& sendGroups, int16_t group, int64_t whenMs) {
    if (group < 0 || group >= kGroupCount) return;
    CountCycle(sendGroups);
    const GroupRecord& record = sendGroups[static_cast<size_t>(group)];
    std::string text = "Group " + LetterOfGroup(group) + " handed to the sender";
    if (record.Command != 0) text += ", command " + std::to_string(record.Command);
    if (record.FirstClock == -1) text += ", no clocks";
    AddEvent(LinkEventKind::HandOff, std::move(text), whenMs);
    Changed();
}

void ClockStatus::RecordSetUp(bool ok, const std::string& text, int64_t whenMs) {
    AddEvent(ok ? LinkEventKind::SetUp : LinkEventKind::SetUpFailed, text, whenMs);
    Changed();
}

void ClockStatus::AddEvent(LinkEventKind kind, std::string text, int64_t whenMs) {
    if (m_events.size() == kLinkEventCapacity) m_events.pop_front();
    m_events.push_back({whenMs, kind, std::move(text)});
    ++m_eventsAdded;
    if (m_sink) m_sink(m_events.back());
}

void ClockStatus::Changed() {
    ++m_version;
    if (m_listener) m_listener();
}

std::string FormatAge(int64_t ms) {
    if (ms < 0) ms = 0;
    const auto two = [](int64_t value) { return (value < 10 ? "0" : "") + std::to_string(value); };
    if (ms < 10000) return std::to_string(ms / 1000) + "." + std::to_string(ms / 100 % 10) + " s";
    const int64_t seconds = ms / 1000;
    if (seconds < 60) return std::to_string(seconds) + " s";
    if (seconds < 3600) return std::to_string(seconds / 60) + " min " + two(seconds % 60) + " s";
    if (seconds < 86400) return std::to_string(seconds / 3600) + " h " + two(seconds / 60 % 60) + " min";
    return std::to_string(seconds / 86400) + " d " + two(seconds / 3600 % 24) + " h";
}
