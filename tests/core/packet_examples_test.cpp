/*
 * Checks BuildTimeSet against two complete expected packets: one for a group with a display text
 * and a duration, and one for a group with a command and no text. Each expected packet is built in
 * order: 12 leading bytes, a 20-byte text area padded with blanks (0x20), three more bytes or
 * zeros, zero bytes up to index 48, and one final byte at index 49, for 50 bytes in all. The
 * second test also checks that all bytes sum to a multiple of 256.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "link/packet.h"

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> values) { return {values.begin(), values.end()}; }

TEST(TimeSetPacket, LobbyExample) {
    GroupRecord group;
    group.ZoneIndex = 8;       // code 27
    group.DaylightIndex = 30;  // code 30
    group.DisplayText = "LOBBY";
    group.Duration = 5400;
    const Packet packet = BuildTimeSet(group, 7, DateTime{2024, 3, 15, 9, 26, 53, 5});

    std::vector<uint8_t> expected = Bytes({0x29, 0x35, 0x1A, 0x09, 0x0F, 0x03, 0x28, 0x00, 0x00, 0x07, 0x1B, 0x1E});
    // 7 blanks, the five letters and 8 blanks fill the 20-byte text area at indices 12 to 31.
    for (int i = 0; i < 7; ++i) expected.push_back(0x20);
    for (char c : std::string("LOBBY")) expected.push_back(static_cast<uint8_t>(c));
    for (int i = 0; i < 8; ++i) expected.push_back(0x20);
    for (int b : {0x18, 0x15, 0x00}) expected.push_back(static_cast<uint8_t>(b));
    for (int i = 35; i <= 48; ++i) expected.push_back(0);
    expected.push_back(0x80);
    EXPECT_EQ(std::vector<uint8_t>(packet.begin(), packet.end()), expected);
}

TEST(TimeSetPacket, FactoryResetExample) {
    GroupRecord group;
    group.Command = 220;
    group.ZoneIndex = 0;  // code 16
    const Packet packet = BuildTimeSet(group, 12, DateTime{2031, 12, 31, 23, 59, 59, 3});

    std::vector<uint8_t> expected =
        Bytes({0x29, 0x3B, 0x3B, 0x17, 0x1F, 0x0C, 0x2F, 0x00, 0xDC, 0x0C, 0x10, 0x00});
    // With no display text, the whole text area from index 12 to 31 is blanks.
    for (int i = 12; i <= 31; ++i) expected.push_back(0x20);
    for (int i = 32; i <= 48; ++i) expected.push_back(0);
    expected.push_back(0x78);
    EXPECT_EQ(std::vector<uint8_t>(packet.begin(), packet.end()), expected);
    // The byte sum of the whole packet, final byte included, must be a multiple of 256.
    EXPECT_EQ(std::accumulate(packet.begin(), packet.end(), 0) % 256, 0);
}

}  // namespace
