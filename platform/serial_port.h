#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The description a port gives for a port number it cannot have.
inline constexpr const char* kInvalidPortNumberText = "Invalid port number";

// A serial port. Each set-up step returns the port layer's own description
// of a failure, or nothing when it succeeded.
class SerialPort {
public:
    virtual ~SerialPort() = default;
    [[nodiscard]] virtual std::optional<std::string> SetPortNumber(int16_t number) = 0;
    [[nodiscard]] virtual std::optional<std::string> SetSettings(const std::string& line) = 0;
    [[nodiscard]] virtual std::optional<std::string> Open() = 0;
    // Writes all bytes; returns a description when the write failed.
    virtual std::optional<std::string> Write(std::span<const uint8_t> bytes) = 0;
};
