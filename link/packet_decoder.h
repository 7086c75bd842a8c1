#pragma once

#include "core/layers.h"
static_assert(VK_LAYER >= VK_LAYER_LINK, "link/ sits above the code that includes it");

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "link/packet.h"

// What a time-set packet says, field by field, as it arrived.
struct TimeSetFields {
    DateTime Utc;  // DayOfWeek left 0: the packet does not carry it
    uint8_t Command = 0;
    uint8_t Clock = 0;
    uint8_t ZoneCode = 0;
    uint8_t DaylightCode = 0;
    std::string Text;      // the 20-byte field, Latin-1, blanks included
    int32_t Duration = 0;  // 0..16777215: the three bytes sent
    uint8_t Checksum = 0;
    bool operator==(const TimeSetFields&) const = default;
};

// Everything that can be wrong with a received frame, one bit each.
enum PacketFault : uint32_t {
    kFaultNone = 0,
    kFaultShort = 1u << 0,         // fewer than 50 bytes
    kFaultLong = 1u << 1,          // more than 50 bytes
    kFaultPacketCode = 1u << 2,    // byte 0 is not 41
    kFaultFiller = 1u << 3,        // byte 7 or bytes 35..48 not 0
    kFaultChecksum = 1u << 4,      // the 50 bytes do not sum to a multiple of 256
    kFaultDateTime = 1u << 5,      // not a valid UTC date and time
    kFaultClock = 1u << 6,         // clock number above 99
    kFaultZoneCode = 1u << 7,      // no zone entry has the code
    kFaultDaylightCode = 1u << 8,  // no daylight-saving entry has the code
};

// The fault bits in words, in bit order ("checksum", "date and time" ...).
[[nodiscard]] std::vector<std::string> FaultNames(uint32_t faults);

struct DecodedPacket {
    TimeSetFields Fields;  // as far as the bytes reach; a short frame leaves the rest 0
    uint32_t Faults = kFaultNone;
    size_t Size = 0;  // bytes received
    [[nodiscard]] bool Valid() const { return Faults == kFaultNone; }
};

// Reads the fields of one frame and checks it. Never fails: a frame of any
// size gives the fields it holds and the faults found.
[[nodiscard]] DecodedPacket DecodeTimeSet(std::span<const uint8_t> bytes);

// The packet the builder makes from these fields: the group that carries the
// codes, the text field and the duration, for the clock at the time. For a
// valid packet p, RebuildTimeSet(DecodeTimeSet(p).Fields) == p.
[[nodiscard]] Packet RebuildTimeSet(const TimeSetFields& fields);

// A valid calendar date in 1984..2239 and a time of day.
[[nodiscard]] bool ValidPacketDateTime(const DateTime& utc);

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
[[nodiscard]] int64_t DaysFromCivil(int year, int month, int day);
// Milliseconds since 1970-01-01 00:00:00 UTC.
[[nodiscard]] int64_t EpochMs(const DateTime& utc, int millisecond = 0);

// Finds packets in a byte stream (a serial line) and resynchronises after
// noise or a packet cut short. A frame starts at byte 41 and has 0 in byte 7
// and bytes 35..48; bytes that cannot start such a frame are noise. A frame
// that has that shape is reported as a packet even when its checksum or
// fields are wrong.
class PacketFramer {
public:
    enum class Kind { Packet, Noise, Partial };
    struct Item {
        Kind kind = Kind::Packet;
        std::vector<uint8_t> bytes;  // the frame, or the bytes that were skipped
    };

    // Takes more bytes from the line; items found so far are appended to out.
    void Feed(std::span<const uint8_t> bytes, std::vector<Item>& out);
    // The line went quiet (or ended): what is left, with any noise just
    // before it, is reported as a partial packet when it starts like one and
    // is shorter than a packet, otherwise as noise.
    void Flush(std::vector<Item>& out);
    [[nodiscard]] size_t Pending() const { return m_buffer.size() - m_start; }

private:
    void Scan(std::vector<Item>& out);
    void Skip(size_t count);
    void EmitSkipped(std::vector<Item>& out);

    std::vector<uint8_t> m_buffer;
    size_t m_start = 0;
    std::vector<uint8_t> m_skipped;  // noise collected until the next frame
    bool m_skippedPartial = false;   // the skipped run started like a frame
};
