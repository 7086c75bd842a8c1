#pragma once

#include <QSerialPort>
#include <optional>

#include "platform/serial_port.h"
#include "platform/settings_store.h"

// The serial port on QSerialPort. "COM<n>" is the port's own name on
// Windows; elsewhere the setting SerialDevice-COM<n> names the device,
// /dev/ttyS<n-1> when it is absent.
class QtSerialPort : public SerialPort {
public:
    explicit QtSerialPort(SettingsStore& store);
    ~QtSerialPort() override;
    QtSerialPort(const QtSerialPort&) = delete;
    QtSerialPort& operator=(const QtSerialPort&) = delete;

    std::optional<std::string> SetPortNumber(int16_t number) override;
    std::optional<std::string> SetSettings(const std::string& line) override;
    std::optional<std::string> Open() override;
    std::optional<std::string> Write(std::span<const uint8_t> bytes) override;

    // The name as set: "COM<n>" or the device path.
    [[nodiscard]] QString PortName() const { return m_portName; }
#ifdef Q_OS_UNIX
    // The open device's file descriptor; nothing when closed.
    [[nodiscard]] std::optional<int> Handle() const {
        if (!m_port.isOpen()) return std::nullopt;
        return m_port.handle();
    }
#endif
    void Close();

private:
    SettingsStore& m_store;
    QSerialPort m_port;
    QString m_portName;
    bool m_opened = false;  // opened by set-up; reopened after the device went away
};

// Bytes waiting for the line beyond which a packet is refused rather than
// queued, when nothing drains the port: about 80 packets.
inline constexpr qint64 kMaxQueuedBytes = 4096;
