/*
 * Builds the 50-byte time-set packet the sender writes for one clock. EmptyPacket gives the base
 * with the packet code. FillTimeSet then writes the UTC date and time, the group's command, zone
 * and daylight codes, the centred text and the duration, and finally the checksum byte.
 */
#include "packet.h"

#include <algorithm>

#include "core/zone_tables.h"

Packet EmptyPacket() {
    Packet packet{};
    packet[0] = kPacketCode;
    return packet;
}

uint8_t YearByte(int year) {
    // 2024 gives 40; 1980 gives 0 and 2300 gives 255.
    return static_cast<uint8_t>(std::clamp(year - 1984, 0, 255));
}

void FillTimeSet(Packet& buffer, const GroupRecord& group, int16_t clock, const DateTime& utc) {
    buffer[6] = YearByte(utc.Year);
    buffer[5] = static_cast<uint8_t>(utc.Month);
    buffer[4] = static_cast<uint8_t>(utc.Day);
    buffer[3] = static_cast<uint8_t>(utc.Hour);
    buffer[2] = static_cast<uint8_t>(utc.Minute);
    buffer[1] = static_cast<uint8_t>(utc.Second);
    buffer[8] = static_cast<uint8_t>(group.Command);
    buffer[9] = static_cast<uint8_t>(clock);
    buffer[10] = ZoneCode(group.ZoneIndex);
    buffer[11] = DaylightCode(group.DaylightIndex);

    int16_t checksum = 0;
    // Each byte is subtracted so that byte 49, the low byte of the result, makes the whole packet
    // sum to 0 modulo 256 while bytes 7 and 35 to 48 are 0, which is what DecodeTimeSet checks.
    for (int i = 0; i <= 11; ++i) checksum = static_cast<int16_t>(checksum - buffer[i]);

    // The text is centred in 20 characters; an odd spare blank goes after it.
    constexpr size_t kField = 20;
    const std::string& text = group.DisplayText;
    std::string field(kField, ' ');
    if (text.size() >= kField) {
        // A text of 20 characters or more is cut to its first 20.
        field = text.substr(0, kField);
    } else {
        // "ABC" leaves 17 spare places: 8 blanks go before it and 9 after it.
        field.replace((kField - text.size()) / 2, text.size(), text);
    }
    for (size_t i = 0; i < kField; ++i) {
        buffer[12 + i] = static_cast<uint8_t>(field[i]);
        checksum = static_cast<int16_t>(checksum - buffer[12 + i]);
    }

    int32_t duration = group.Duration;
    for (int i = 32; i <= 34; ++i) {
        // The duration goes low byte first, so 70000 becomes 0x70, 0x11, 0x01.
        buffer[i] = static_cast<uint8_t>(duration & 255);
        checksum = static_cast<int16_t>(checksum - buffer[i]);
        duration /= 256;
    }
    buffer[49] = static_cast<uint8_t>(checksum & 255);
}

Packet BuildTimeSet(const GroupRecord& group, int16_t clock, const DateTime& utc) {
    Packet packet = EmptyPacket();
    FillTimeSet(packet, group, clock, utc);
    return packet;
}
