#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/settings_store.h"

// Which device "COM<n>" opens. On Windows the port's own name; elsewhere the
// setting SerialDevice-COM<n>, /dev/ttyS<n-1> when it is absent.

// The name Windows opens COM<n> by: COM1 to COM9 as they are; from COM10 on
// only in the device namespace, \\.\COM<n>.
[[nodiscard]] std::string WindowsPortName(int32_t comNumber);
[[nodiscard]] std::string SerialDeviceKey(int32_t comNumber);
[[nodiscard]] std::string DefaultSerialDevice(int32_t comNumber);
[[nodiscard]] std::string SerialDeviceOf(SettingsStore& store, int32_t comNumber);

// Every SerialDevice-COM<n> setting in the store, by n. Only keys the port
// would read count: n written plainly, 1 up to what a port number holds.
[[nodiscard]] std::map<int32_t, std::string> SerialMappings(SettingsStore& store);
