#pragma once

#include <QByteArray>
#include <optional>

// One time-set packet as a clock reads it.
struct ReceivedPacket {
    int clock;
    int command;
    int zone;
    int daylight;
    QByteArray text;
    int duration;

    // The packet in 50 bytes, or nothing when they are not 50.
    static std::optional<ReceivedPacket> From(const QByteArray& data) {
        if (data.size() != 50) return std::nullopt;
        auto byte = [&data](int i) { return static_cast<unsigned char>(data[i]); };
        return ReceivedPacket{byte(9),  byte(8),          byte(10),
                              byte(11), data.mid(12, 20), byte(32) | byte(33) << 8 | byte(34) << 16};
    }
};
