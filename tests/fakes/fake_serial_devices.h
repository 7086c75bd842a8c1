/*
 * Answers the serial-device service from maps and lists that a test fills in, and records each
 * device it was asked to inspect. Inspect, IsTerminal and StableName each look a path up in their
 * own map, so a test can make a device exist yet fail to open as a terminal, or have no stable
 * name. AddDevice fills the facts and terminal maps together for the usual case.
 */
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/serial_devices.h"

// Serial devices from tables: a path not in `facts` is missing.
class FakeSerialDevices : public SerialDevices {
public:
    std::vector<SystemPort> SystemPorts() override { return ports; }
    // Every call is recorded, found or not, so a test can check which paths were looked at and in
    // what order.
    DeviceFacts Inspect(const std::string& device) override {
        inspected.push_back(device);
        const auto it = facts.find(device);
        if (it != facts.end()) return it->second;
        DeviceFacts missing;
        missing.Kind = DeviceKind::Missing;
        missing.Error = "No such file or directory";
        return missing;
    }
    std::optional<bool> IsTerminal(const std::string& device) override {
        const auto it = terminals.find(device);
        return it == terminals.end() ? std::nullopt : std::optional<bool>(it->second);
    }
    std::string StableName(const std::string& device) override {
        const auto it = stableNames.find(device);
        return it == stableNames.end() ? std::string() : it->second;
    }

    std::vector<std::string> ConsoleNames() override { return consoles; }

    // A character device this user may open, at its real path.
    void AddDevice(const std::string& path, const std::string& realPath = {}, bool terminal = true) {
        DeviceFacts device;
        device.Kind = DeviceKind::CharacterDevice;
        // An empty realPath makes the device its own real path.
        device.RealPath = realPath.empty() ? path : realPath;
        device.UserCanOpen = true;
        device.OwnerName = "root";
        device.GroupName = "dialout";
        device.GroupCanReadWrite = true;
        device.UserName = "alice";
        facts[path] = device;
        terminals[path] = terminal;
    }

    std::vector<SystemPort> ports;
    std::map<std::string, DeviceFacts> facts;
    std::map<std::string, bool> terminals;  // absent: cannot be opened
    std::map<std::string, std::string> stableNames;
    std::vector<std::string> consoles;
    std::vector<std::string> inspected;
};
