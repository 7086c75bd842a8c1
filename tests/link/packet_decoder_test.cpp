/*
 * Checks the receiving side of the 50-byte time-set packet. DecodeTimeSet splits bytes into
 * TimeSetFields plus a bitmask of faults, RebuildTimeSet turns those fields back into bytes, and
 * PacketFramer cuts an arriving stream into whole packets, noise and cut packets. Two packets
 * written out byte by byte anchor the layout, random packets from BuildTimeSet check that decoding
 * and rebuilding give back the original, and single-byte edits check that each fault bit has its
 * own cause. The framer tests feed streams in pieces and require every byte to come out once, in
 * order.
 */
#include "link/packet_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/zone_tables.h"

namespace {

// Copies a fixed-size packet into a vector, so results compare and print as byte lists and can be
// passed to the decoder as a variable-length input.
std::vector<uint8_t> Bytes(const Packet& packet) {
    return {packet.begin(), packet.end()};
}

// The first worked example: clock 7, LOBBY, 01:30:00, 09:26:53 UTC on 15 March 2024.
Packet LobbyExample() {
    // Bytes 0 to 11 hold packet code 41, then second 53, minute 26, hour 9, day 15, month 3, year
    // byte 40 (the year less 1984), a zero, command 0, clock 7, zone code 27 and daylight code 30.
    std::vector<uint8_t> bytes = {0x29, 0x35, 0x1A, 0x09, 0x0F, 0x03, 0x28, 0x00, 0x00, 0x07, 0x1B, 0x1E};
    for (int i = 0; i < 7; ++i) bytes.push_back(0x20);
    for (const char c : std::string("LOBBY")) bytes.push_back(static_cast<uint8_t>(c));
    // LOBBY is centred in the 20-character field at bytes 12 to 31, with 7 blanks before and 8
    // after.
    for (int i = 0; i < 8; ++i) bytes.push_back(0x20);
    // The duration 5400 is 0x1518, stored as three bytes with the least significant first.
    for (const int b : {0x18, 0x15, 0x00}) bytes.push_back(static_cast<uint8_t>(b));
    for (int i = 35; i <= 48; ++i) bytes.push_back(0);
    // The other 49 bytes sum to 1152, and adding 128 gives 1280, a multiple of 256.
    bytes.push_back(0x80);
    Packet packet{};
    std::copy(bytes.begin(), bytes.end(), packet.begin());
    return packet;
}

// The second: clock 12, command 220, zone code 16, no text, 23:59:59 UTC on 31 December 2031.
Packet FactoryResetExample() {
    // Year byte 47 is the year less 1984, and 0xDC is command 220.
    std::vector<uint8_t> bytes = {0x29, 0x3B, 0x3B, 0x17, 0x1F, 0x0C, 0x2F, 0x00, 0xDC, 0x0C, 0x10, 0x00};
    for (int i = 12; i <= 31; ++i) bytes.push_back(0x20);
    for (int i = 32; i <= 48; ++i) bytes.push_back(0);
    // The first 12 bytes sum to 520 and the 20 blanks to 640, so 1160 plus 120 reaches 1280.
    bytes.push_back(0x78);
    Packet packet{};
    std::copy(bytes.begin(), bytes.end(), packet.begin());
    return packet;
}

// Each packet must decode without faults to its listed fields, the last of which is the final
// checksum byte. Rebuilding those fields must give back identical bytes. The decoded time has
// milliseconds 0, because the packet carries none.
TEST(PacketDecoder, WorkedExamplesDecodeToTheirFields) {
    struct Case {
        const char* name;
        Packet packet;
        TimeSetFields fields;
    };
    const Case cases[] = {
        {"LOBBY",
         LobbyExample(),
         {DateTime{2024, 3, 15, 9, 26, 53, 0}, 0, 7, 27, 30, "       LOBBY        ", 5400, 0x80}},
        {"factory reset",
         FactoryResetExample(),
         {DateTime{2031, 12, 31, 23, 59, 59, 0}, 220, 12, 16, 0, std::string(20, ' '), 0, 0x78}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedPacket decoded = DecodeTimeSet(c.packet);
        EXPECT_EQ(decoded.Faults, kFaultNone) << testing::PrintToString(FaultNames(decoded.Faults));
        EXPECT_EQ(decoded.Fields, c.fields);
        EXPECT_EQ(Bytes(RebuildTimeSet(decoded.Fields)), Bytes(c.packet));
    }
}

TEST(PacketDecoder, BuildOfDecodeGivesBackEveryRandomValidPacket) {
    // A fixed seed makes any failing round repeat. Years stay within 1984 to 2239, the span the
    // year byte holds, and days stop at 28 in February and at 30 elsewhere, so every date is real
    // and decodes back unchanged.
    std::mt19937 random(2024);
    const auto pick = [&random](int low, int high) {
        return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1));
    };
    for (int round = 0; round < 20000; ++round) {
        GroupRecord group;
        group.ZoneIndex = static_cast<int16_t>(pick(0, kZoneCount - 1));
        group.DaylightIndex = static_cast<int16_t>(pick(0, kDaylightCount - 1));
        group.Command = static_cast<int16_t>(pick(0, 255));
        const int length = pick(0, 25);
        // Texts run up to 25 characters with codes 32 to 255, longer than the 20-character field,
        // so cut texts are included.
        for (int i = 0; i < length; ++i) group.DisplayText += static_cast<char>(pick(32, 255));
        group.Duration = static_cast<int32_t>(random() & 0x7FFFFFFF);
        const int16_t clock = static_cast<int16_t>(pick(0, 99));
        const int year = pick(1984, 2239);
        const int month = pick(1, 12);
        const int day = pick(1, month == 2 ? 28 : 30);
        const DateTime utc{year, month, day, pick(0, 23), pick(0, 59), pick(0, 59), 0};
        const Packet packet = BuildTimeSet(group, clock, utc);
        SCOPED_TRACE(testing::PrintToString(Bytes(packet)));

        const DecodedPacket decoded = DecodeTimeSet(packet);
        ASSERT_TRUE(decoded.Valid()) << testing::PrintToString(FaultNames(decoded.Faults));
        ASSERT_EQ(Bytes(RebuildTimeSet(decoded.Fields)), Bytes(packet));
        EXPECT_EQ(decoded.Fields.Clock, clock);
        EXPECT_EQ(decoded.Fields.Command, group.Command);
        EXPECT_EQ(decoded.Fields.ZoneCode, ZoneCode(group.ZoneIndex));
        EXPECT_EQ(decoded.Fields.DaylightCode, DaylightCode(group.DaylightIndex));
        // The decoded text is the whole padded field, not the stored DisplayText.
        EXPECT_EQ(decoded.Fields.Text, std::string(packet.begin() + 12, packet.begin() + 32));
        // Only the low three bytes travel. Since the duration here is never negative, its
        // remainder modulo 2^24 equals those bytes.
        EXPECT_EQ(decoded.Fields.Duration, group.Duration % (1 << 24));
        EXPECT_EQ(decoded.Fields.Utc, utc);
    }
}

