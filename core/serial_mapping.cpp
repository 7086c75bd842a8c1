/*
 * Names the device each port COM<n> opens: the port's own name on Windows, and elsewhere a
 * per-port setting that falls back to a /dev/ttyS device.
 */
#include "serial_mapping.h"

#include <limits>

#include "settings.h"

std::string WindowsPortName(int32_t comNumber) {
    const std::string name = "COM" + std::to_string(comNumber);
    return comNumber < 10 ? name : "\\\\.\\" + name;
}

std::string SerialDeviceKey(int32_t comNumber) {
    return keys::kSerialDevicePrefix + std::to_string(comNumber);
}

// COM numbers start at 1 and ttyS devices at 0, so COM1 gives /dev/ttyS0.
std::string DefaultSerialDevice(int32_t comNumber) {
    return "/dev/ttyS" + std::to_string(comNumber - 1);
}

std::string SerialDeviceOf(SettingsStore& store, int32_t comNumber) {
#ifdef _WIN32
    (void)store;
    return WindowsPortName(comNumber);
#else
    return store.Read(SerialDeviceKey(comNumber), DefaultSerialDevice(comNumber));
#endif
}

std::map<int32_t, std::string> SerialMappings(SettingsStore& store) {
    std::map<int32_t, std::string> mappings;
    const std::string prefix = keys::kSerialDevicePrefix;
    for (const std::string& key : store.Keys()) {
        if (!key.starts_with(prefix)) continue;
        const std::optional<int64_t> number = ParseWholeNumber(key.substr(prefix.size()));
        if (!number || *number < 1 || *number > std::numeric_limits<int16_t>::max()) continue;
        const auto comNumber = static_cast<int32_t>(*number);
        // Only the plain spelling counts: SerialDevice-COM05 parses to 5 but rebuilds as
        // SerialDevice-COM5, so the port would never read that key and it is skipped.
        if (SerialDeviceKey(comNumber) != key) continue;
        mappings[comNumber] = store.Read(key, "");
    }
    return mappings;
}
