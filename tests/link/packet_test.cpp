/*
 * Checks how BuildTimeSet and FillTimeSet lay out the 50-byte time-set packet from a group record,
 * a clock number and a UTC time. Byte 0 is code 41, bytes 1 to 6 are the second, minute, hour,
 * day, month and year byte, byte 7 is zero, byte 8 the command, byte 9 the clock, bytes 10 and 11
 * the zone and daylight codes, 12 to 31 the centred text, 32 to 34 the duration, and 35 to 48 are
 * zero. Byte 49 makes all 50 bytes sum to a multiple of 256. The tests cover the two worked
 * examples, text centring and cutting, duration wrap, table fallbacks, year clamping and a random
 * sweep.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "core/zone_tables.h"
#include "link/packet.h"

namespace {

// Lets byte lists be written as plain ints.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    return {values.begin(), values.end()};
}

TEST(TimeSetPacket, LobbyExample) {
    GroupRecord group;
    group.ZoneIndex = 8;       // code 27
    group.DaylightIndex = 30;  // code 30
    group.DisplayText = "LOBBY";
    group.Duration = 5400;
    // Milliseconds (5) do not reach the packet; the expected bytes carry whole seconds only.
    const Packet packet = BuildTimeSet(group, 7, DateTime{2024, 3, 15, 9, 26, 53, 5});

    std::vector<uint8_t> expected =
        Bytes({0x29, 0x35, 0x1A, 0x09, 0x0F, 0x03, 0x28, 0x00, 0x00, 0x07, 0x1B, 0x1E});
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
    // Only Command and ZoneIndex are set. The defaults for the other fields give daylight code 0,
    // a blank text field and duration 0.
    const Packet packet = BuildTimeSet(group, 12, DateTime{2031, 12, 31, 23, 59, 59, 3});

    std::vector<uint8_t> expected =
        Bytes({0x29, 0x3B, 0x3B, 0x17, 0x1F, 0x0C, 0x2F, 0x00, 0xDC, 0x0C, 0x10, 0x00});
    for (int i = 12; i <= 31; ++i) expected.push_back(0x20);
    for (int i = 32; i <= 48; ++i) expected.push_back(0);
    expected.push_back(0x78);
    EXPECT_EQ(std::vector<uint8_t>(packet.begin(), packet.end()), expected);
    // Byte 49 brings the sum of the first 49 bytes, 1160, up to 1280.
    EXPECT_EQ(std::accumulate(packet.begin(), packet.end(), 0) % 256, 0);
}

std::string Field(const Packet& packet) {
    return std::string(packet.begin() + 12, packet.begin() + 32);
}

const DateTime kNoon{2024, 3, 15, 12, 0, 0, 5};

// Leading blanks are (20 - length) / 2 rounded down, so an odd length puts the extra blank after
// the text; for example, length 5 gets 7 blanks before and 8 after. Texts of 20 or more characters
// fill the field with their first 20.
TEST(TimeSetPacket, TextCentredInTwentyCharacters) {
    // Leading blanks for the lengths 0..19; from 20 on the text fills the field.
    const int kLeading[] = {10, 9, 9, 8, 8, 7, 7, 6, 6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1, 0};
    const std::string kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    for (size_t length = 0; length <= 25; ++length) {
        SCOPED_TRACE(length);
        GroupRecord group;
        group.DisplayText = kLetters.substr(0, length);
        std::string expected;
        if (length < 20) {
            expected = std::string(static_cast<size_t>(kLeading[length]), ' ') + group.DisplayText;
            expected.resize(20, ' ');
        } else {
            expected = kLetters.substr(0, 20);
        }
        EXPECT_EQ(Field(BuildTimeSet(group, 1, kNoon)), expected);
    }
}

// The text is neither trimmed nor translated: its own blanks count toward the centred length, and
// bytes from 0x80 up are copied as they are. "AB  " is 4 long, so 8 blanks go before it and its
// two trailing blanks join the 8 after it.
TEST(TimeSetPacket, TextTakenAsStored) {
    struct Case {
        std::string text;
        std::string field;
    };
    const Case kCases[] = {
        {"", std::string(20, ' ')},
        {"AB  ", std::string(8, ' ') + "AB" + std::string(10, ' ')},
        {"  AB", std::string(8, ' ') + "  AB" + std::string(8, ' ')},
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRST"},
        {"CAF\xC9 \xFF\x80", std::string(6, ' ') + "CAF\xC9 \xFF\x80" + std::string(7, ' ')},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        GroupRecord group;
        group.DisplayText = c.text;
        const Packet packet = BuildTimeSet(group, 1, kNoon);
        EXPECT_EQ(Field(packet), c.field);
        EXPECT_EQ(std::accumulate(packet.begin(), packet.end(), 0) % 256, 0);
    }
}

// Bytes 32 to 34 hold the duration's low three bytes, least significant first, and higher bits are
// dropped. So 90000 sends 0x90 0x5F 0x01, 16777516 (2^24 + 300) sends 0x2C 0x01 0x00, and
// INT32_MAX sends three 0xFF.
TEST(TimeSetPacket, DurationLowThreeBytes) {
    struct Case {
        int32_t duration;
        std::vector<uint8_t> bytes;
    };
    const Case kCases[] = {
        {0, Bytes({0x00, 0x00, 0x00})},         {255, Bytes({0xFF, 0x00, 0x00})},
        {256, Bytes({0x00, 0x01, 0x00})},       {5400, Bytes({0x18, 0x15, 0x00})},
        {90000, Bytes({0x90, 0x5F, 0x01})},     {16777215, Bytes({0xFF, 0xFF, 0xFF})},
        {16777216, Bytes({0x00, 0x00, 0x00})},  {16777516, Bytes({0x2C, 0x01, 0x00})},
        {INT32_MAX, Bytes({0xFF, 0xFF, 0xFF})},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.duration);
        GroupRecord group;
        group.Duration = c.duration;
        const Packet packet = BuildTimeSet(group, 1, kNoon);
        EXPECT_EQ(std::vector<uint8_t>(packet.begin() + 32, packet.begin() + 35), c.bytes);
        EXPECT_EQ(std::accumulate(packet.begin(), packet.end(), 0) % 256, 0);
    }
}

// Table positions are mapped to codes: zone position 8 gives 27, and positions 28 and 32 still map
// to their own codes. A negative position, zone 29, daylight 33 or either int16 extreme sends the
// code of position 0, which is 16 for zones and 0 for daylight.
TEST(TimeSetPacket, ZoneAndDaylightCodes) {
    struct Case {
        int16_t zone;
        int16_t daylight;
        uint8_t zoneCode;
        uint8_t daylightCode;
    };
    const Case kCases[] = {
        {0, 30, 16, 30},  {13, 5, 0, 0},   {14, 9, 0, 0},         {8, 10, 27, 10},
        {28, 32, 14, 32}, {1, 0, 20, 0},  // positions outside the tables send the codes of position 0
        {-1, -1, 16, 0},  {29, 33, 16, 0}, {32767, 32767, 16, 0}, {-32768, 29, 16, 29},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.zone) + "/" + std::to_string(c.daylight));
        GroupRecord group;
        group.ZoneIndex = c.zone;
        group.DaylightIndex = c.daylight;
        const Packet packet = BuildTimeSet(group, 1, kNoon);
        EXPECT_EQ(packet[10], c.zoneCode);
        EXPECT_EQ(packet[11], c.daylightCode);
        EXPECT_EQ(std::accumulate(packet.begin(), packet.end(), 0) % 256, 0);
    }
}

// The year byte is the year less 1984, clamped to 0 to 255, so years up to 1984 give 0 and years
// from 2239 give 255.
TEST(TimeSetPacket, YearByteClampedToItsRange) {
    struct Case {
        int year;
        uint8_t byte;
    };
    const Case kCases[] = {{1900, 0},   {1983, 0},   {1984, 0},  {2024, 40},
                           {2239, 255}, {2240, 255}, {9999, 255}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(YearByte(c.year), c.byte);
        const Packet packet = BuildTimeSet(GroupRecord{}, 1, DateTime{c.year, 6, 1, 0, 0, 0, 1});
        EXPECT_EQ(packet[6], c.byte);
        EXPECT_EQ(std::accumulate(packet.begin(), packet.end(), 0) % 256, 0);
    }
}

// With group and time fixed, changing the clock from 3 to 4 alters byte 9, and byte 49 alone
// compensates to keep the sum.
TEST(TimeSetPacket, TwoClocksInTheSameSecondDifferInClockAndChecksum) {
    GroupRecord group;
    group.ZoneIndex = 15;
    group.DaylightIndex = 20;
    group.DisplayText = "PLATFORM 4";
    group.Duration = 600;
    const Packet first = BuildTimeSet(group, 3, kNoon);
    const Packet second = BuildTimeSet(group, 4, kNoon);
    std::vector<int> differing;
    for (int i = 0; i < kPacketSize; ++i) {
        if (first[static_cast<size_t>(i)] != second[static_cast<size_t>(i)]) differing.push_back(i);
    }
    EXPECT_EQ(differing, std::vector<int>({9, 49}));
    EXPECT_EQ(first[9], 3);
    EXPECT_EQ(second[9], 4);
}

// Any group, clock and date: fixed bytes stay fixed and the sum is a multiple of 256.
TEST(TimeSetPacket, RandomGroupsKeepFixedBytesAndChecksum) {
    std::mt19937 random(1984);
    // The span is computed in 64 bits because the range 0 to INT32_MAX has INT32_MAX + 1 values,
    // which would overflow int.
    auto between = [&](int low, int high) {
        const auto span = static_cast<uint64_t>(int64_t{high} - low + 1);
        return static_cast<int>(low + static_cast<int64_t>(random() % span));
    };
    Packet buffer = EmptyPacket();  // reused, as the sender does
    for (int round = 0; round < 5000; ++round) {
        GroupRecord group;
        group.ZoneIndex = static_cast<int16_t>(between(-40, 40));
        group.DaylightIndex = static_cast<int16_t>(between(-40, 40));
        group.Command = static_cast<int16_t>(between(0, 255));
        group.Duration = between(0, INT32_MAX);
        group.DisplayText.resize(static_cast<size_t>(between(0, 30)));
        for (char& c : group.DisplayText) c = static_cast<char>(between(0, 255));
        const auto clock = static_cast<int16_t>(between(0, 99));
        // Dates range wider than the year byte and include impossible days such as 31 February.
        // The checks below expect day and month to be copied as given, with only the year clamped.
        const DateTime utc{between(1970, 2300),
                           between(1, 12),
                           between(1, 31),
                           between(0, 23),
                           between(0, 59),
                           between(0, 59),
                           1};
        // Because the buffer is refilled every round, any byte left over from the previous round,
        // such as the tail of a longer text, would show as a mismatch with a fresh BuildTimeSet.
        FillTimeSet(buffer, group, clock, utc);

        ASSERT_EQ(buffer[0], 41);
        ASSERT_EQ(buffer[7], 0);
        for (int i = 35; i <= 48; ++i) ASSERT_EQ(buffer[static_cast<size_t>(i)], 0) << i;
        ASSERT_EQ(std::accumulate(buffer.begin(), buffer.end(), 0) % 256, 0);
        ASSERT_EQ(buffer[1], utc.Second);
        ASSERT_EQ(buffer[2], utc.Minute);
        ASSERT_EQ(buffer[3], utc.Hour);
        ASSERT_EQ(buffer[4], utc.Day);
        ASSERT_EQ(buffer[5], utc.Month);
        ASSERT_EQ(buffer[6], YearByte(utc.Year));
        ASSERT_EQ(buffer[8], group.Command);
        ASSERT_EQ(buffer[9], clock);
        ASSERT_EQ(buffer[10], ZoneCode(group.ZoneIndex));
        ASSERT_EQ(buffer[11], DaylightCode(group.DaylightIndex));
        ASSERT_EQ(buffer, BuildTimeSet(group, clock, utc));
    }
}

}  // namespace
