#pragma once

#include <QTimer>
#include <memory>
#include <optional>
#include <string>

#include "core/group_table.h"
#include "link/send_cycle.h"
#include "link/serial_ports.h"
#include "link/service_link.h"
#include "link/service_status.h"
#include "link/udp_address.h"
#include "platform/clocks.h"
#include "platform/message_box.h"
#include "platform/qt/qt_sender_timer.h"
#include "platform/qt/qt_serial_devices.h"
#include "platform/qt/qt_serial_port.h"
#include "platform/qt/qt_udp_socket.h"
#include "platform/settings_store.h"
#include "platform/status_panels.h"
#include "platform/system/line_lock.h"

// The hidden sender window: owns the serial port, the UDP socket, the 333 ms
// timer and the sender. Destroying it stops the timer and releases the link;
// a hand-off still waiting then returns.
//
// Whichever process sends on a line holds that line's lock, one for the
// whole machine; a process that finds the lock taken does not open the line
// and names the process that holds it.
class frmComm {
public:
    frmComm(ClockTables& tables, SettingsStore& settings, StatusPanels& panels, MessageBoxes& boxes,
            Clocks& clocks);
    ~frmComm();
    frmComm(const frmComm&) = delete;
    frmComm& operator=(const frmComm&) = delete;

    // UDP packets go to this address instead of the broadcast one (before Load).
    void SetUdpAddress(const UdpAddress& address);

    // Reports to the status model from now on (before Load, to have the set-up in it).
    void AttachStatus(ClockStatus& status);

    // The window: sets up the link from the command-line argument and starts
    // the timer. When another process sends on the line, panel 1 says so and
    // the line is taken over quietly once that process lets it go.
    void Load(const std::string& argument);

    // The service: false, with the not-recognized message logged, when the
    // argument is not recognized. Otherwise the timer runs and a link that
    // cannot be opened (or that another process holds) is tried again every
    // kLinkRetryMs; each change of state is logged once.
    [[nodiscard]] bool LoadService(const std::string& argument);

    // The editor of a service: the timer runs the hand-off and the clock
    // panels, the link stays closed. `tick` runs after each tick.
    void LoadEditor(std::function<void()> tick);

    // True while this process holds its line's lock (sending, or waiting for the device).
    [[nodiscard]] bool HoldsLine() const { return m_lock != nullptr; }
    // True while this process holds its line and has it open.
    [[nodiscard]] bool Sending() const;
    // Where the line stands, as the last attempt to open it left it.
    [[nodiscard]] LineReport LineNow() const;
    // Called after every tick (the service answers its editors there).
    void SetAfterTick(std::function<void()> afterTick) { m_afterTick = std::move(afterTick); }

    [[nodiscard]] Sender& sender() { return *m_sender; }
    [[nodiscard]] QtSenderTimer& timer() { return m_timer; }
    [[nodiscard]] const QtSerialPort& serialPort() const { return m_serial; }

private:
    enum class Mode { Window, Service, Editor };
    // Takes the line's lock (or keeps it); why not when another sender holds
    // it or the lock fails.
    std::optional<LineLockRefusal> LockLine(const LinkChoice& choice);
    // What to say about a lock that was not taken.
    [[nodiscard]] std::string RefusalText(const LinkChoice& choice, const LineLockRefusal& refusal) const;
    void Attempt();
    [[nodiscard]] std::string Place(const LinkChoice& choice) const;
    // A serial device that is not there (an adapter not plugged in).
    [[nodiscard]] bool DeviceMissing(const LinkChoice& choice) const;

    SettingsStore& m_settings;
    Clocks& m_clocks;
    StatusPanels& m_panels;
    MessageBoxes& m_boxes;
    QtSerialPort m_serial;
    QtSerialDevices m_devices;
    AdvisingSerialPort m_advisingSerial;
    QtUdpSocket m_udp;
    QtSenderTimer m_timer;
    std::unique_ptr<Sender> m_sender;
    Mode m_mode = Mode::Window;
    std::optional<LinkChoice> m_choice;
    std::unique_ptr<LineLock> m_lock;
    std::string m_lockName;
    QTimer m_retry;
    LinkRetry m_retryState;
    std::string m_udpAddress;  // empty for the broadcast address
    LineState m_lineState = LineState::CannotOpen;
    std::string m_lineDetail;
    ClockStatus* m_status = nullptr;
    std::function<void()> m_afterTick;
    std::function<void()> m_editorTick;
};

// The folder of the per-user sockets: the user's runtime folder, readable by
// that user alone.
[[nodiscard]] QString RuntimeFolder();
