/*
 * Checks and splits received time-set frames, and cuts a raw byte stream into frames.
 * DecodeTimeSet reads every field from a zero-padded copy and sets one fault bit for each failed
 * check; FaultNames turns those bits into words. RebuildTimeSet passes decoded fields back through
 * BuildTimeSet to get the packet the sender would write. PacketFramer keeps a buffer with a start
 * offset: Feed appends bytes and scans, Scan emits whole frame-shaped runs as packets and gathers
 * other bytes into noise or partial items, and Flush ends the stream by emitting what is left.
 */
#include "packet_decoder.h"

#include <algorithm>

#include "core/zone_tables.h"

namespace {

constexpr size_t kTextOffset = 12;
constexpr size_t kTextSize = 20;
// FillTimeSet never writes byte 7 or bytes 35 to 48, so a frame must have 0 there.
constexpr size_t kFillerFirst = 35;
constexpr size_t kFillerLast = 48;
constexpr size_t kUnwrittenByte = 7;
constexpr size_t kChecksumOffset = 49;
constexpr int kFirstYear = 1984;
// Noise is reported in pieces of at most this many bytes on a line that never settles.
constexpr size_t kNoiseChunk = 1024;

bool LeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::vector<std::string> FaultNames(uint32_t faults) {
    static constexpr const char* kNames[] = {
        "short frame",   "long frame",   "packet code", "filler bytes not 0",   "checksum",
        "date and time", "clock number", "zone code",   "daylight-saving code",
    };
    std::vector<std::string> names;
    for (size_t bit = 0; bit < std::size(kNames); ++bit) {
        // Bit i names kNames[i], so 0b10001 gives "short frame" and "checksum".
        if (faults & (1u << bit)) names.emplace_back(kNames[bit]);
    }
    return names;
}

bool ValidPacketDateTime(const DateTime& utc) {
    // The year byte covers 1984 to 2239.
    if (utc.Year < kFirstYear || utc.Year > kFirstYear + 255) return false;
    if (utc.Month < 1 || utc.Month > 12) return false;
    // The leap rule lets 2000 and 2024 have 29 February, but not 2100.
    if (utc.Day < 1 || utc.Day > DaysInMonth(utc.Year, utc.Month)) return false;
    return utc.Hour >= 0 && utc.Hour <= 23 && utc.Minute >= 0 && utc.Minute <= 59 && utc.Second >= 0 &&
           utc.Second <= 59;
}

// Counts days from 1970-01-01, so (1970, 1, 1) gives 0 and (1970, 1, 2) gives 1; January and
// February count as the end of the year before, which puts the leap day last.
int64_t DaysFromCivil(int year, int month, int day) {
    // Howard Hinnant's days_from_civil.
    const int64_t y = year - (month <= 2 ? 1 : 0);
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yearOfEra = y - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

int64_t EpochMs(const DateTime& utc, int millisecond) {
    const int64_t days = DaysFromCivil(utc.Year, utc.Month, utc.Day);
    return ((days * 24 + utc.Hour) * 60 + utc.Minute) * 60000 + int64_t{utc.Second} * 1000 + millisecond;
}

DecodedPacket DecodeTimeSet(std::span<const uint8_t> bytes) {
    DecodedPacket decoded;
    decoded.Size = bytes.size();
    Packet packet{};
    // The copy is zero-padded, so the fields of a short frame read as 0 past its end; bytes beyond
    // 50 are ignored and flagged as long.
    const size_t used = std::min(bytes.size(), packet.size());
    std::copy_n(bytes.begin(), used, packet.begin());
    if (bytes.size() < packet.size()) decoded.Faults |= kFaultShort;
    if (bytes.size() > packet.size()) decoded.Faults |= kFaultLong;

    TimeSetFields& f = decoded.Fields;
    f.Utc = DateTime{kFirstYear + packet[6], packet[5], packet[4], packet[3], packet[2], packet[1], 0};
    f.Command = packet[8];
    f.Clock = packet[9];
    f.ZoneCode = packet[10];
    f.DaylightCode = packet[11];
    f.Text.assign(reinterpret_cast<const char*>(packet.data() + kTextOffset), kTextSize);
    f.Duration = packet[32] | (packet[33] << 8) | (packet[34] << 16);
    f.Checksum = packet[kChecksumOffset];

    // An empty input carries only the short fault.
    if (used == 0) return decoded;
    if (packet[0] != kPacketCode) decoded.Faults |= kFaultPacketCode;
    // Filler and checksum are checked only on a full 50 bytes, since missing bytes would read as
    // zeros.
    if (used == packet.size()) {
        bool filler = packet[kUnwrittenByte] == 0;
        for (size_t i = kFillerFirst; i <= kFillerLast; ++i) filler = filler && packet[i] == 0;
        if (!filler) decoded.Faults |= kFaultFiller;
        unsigned sum = 0;
        for (const uint8_t b : packet) sum += b;
        if (sum % 256 != 0) decoded.Faults |= kFaultChecksum;
    }
    // A short frame is checked as far as its bytes reach.
    if (used > 6 && !ValidPacketDateTime(f.Utc)) decoded.Faults |= kFaultDateTime;
    // With 8 bytes, for instance, the date is checked but the clock, zone and daylight codes are
    // not.
    if (used > 9 && f.Clock >= kClockCount) decoded.Faults |= kFaultClock;
    if (used > 10 && ZonePositionOfCode(f.ZoneCode) < 0) decoded.Faults |= kFaultZoneCode;
    if (used > 11 && DaylightPositionOfCode(f.DaylightCode) < 0) decoded.Faults |= kFaultDaylightCode;
    return decoded;
}

Packet RebuildTimeSet(const TimeSetFields& fields) {
    GroupRecord group;
    group.Command = fields.Command;
    group.ZoneIndex = ZonePositionOfCode(fields.ZoneCode);
    group.DaylightIndex = DaylightPositionOfCode(fields.DaylightCode);
    // The field as sent is 20 characters: the builder takes it unchanged.
    group.DisplayText = fields.Text;
    // Padding to 20 characters makes BuildTimeSet take the text as it is instead of centring it
    // again.
    group.DisplayText.resize(kTextSize, ' ');
    group.Duration = fields.Duration;
    return BuildTimeSet(group, fields.Clock, fields.Utc);
}

void PacketFramer::Feed(std::span<const uint8_t> bytes, std::vector<Item>& out) {
    // A buffer used up to its end is simply cleared; otherwise used bytes are erased only once
    // 4096 have built up, so a Feed does not move the rest every time.
    if (m_start > 0 && m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    } else if (m_start >= 4096) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_start));
        m_start = 0;
    }
    m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
    Scan(out);
}