TEST(PacketDecoder, EachFaultIsReportedAsWhatItIs) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t faults;
    };
    const std::vector<uint8_t> good = Bytes(LobbyExample());
    // Sets one byte. With keepSum, byte 49 moves by the opposite amount, so the total stays a
    // multiple of 256 and only the intended fault can show. For example, raising byte 0 from 0x29
    // to 0x2A lowers byte 49 from 0x80 to 0x7F.
    const auto changed = [&good](size_t index, uint8_t value, bool keepSum) {
        std::vector<uint8_t> bytes = good;
        const int difference = value - bytes[index];
        bytes[index] = value;
        if (keepSum) bytes[49] = static_cast<uint8_t>(bytes[49] - difference);
        return bytes;
    };
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    // A packet one byte short, or an empty one, is reported only as short: no checksum or field
    // faults are added once the length is wrong.
    const Case cases[] = {
        {"valid", good, kFaultNone},
        {"short by one", {good.begin(), good.end() - 1}, kFaultShort},
        {"long by one", longer, kFaultLong},
        {"empty", {}, kFaultShort},
        {"checksum off by one", changed(49, 0x81, false), kFaultChecksum},
        {"packet code", changed(0, 0x2A, true), kFaultPacketCode},
        {"byte 7 written", changed(7, 1, true), kFaultFiller},
        {"byte 40 written", changed(40, 9, true), kFaultFiller},
        {"second 60", changed(1, 60, true), kFaultDateTime},
        {"15 February", changed(5, 2, true), kFaultNone},
        {"month 13", changed(5, 13, true), kFaultDateTime},
        {"day 0", changed(4, 0, true), kFaultDateTime},
        {"hour 24", changed(3, 24, true), kFaultDateTime},
        {"clock 100", changed(9, 100, true), kFaultClock},
        {"zone code 15", changed(10, 15, true), kFaultZoneCode},
        {"daylight code 33", changed(11, 33, true), kFaultDaylightCode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeTimeSet(c.bytes).Faults, c.faults)
            << testing::PrintToString(FaultNames(DecodeTimeSet(c.bytes).Faults));
    }

    // 15 February passed above. Day 30 must fail, while day 29 passes because the year is a leap
    // year. Each change of day moves byte 49 the other way to keep the sum.
    std::vector<uint8_t> february = changed(5, 2, true);
    february[4] = 30;
    february[49] = static_cast<uint8_t>(february[49] - (30 - 15));
    EXPECT_EQ(DecodeTimeSet(february).Faults, kFaultDateTime);
    february[4] = 29;  // 2024 is a leap year
    february[49] = static_cast<uint8_t>(february[49] + 1);
    EXPECT_EQ(DecodeTimeSet(february).Faults, kFaultNone);
}

