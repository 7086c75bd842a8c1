#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A serial port as the system reports it.
struct SystemPort {
    std::string Name;    // "ttyUSB0", "COM3"
    std::string Device;  // "/dev/ttyUSB0", "\\.\COM3"
    std::string Description;
    std::string Manufacturer;
    std::string SerialNumber;
    std::optional<uint16_t> VendorId;
    std::optional<uint16_t> ProductId;
    bool operator==(const SystemPort&) const = default;
};

enum class DeviceKind {
    Unknown,  // the platform cannot tell
    Missing,
    Directory,
    CharacterDevice,
    Other,
};

// What the file system says about a device path, and whether this user may
// open it. Learning this never opens the device.
struct DeviceFacts {
    DeviceKind Kind = DeviceKind::Unknown;
    std::string Error;         // why it is missing or unreachable, as the system says
    std::string RealPath;      // every link resolved; empty when missing
    bool UserCanOpen = false;  // read and write allowed
    std::string OwnerName;
    std::string GroupName;
    bool GroupIsRoots = false;  // the group of the super-user: not one to join
    bool GroupCanReadWrite = false;
    std::string UserName;
    bool UserInGroup = false;      // the group database lists this user in the group
    bool SessionHasGroup = false;  // this process already has the group
    bool operator==(const DeviceFacts&) const = default;
};

// The serial devices of this system.
class SerialDevices {
public:
    virtual ~SerialDevices() = default;
    [[nodiscard]] virtual std::vector<SystemPort> SystemPorts() = 0;
    [[nodiscard]] virtual DeviceFacts Inspect(const std::string& device) = 0;
    // Opens the device briefly: whether it is a terminal; nothing when it
    // cannot be opened.
    [[nodiscard]] virtual std::optional<bool> IsTerminal(const std::string& device) = 0;
    // The name in the directory of stable names (/dev/serial/by-id) that leads
    // to the device, or empty.
    [[nodiscard]] virtual std::string StableName(const std::string& device) = 0;
    // The kernel names of the devices the system console writes to ("ttyS0",
    // "tty0"); empty where the system names none.
    [[nodiscard]] virtual std::vector<std::string> ConsoleNames() = 0;
};