void PacketFramer::Skip(size_t count) {
    // The first byte of a new skipped run decides whether the run may be a packet that was cut
    // short.
    if (m_skipped.empty()) m_skippedPartial = m_buffer[m_start] == kPacketCode;
    m_skipped.insert(m_skipped.end(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_start),
                     m_buffer.begin() + static_cast<std::ptrdiff_t>(m_start + count));
    m_start += count;
}

void PacketFramer::EmitSkipped(std::vector<Item>& out) {
    if (m_skipped.empty()) return;
    // A run that starts like a frame and is shorter than one is a packet cut short.
    const bool partial = m_skippedPartial && m_skipped.size() < static_cast<size_t>(kPacketSize);
    out.push_back({partial ? Kind::Partial : Kind::Noise, std::move(m_skipped)});
    m_skipped.clear();
    m_skippedPartial = false;
}

void PacketFramer::Scan(std::vector<Item>& out) {
    while (m_start < m_buffer.size()) {
        const size_t available = m_buffer.size() - m_start;
        const uint8_t* frame = m_buffer.data() + m_start;
        bool shaped = frame[0] == kPacketCode;
        // A frame is shaped when its code byte, byte 7 and filler bytes are right as far as they
        // have arrived; a short frame that matches so far is kept and waited on.
        if (shaped && available > kUnwrittenByte) shaped = frame[kUnwrittenByte] == 0;
        for (size_t i = kFillerFirst; shaped && i <= kFillerLast && i < available; ++i)
            shaped = frame[i] == 0;
        if (!shaped) {
            Skip(1);
            // On a line that never settles, noise leaves in items of at most kNoiseChunk bytes.
            if (m_skipped.size() >= kNoiseChunk) EmitSkipped(out);
            continue;
        }
        if (available < static_cast<size_t>(kPacketSize)) return;  // wait for the rest
        // Skipped bytes leave before the packet, so items keep the order of the stream; only the
        // shape is checked here, and decoding is left to DecodeTimeSet.
        EmitSkipped(out);
        out.push_back({Kind::Packet, std::vector<uint8_t>(frame, frame + kPacketSize)});
        m_start += kPacketSize;
    }
}

void PacketFramer::Flush(std::vector<Item>& out) {
    // What is left joins the run of skipped bytes before it: one item.
    if (Pending() > 0) Skip(Pending());
    EmitSkipped(out);
    m_buffer.clear();
    m_start = 0;
}