// Names come out in bit order, not in the order the flags are combined.
TEST(PacketDecoder, FaultNamesInBitOrder) {
    EXPECT_EQ(FaultNames(kFaultChecksum | kFaultShort | kFaultDaylightCode),
              (std::vector<std::string>{"short frame", "checksum", "daylight-saving code"}));
    EXPECT_TRUE(FaultNames(kFaultNone).empty());
}

// Milliseconds are passed as a separate argument and added to the seconds count times 1000. The
// third case lands just after the leap day of a century year.
TEST(PacketDecoder, EpochMilliseconds) {
    EXPECT_EQ(EpochMs(DateTime{1970, 1, 1, 0, 0, 0, 0}), 0);
    EXPECT_EQ(EpochMs(DateTime{2024, 3, 15, 9, 26, 53, 0}, 123), 1710494813123);
    EXPECT_EQ(EpochMs(DateTime{2000, 3, 1, 0, 0, 0, 0}), 951868800000);
}

using Kind = PacketFramer::Kind;

// Reduces a framed item to its kind and length for comparison.
struct FramedItem {
    Kind kind;
    size_t size;
    bool operator==(const FramedItem&) const = default;
};

// Runs a fresh framer over the pieces in order, optionally flushing at the end so that a held-back
// tail is released.
std::vector<FramedItem> Frame(const std::vector<std::vector<uint8_t>>& pieces, bool flush) {
    PacketFramer framer;
    std::vector<PacketFramer::Item> items;
    for (const auto& piece : pieces) framer.Feed(piece, items);
    if (flush) framer.Flush(items);
    std::vector<FramedItem> result;
    for (const auto& item : items) result.push_back({item.kind, item.bytes.size()});
    return result;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> joined;
    for (const auto& part : parts) joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

TEST(PacketFramer, FindsPacketsAgainAfterNoiseAndCutPackets) {
    const std::vector<uint8_t> lobby = Bytes(LobbyExample());
    const std::vector<uint8_t> reset = Bytes(FactoryResetExample());
    // This noise contains the packet code 0x29 twice. Neither occurrence is followed by a 50-byte
    // packet, so all five bytes come out as one noise item.
    const std::vector<uint8_t> noise = {0xFF, 0x00, 0x29, 0x13, 0x29};
    const std::vector<uint8_t> head(lobby.begin(), lobby.begin() + 20);
    std::vector<uint8_t> misSummed = lobby;
    misSummed[49] ^= 1;
    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> pieces;
        bool flush;
        std::vector<FramedItem> expected;
    };
    const std::vector<uint8_t> twoPackets = Join({lobby, reset});
    // A packet code inside the span of a cut packet ends it, so the first 20 bytes come out as
    // Partial. A mis-summed packet still frames, so framing ignores the checksum. A cut packet at
    // the end is held back until Flush, and after noise the flushed bytes join the noise item,
    // giving 5 plus 20.
    const Case cases[] = {
        {"two packets in one piece", {twoPackets}, false, {{Kind::Packet, 50}, {Kind::Packet, 50}}},
        {"one byte at a time",
         [&] {
             std::vector<std::vector<uint8_t>> bytes;
             for (const uint8_t b : twoPackets) bytes.push_back({b});
             return bytes;
         }(),
         false,
         {{Kind::Packet, 50}, {Kind::Packet, 50}}},
        {"noise between packets",
         {Join({lobby, noise, reset})},
         false,
         {{Kind::Packet, 50}, {Kind::Noise, 5}, {Kind::Packet, 50}}},
        {"noise first", {Join({noise, lobby})}, false, {{Kind::Noise, 5}, {Kind::Packet, 50}}},
        {"a packet cut after 20 bytes",
         {Join({head, reset})},
         false,
         {{Kind::Partial, 20}, {Kind::Packet, 50}}},
        {"a cut packet at the end, then the line is quiet",
         {Join({lobby, head})},
         true,
         {{Kind::Packet, 50}, {Kind::Partial, 20}}},
        {"a cut packet is kept until more arrives", {Join({lobby, head})}, false, {{Kind::Packet, 50}}},
        {"a mis-summed packet is still a packet",
         {Join({misSummed, reset})},
         false,
         {{Kind::Packet, 50}, {Kind::Packet, 50}}},
        {"noise alone, flushed", {noise}, true, {{Kind::Noise, 5}}},
        {"noise, then a cut packet, flushed", {Join({noise, head})}, true, {{Kind::Noise, 25}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Frame(c.pieces, c.flush), c.expected);
    }
}

TEST(PacketFramer, PacketsComeOutWhole) {
    const std::vector<uint8_t> lobby = Bytes(LobbyExample());
    PacketFramer framer;
    std::vector<PacketFramer::Item> items;
    // The two stray bytes ahead of the packet come out as their own noise item, and nothing stays
    // pending once the packet is complete.
    framer.Feed(Join({{0x01, 0x02}, lobby}), items);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].bytes, (std::vector<uint8_t>{0x01, 0x02}));
    EXPECT_EQ(items[1].bytes, lobby);
    EXPECT_EQ(framer.Pending(), 0u);
}

