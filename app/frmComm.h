#pragma once

#include <memory>
#include <string>

#include "core/group_table.h"
#include "link/send_cycle.h"
#include "link/serial_ports.h"
#include "platform/clocks.h"
#include "platform/message_box.h"
#include "platform/qt/qt_sender_timer.h"
#include "platform/qt/qt_serial_devices.h"
#include "platform/qt/qt_serial_port.h"
#include "platform/qt/qt_udp_socket.h"
#include "platform/settings_store.h"
#include "platform/status_panels.h"

// The hidden sender window: owns the serial port, the UDP socket, the 333 ms
// timer and the sender. Destroying it stops the timer and releases the link;
// a hand-off still waiting then returns.
class frmComm {
public:
    frmComm(ClockTables& tables, SettingsStore& settings, StatusPanels& panels, MessageBoxes& boxes,
            Clocks& clocks);
    ~frmComm();
    frmComm(const frmComm&) = delete;
    frmComm& operator=(const frmComm&) = delete;

    // Reports to the status model from now on (before Load, to have the set-up in it).
    void AttachStatus(ClockStatus& status);

    // Sets up the link from the command-line argument and starts the timer.
    void Load(const std::string& argument);

    [[nodiscard]] Sender& sender() { return *m_sender; }
    [[nodiscard]] QtSenderTimer& timer() { return m_timer; }
    [[nodiscard]] const QtSerialPort& serialPort() const { return m_serial; }

private:
    MessageBoxes& m_boxes;
    QtSerialPort m_serial;
    QtSerialDevices m_devices;
    AdvisingSerialPort m_advisingSerial;
    QtUdpSocket m_udp;
    QtSenderTimer m_timer;
    std::unique_ptr<Sender> m_sender;
};
