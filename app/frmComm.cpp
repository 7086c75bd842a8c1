/*
 * Builds one Sender over the serial port (wrapped with its device list), the UDP socket and a
 * timer whose callback ticks the sender while it exists.
 */
#include "frmComm.h"

frmComm::frmComm(ClockTables& tables, SettingsStore& settings, StatusPanels& panels, MessageBoxes& boxes,
                 Clocks& clocks)
    : m_boxes(boxes),
      m_serial(settings),
      m_advisingSerial(m_serial, m_devices, settings),
      m_timer([this] {
          if (m_sender) m_sender->Tick();
      }),
      m_sender(std::make_unique<Sender>(tables, clocks, panels, m_advisingSerial, m_udp, m_timer)) {}

// The timer stops first so that no tick reaches a sender being destroyed; the links close only
// after the sender is gone.
frmComm::~frmComm() {
    m_timer.Stop();
    m_sender.reset();
    m_udp.Close();
    m_serial.Close();
}

void frmComm::Load(const std::string& argument) {
    m_sender->SetUp(argument, m_boxes);
}

void frmComm::AttachStatus(ClockStatus& status) {
    m_sender->SetStatus(&status);
    m_sender->SetSerialDeviceName([this] { return m_serial.PortName().toLatin1().toStdString(); });
}
