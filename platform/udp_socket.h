#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

using Ipv4Address = std::array<uint8_t, 4>;

// A UDP socket that broadcasts to 255.255.255.255, or sends to another address given.
class UdpSocket {
public:
    virtual ~UdpSocket() = default;
    virtual void SetRemotePort(int32_t port) = 0;
    virtual void SetRemoteAddress(const Ipv4Address& address) = 0;
    // Sends one datagram; returns a description when it was refused.
    virtual std::optional<std::string> Send(std::span<const uint8_t> bytes) = 0;
};
