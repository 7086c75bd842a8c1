#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "link/packet_decoder.h"

// The installer's line monitor without its ports: turns what arrived into
// report lines (readable or one JSON object each) and keeps the figures for
// the summary. Times are UTC milliseconds since 1970.
class LineMonitor {
public:
    // A packet whose time is off the computer's by more than this many seconds is a fault.
    static constexpr int64_t kDefaultToleranceS = 2;

    explicit LineMonitor(bool json, int64_t toleranceS = kDefaultToleranceS)
        : m_json(json), m_toleranceS(toleranceS) {}

    // A frame that should be one packet (a datagram, or a frame the line's
    // framer found); the line that reports it, with its newline.
    [[nodiscard]] std::string Packet(std::span<const uint8_t> bytes, int64_t receivedMs);
    // Bytes on a serial line that are not a packet; partial when they start
    // like one that was cut short.
    [[nodiscard]] std::string Noise(std::span<const uint8_t> bytes, bool partial, int64_t receivedMs);
    // The clocks seen with their last values, and the counts.
    [[nodiscard]] std::string Summary() const;

    [[nodiscard]] int64_t Packets() const { return m_packets; }
    [[nodiscard]] int64_t BadPackets() const { return m_badPackets; }
    [[nodiscard]] int64_t NoiseRuns() const { return m_noiseRuns; }

private:
    struct ClockSeen {
        int64_t packets = 0;
        int64_t bad = 0;
        uint32_t faults = 0;  // every fault seen in its packets
        int64_t lastMs = 0;
        TimeSetFields last;
        int64_t offsetS = 0;
        int64_t largestOffsetS = 0;
    };

    bool m_json;
    int64_t m_toleranceS;
    int64_t m_packets = 0;
    int64_t m_badPackets = 0;
    int64_t m_noiseRuns = 0;
    int64_t m_noiseBytes = 0;
    int64_t m_partials = 0;
    int64_t m_unaddressed = 0;  // bad packets whose clock number is not 0..99
    std::map<int, ClockSeen> m_clocks;
};

// The packet's time minus the receiving computer's, in whole seconds.
[[nodiscard]] int64_t ClockOffsetSeconds(const DateTime& packetUtc, int64_t receivedMs);
// "2024-03-15T09:26:53.123Z"
[[nodiscard]] std::string IsoUtc(int64_t epochMs, bool withMs = true);
// A JSON string literal of UTF-8 text.
[[nodiscard]] std::string JsonString(const std::string& utf8);
