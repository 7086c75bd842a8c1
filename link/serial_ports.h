#pragma once

#include "core/layers.h"
static_assert(VK_LAYER >= VK_LAYER_LINK, "link/ sits above the code that includes it");

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/serial_devices.h"
#include "platform/serial_port.h"
#include "platform/settings_store.h"

// One line of the port list: a device the system reports, or one that a
// SerialDevice-COM<n> setting names.
struct PortRow {
    std::vector<int32_t> ComNumbers;  // the COM<n> that reach it, ascending
    std::string Device;               // every link resolved; as written when missing
    std::string StableName;
    SystemPort Port;  // empty where the system does not report the device
    DeviceFacts Facts;
    bool Console = false;  // the system console: never a clock line
    bool operator==(const PortRow&) const = default;
};

[[nodiscard]] std::vector<PortRow> ListPorts(SerialDevices& devices,
                                             const std::map<int32_t, std::string>& mappings);

// Whether a device, every link resolved, is one the system console writes
// to: /dev/<name> for a kernel name in the console list, or /dev/console.
[[nodiscard]] bool IsSystemConsole(const std::string& realPath, const std::vector<std::string>& consoleNames);
// "<device>: is the system console: …" where the device, every link resolved,
// is the console, so that no program opens it; nothing otherwise.
[[nodiscard]] std::optional<std::string> ConsoleDeviceRefusal(SerialDevices& devices,
                                                              const std::string& device);

// The table of --list-ports, with a note per device this user cannot open,
// and how to list a device the system does not report.
[[nodiscard]] std::string FormatPortList(const std::vector<PortRow>& rows, const std::string& programName);
// The table alone, with the notes: --list-ports on Windows, where every port
// is the system's own.
[[nodiscard]] std::string FormatPortTable(const std::vector<PortRow>& rows);

// What lets this user open a device the file system refuses; nothing when
// the user may open it or it is no device.
[[nodiscard]] std::vector<std::string> AccessAdvice(const DeviceFacts& facts);

// The description below the first line of the "cannot be opened" message:
// the device tried and the system's words, then on a missing device the
// ports there are and how to map one (or, where a setting maps COM<n> to
// it, only that it is not there), on a refused one how to get access.
// Lines are separated by a carriage return.
[[nodiscard]] std::string OpenFailureDescription(int32_t comNumber, const std::string& device,
                                                 const std::string& failure, const DeviceFacts& facts,
                                                 bool mapped, const std::vector<PortRow>& ports,
                                                 const std::string& programName);

// The same description on Windows, where COM<n> is the port's own name: the
// name opened and the system's words, then, when the system reports no such
// port, the ports it does report.
[[nodiscard]] std::string WindowsOpenFailureDescription(int32_t comNumber, const std::string& portName,
                                                        const std::string& failure,
                                                        const std::vector<PortRow>& ports);

// The description for a device that is the system console, which is never
// opened: which device it is, why not, and how to map another one.
[[nodiscard]] std::string ConsoleRefusal(int32_t comNumber, const std::string& device,
                                         const std::string& realPath, const std::vector<PortRow>& ports,
                                         const std::string& programName);

struct PortMapping {
    int32_t ComNumber = 0;
    std::string Device;              // what is stored
    std::vector<std::string> Notes;  // said after the mapping is stored
    bool operator==(const PortMapping&) const = default;
};

// Checks COM<n> (1..32767, any letter case, as the link argument) and the
// device (it exists and is a terminal device); a name without a leading /
// is taken under /dev, as the serial port does. A USB adapter given by its
// kernel name is stored under its stable name. An error text otherwise.
[[nodiscard]] std::variant<PortMapping, std::string> PlanPortMapping(SerialDevices& devices,
                                                                     const std::string& comText,
                                                                     const std::string& deviceText);

struct CommandOutcome {
    int ExitCode = 0;
    std::string Out;
    std::string Err;
    bool operator==(const CommandOutcome&) const = default;
};

// --map-port: every request is checked before anything is stored, so a bad
// one leaves the store as it was.
[[nodiscard]] CommandOutcome MapPorts(SettingsStore& store, SerialDevices& devices,
                                      const std::vector<std::pair<std::string, std::string>>& requests,
                                      const std::string& programName);

// --list-ports.
[[nodiscard]] CommandOutcome ListPortsCommand(SettingsStore& store, SerialDevices& devices,
                                              const std::string& programName);

// A serial port whose open failure names the device it tried and what to do
// about it; the system console is refused before it is opened. Everything
// else passes through unchanged.
class AdvisingSerialPort : public SerialPort {
public:
    AdvisingSerialPort(SerialPort& port, SerialDevices& devices, SettingsStore& store);
    std::optional<std::string> SetPortNumber(int16_t number) override;
    std::optional<std::string> SetSettings(const std::string& line) override;
    std::optional<std::string> Open() override;
    std::optional<std::string> Write(std::span<const uint8_t> bytes) override;

private:
    SerialPort& m_port;
    SerialDevices& m_devices;
    SettingsStore& m_store;
    int16_t m_number = 0;
};
