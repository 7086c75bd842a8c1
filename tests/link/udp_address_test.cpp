/*
 * Tests that ParseUdpAddress takes only plain dotted-decimal IPv4 and that UdpAddressText prints
 * accepted addresses back unchanged. It also checks that the default address is recognised.
 */
#include "link/udp_address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(UdpAddress, DottedDecimalBroadcastOrUnicast) {
    struct Case {
        const char* text;
        std::optional<UdpAddress> address;
    };
    // Each of four parts must be decimal 0 to 255, with no leading zero, sign, space or hex. A
    // first part of 0 is refused, as are 224 to 239 and 240 and up, except the all-255 broadcast.
    const Case cases[] = {
        {"255.255.255.255", UdpAddress{255, 255, 255, 255}},
        {"192.168.10.255", UdpAddress{192, 168, 10, 255}},
        {"10.0.0.7", UdpAddress{10, 0, 0, 7}},
        {"127.0.0.1", UdpAddress{127, 0, 0, 1}},
        {"223.255.255.254", UdpAddress{223, 255, 255, 254}},
        {"1.0.0.0", UdpAddress{1, 0, 0, 0}},
        {"", std::nullopt},
        {"10.0.0", std::nullopt},
        {"10.0.0.0.1", std::nullopt},
        {"10.0.0.256", std::nullopt},
        {"10.0.0.1000", std::nullopt},
        {"010.0.0.1", std::nullopt},  // octal to some tools
        {"10.0.0.01", std::nullopt},
        {"10..0.1", std::nullopt},
        {" 10.0.0.1", std::nullopt},
        {"10.0.0.1 ", std::nullopt},
        {"10.0.0.+1", std::nullopt},
        {"0x0a.0.0.1", std::nullopt},
        {"0.0.0.0", std::nullopt},  // this network
        {"0.1.2.3", std::nullopt},
        {"224.0.0.1", std::nullopt},  // multicast
        {"239.255.255.250", std::nullopt},
        {"240.0.0.1", std::nullopt},  // reserved
        {"255.255.255.254", std::nullopt},
        {"host.example", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseUdpAddress(c.text), c.address);
        // Printing an accepted address must give back the exact text, which the leading-zero rule
        // makes possible.
        if (c.address) {
            EXPECT_EQ(UdpAddressText(*c.address), c.text);
        }
    }
    // kDefaultUdpAddress must parse, and IsDefaultUdpAddress must accept it and refuse another
    // broadcast.
    EXPECT_TRUE(IsDefaultUdpAddress(*ParseUdpAddress(kDefaultUdpAddress)));
    EXPECT_FALSE(IsDefaultUdpAddress(*ParseUdpAddress("10.0.0.255")));
}

}  // namespace
