#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// A UDP socket that broadcasts to 255.255.255.255.
class UdpSocket {
public:
    virtual ~UdpSocket() = default;
    virtual void SetRemotePort(int32_t port) = 0;
    // Sends one datagram; returns a description when it was refused.
    virtual std::optional<std::string> Send(std::span<const uint8_t> bytes) = 0;
};
