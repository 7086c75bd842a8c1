#include "send_cycle.h"

#include <cstdio>

#include "link/packet_decoder.h"

Sender::Sender(ClockTables& tables, Clocks& clocks, StatusPanels& panels, SerialPort& serial, UdpSocket& udp,
               Timer& timer)
    : m_tables(tables), m_clocks(clocks), m_panels(panels), m_serial(serial), m_udp(udp), m_timer(timer) {
    m_tables.SenderRunning = true;
}

Sender::~Sender() {
    m_tables.SenderRunning = false;
}

void Sender::Tick() {
    NextClock();
    ShowClockPanels();
}

namespace {

// The first clock as the cursor may use it; anything outside 0..99 counts as none.
int16_t UsableFirstClock(const GroupRecord& group) {
    return group.FirstClock >= 0 && group.FirstClock < kClockCount ? group.FirstClock : int16_t{-1};
}

std::string TwoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

}  // namespace

void Sender::NextClock() {
    GroupTable& sendGroups = m_tables.SendGroups;
    if (m_tables.PendingGroup >= 0 && m_tables.PendingGroup < kGroupCount) {
        const int16_t pending = m_tables.PendingGroup;
        sendGroups[pending] = m_tables.Groups[pending];
        const int16_t first = UsableFirstClock(sendGroups[pending]);
        if (first != -1) {
            CursorGroup = pending;
            CursorClock = static_cast<int16_t>(first - 1);
        }
        m_tables.PendingGroup = -1;
        if (m_status) m_status->RecordHandOff(sendGroups, pending, StatusNowMs());
    } else if (m_tables.PendingGroup != -1) {
        m_tables.PendingGroup = -1;  // not a group: nothing to take over
    }
    if (CursorGroup < 0 || CursorGroup >= kGroupCount) CursorGroup = kGroupCount - 1;
    if (CursorClock < -1 || CursorClock >= kClockCount) CursorClock = kClockCount - 1;

    // Counted over the whole search, so that a stale FirstClock of an empty
    // group cannot keep it going.
    int moves = 0;
    do {
        ++CursorClock;
        if (CursorClock > kClockCount - 1) {
            do {
                if (++moves > kGroupCount) {
                    if (LinkMode != kLinkDisabled) m_panels.SetPanelText(1, kNoClocksText);
                    CursorClock = -1;
                    return;
                }
                sendGroups[CursorGroup].Command = 0;
                CursorGroup = static_cast<int16_t>(CursorGroup == kGroupCount - 1 ? 0 : CursorGroup + 1);
                CursorClock = UsableFirstClock(sendGroups[CursorGroup]);
            } while (CursorClock == -1);
        }
    } while (sendGroups[CursorGroup].Clocks[CursorClock] == 0);

    if (LinkMode != kLinkDisabled) SendTimeSet(CursorGroup, CursorClock);
}

void Sender::SendTimeSet(int16_t group, int16_t clock) {
    int millisecond = 0;
    const DateTime utc = m_clocks.UtcNowMs(millisecond);
    FillTimeSet(PacketBuffer, m_tables.SendGroups[group], clock, utc);
    std::optional<std::string> failure;
    if (LinkMode == kLinkSerial) {
        failure = m_serial.Write(PacketBuffer);
    } else {
        failure = m_udp.Send(PacketBuffer);
    }
    if (m_status)
        m_status->RecordPacket(m_tables.SendGroups, group, PacketBuffer, EpochMs(utc, millisecond), failure);
    // A refused packet is shown and the cycle goes on; the next packet that
    // gets through puts the usual text back.
    m_panels.SetPanelText(1, (failure ? kSendFailedText : kSendingText) + std::to_string(clock));
}

int64_t Sender::StatusNowMs() {
    int millisecond = 0;
    const DateTime utc = m_clocks.UtcNowMs(millisecond);
    return EpochMs(utc, millisecond);
}

std::string FormatPanelTime(const DateTime& local) {
    return TwoDigits(local.Hour) + ":" + TwoDigits(local.Minute) + ":" + TwoDigits(local.Second);
}

std::string FormatPanelDate(const DateTime& local, Clocks& clocks) {
    char year[16];
    std::snprintf(year, sizeof year, "%04d", local.Year);
    return clocks.ShortDayName(local.DayOfWeek) + ", " + clocks.ShortMonthName(local.Month) + " " +
           TwoDigits(local.Day) + ", " + year;
}

void Sender::ShowClockPanels() {
    // One reading serves both panels, so time and date never disagree at midnight.
    const DateTime local = m_clocks.LocalNow();
    if (local.Second == LastSecond) return;
    m_panels.SetPanelText(4, FormatPanelTime(local));
    LastSecond = static_cast<int16_t>(local.Second);
    if (DateShown == -1 && LastSecond != 0) return;

    const DateTime date{local.Year, local.Month, local.Day, 0, 0, 0, local.DayOfWeek};
    if (date != LastDate) {
        m_panels.SetPanelText(3, FormatPanelDate(local, m_clocks));
        LastDate = date;
        DateShown = -1;
    }
}

namespace {

// Busy pointer for the whole hand-off, restored on every way out.
class BusyPointer {
public:
    explicit BusyPointer(Pointer& pointer) : m_pointer(pointer) { m_pointer.ShowBusy(); }
    ~BusyPointer() { m_pointer.ShowNormal(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    Pointer& m_pointer;
};

}  // namespace

void SendGroupNow(ClockTables& tables, int16_t g, EventPump& pump, Pointer& pointer) {
    const BusyPointer busy(pointer);
    // The cell holds one group: let the sender take the one already waiting.
    while (tables.SenderRunning && tables.PendingGroup != -1) pump.ProcessEvents();

    FindFirstClock(tables.Groups, g);
    if (!tables.SenderRunning) {
        // No sender to wait for (not yet loaded, or gone at shutdown): the
        // copy is taken here so that the group is not lost.
        tables.SendGroups[g] = tables.Groups[g];
        return;
    }
    tables.PendingGroup = g;
    while (tables.SenderRunning && tables.PendingGroup == g) pump.ProcessEvents();
}
