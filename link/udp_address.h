#pragma once

#include "core/layers.h"
static_assert(VK_LAYER >= VK_LAYER_LINK, "link/ sits above the code that includes it");

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/udp_socket.h"

// Where the UDP packets go: the limited broadcast address unless another is given.
inline constexpr const char* kDefaultUdpAddress = "255.255.255.255";

using UdpAddress = Ipv4Address;

// An IPv4 broadcast or unicast address in dotted decimal, four parts of 0..255
// without leading zeros. Refused: 0.x.x.x, multicast (224..239) and the
// reserved 240..254 range, where no clock can listen.
[[nodiscard]] std::optional<UdpAddress> ParseUdpAddress(const std::string& text);

[[nodiscard]] std::string UdpAddressText(const UdpAddress& address);
[[nodiscard]] bool IsDefaultUdpAddress(const UdpAddress& address);
