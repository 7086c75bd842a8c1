#pragma once

#include <QString>

#include "platform/serial_devices.h"

// The system's serial ports from QSerialPortInfo; device facts from the file
// system and the user and group databases (POSIX; elsewhere unknown).
class QtSerialDevices : public SerialDevices {
public:
    explicit QtSerialDevices(QString stableDirectory = QStringLiteral("/dev/serial/by-id"),
                             QString consoleList = QStringLiteral("/sys/class/tty/console/active"));
    std::vector<SystemPort> SystemPorts() override;
    DeviceFacts Inspect(const std::string& device) override;
    std::optional<bool> IsTerminal(const std::string& device) override;
    std::string StableName(const std::string& device) override;
    // The words of the console list, a file the kernel keeps (Linux).
    std::vector<std::string> ConsoleNames() override;

private:
    QString m_stableDirectory;
    QString m_consoleList;
};