// 5000 bytes containing no packet code are released as noise items of at most 1024 bytes each,
// adding up to the whole input.
TEST(PacketFramer, EndlessNoiseIsReportedInPieces) {
    PacketFramer framer;
    std::vector<PacketFramer::Item> items;
    const std::vector<uint8_t> noise(5000, 0x55);
    framer.Feed(noise, items);
    framer.Flush(items);
    size_t total = 0;
    for (const auto& item : items) {
        EXPECT_EQ(item.kind, Kind::Noise);
        EXPECT_LE(item.bytes.size(), 1024u);
        total += item.bytes.size();
    }
    EXPECT_EQ(total, noise.size());
}

}  // namespace

namespace {

// Whatever arrives, every byte comes out once, as a packet, noise or a cut packet.
TEST(PacketFramer, EveryByteIsReportedOnceWhateverArrives) {
    // Streams mix whole packets, cut packets of 0 to 49 bytes, lone packet codes and random bytes.
    // They are fed in pieces of 1 to 70 bytes, so packet boundaries fall anywhere inside a piece.
    std::mt19937 random(7);
    const Packet lobby = BuildTimeSet(GroupRecord{}, 7, DateTime{2024, 3, 15, 9, 26, 53, 5});
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> stream;
        const int pieces = static_cast<int>(random() % 12);
        for (int i = 0; i < pieces; ++i) {
            switch (random() % 4) {
                case 0:
                    stream.insert(stream.end(), lobby.begin(), lobby.end());
                    break;
                case 1:
                    stream.insert(stream.end(), lobby.begin(), lobby.begin() + random() % 50);
                    break;
                case 2:
                    stream.push_back(kPacketCode);
                    break;
                default:
                    for (int n = static_cast<int>(random() % 80); n > 0; --n)
                        stream.push_back(static_cast<uint8_t>(random()));
            }
        }
        PacketFramer framer;
        std::vector<PacketFramer::Item> items;
        for (size_t at = 0; at < stream.size();) {
            const size_t size = std::min<size_t>(1 + random() % 70, stream.size() - at);
            framer.Feed(std::span<const uint8_t>(stream).subspan(at, size), items);
            at += size;
        }
        framer.Flush(items);
        std::vector<uint8_t> out;
        // No item may be empty, and any Packet item must be exactly 50 bytes. Every item, noise
        // included, is passed to the decoder, which must cope with any length; its result is not
        // checked.
        for (const PacketFramer::Item& item : items) {
            ASSERT_FALSE(item.bytes.empty());
            if (item.kind == PacketFramer::Kind::Packet) {
                ASSERT_EQ(item.bytes.size(), 50u);
            }
            (void)DecodeTimeSet(item.bytes);
            out.insert(out.end(), item.bytes.begin(), item.bytes.end());
        }
        // Joining the items must rebuild the stream exactly, with nothing lost, duplicated or
        // reordered.
        ASSERT_EQ(out, stream) << "round " << round;
    }
}

}  // namespace
