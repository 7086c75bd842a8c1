/*
 * Reads and writes dotted-decimal IPv4 addresses for the UDP link. ParseUdpAddress reads exactly
 * four parts and then refuses some address ranges, letting the all-ones broadcast address through
 * before that check. UdpAddressText writes the four bytes back in the same form.
 */
#include "udp_address.h"

std::optional<UdpAddress> ParseUdpAddress(const std::string& text) {
    UdpAddress address{};
    size_t at = 0;
    for (size_t part = 0; part < address.size(); ++part) {
        if (part > 0) {
            if (at >= text.size() || text[at] != '.') return std::nullopt;
            ++at;
        }
        const size_t start = at;
        int value = 0;
        // At most three digits are read per part, so "1234.0.0.1" stops after "123" and then fails
        // the dot test.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 3) {
            value = value * 10 + (text[at] - '0');
            ++at;
        }
        const size_t digits = at - start;
        // "010" would read as octal to some tools and as ten to others.
        if (digits == 0 || value > 255 || (digits > 1 && text[start] == '0')) return std::nullopt;
        address[part] = static_cast<uint8_t>(value);
    }
    if (at != text.size()) return std::nullopt;
    if (IsDefaultUdpAddress(address)) return address;
    if (address[0] == 0 || address[0] >= 224) return std::nullopt;
    return address;
}

std::string UdpAddressText(const UdpAddress& address) {
    return std::to_string(address[0]) + "." + std::to_string(address[1]) + "." + std::to_string(address[2]) +
           "." + std::to_string(address[3]);
}

bool IsDefaultUdpAddress(const UdpAddress& address) {
    return address == UdpAddress{255, 255, 255, 255};
}
