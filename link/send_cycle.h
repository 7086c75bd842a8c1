#pragma once

#include "core/layers.h"
static_assert(VK_LAYER >= VK_LAYER_LINK, "link/ sits above the code that includes it");

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/group_table.h"
#include "link/clock_status.h"
#include "link/link_setup.h"
#include "link/packet.h"
#include "platform/clocks.h"
#include "platform/event_pump.h"
#include "platform/message_box.h"
#include "platform/pointer.h"
#include "platform/serial_port.h"
#include "platform/status_panels.h"
#include "platform/timer.h"
#include "platform/udp_socket.h"

inline constexpr int kTickMs = 333;

enum : int32_t { kLinkDisabled = 0, kLinkSerial = 1, kLinkUdp = 2 };

// Panel 1 texts of the send cycle; the clock number follows the first two.
inline constexpr const char* kSendingText = "Sending to Clock Number ";
inline constexpr const char* kSendFailedText = "Sending Failed to Clock Number ";
inline constexpr const char* kNoClocksText = "No Clocks Defined";

// Panel 4: HH:MM:SS. Panel 3: "ddd, mmm dd, yyyy" with the user's names.
[[nodiscard]] std::string FormatPanelTime(const DateTime& local);
[[nodiscard]] std::string FormatPanelDate(const DateTime& local, Clocks& clocks);

// The sender: link set-up, the round-robin cursor over SendGroups and the
// status panels 1, 3 and 4. While it exists, hand-offs can complete.
class Sender {
public:
    Sender(ClockTables& tables, Clocks& clocks, StatusPanels& panels, SerialPort& serial, UdpSocket& udp,
           Timer& timer);
    ~Sender();
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    // Reads the command-line argument, opens the link, reports failures and
    // starts the timer in every outcome.
    void SetUp(const std::string& argument, MessageBoxes& boxes);

    // The start values of the cycle and the packet buffer, sending disabled.
    void ResetCycle();
    // Opens the chosen link: panel 2 and LinkMode on success, else the
    // message that tells why (LinkMode stays as it was).
    [[nodiscard]] std::optional<std::string> OpenLink(const LinkChoice& choice);

    // One timer tick: NextClock, then ShowClockPanels.
    void Tick();
    void NextClock();
    void ShowClockPanels();
    void SendTimeSet(int16_t group, int16_t clock);

    // Reports packets, hand-offs and the set-up outcome to the status model
    // (none by default); it must outlive the sender.
    void SetStatus(ClockStatus* status) { m_status = status; }
    // Names the serial device in the set-up report ("COM3" alone without it).
    void SetSerialDeviceName(std::function<std::string()> name) { m_serialDeviceName = std::move(name); }

    int16_t CursorGroup = 25;
    int16_t CursorClock = 99;
    int32_t LinkMode = kLinkDisabled;
    Packet PacketBuffer = EmptyPacket();
    int16_t LastSecond = 0;
    DateTime LastDate{};  // all zero: differs from every real date
    int16_t DateShown = 0;

private:
    ClockTables& m_tables;
    Clocks& m_clocks;
    StatusPanels& m_panels;
    SerialPort& m_serial;
    UdpSocket& m_udp;
    Timer& m_timer;
    ClockStatus* m_status = nullptr;
    std::function<std::string()> m_serialDeviceName;

    [[nodiscard]] int64_t StatusNowMs();
};

// Hands Groups[g] to the sender and returns once the sender's next tick has
// copied it (or the sender has gone). Waits first while another group is
// pending, so that every handed group reaches the sender.
void SendGroupNow(ClockTables& tables, int16_t g, EventPump& pump, Pointer& pointer);
