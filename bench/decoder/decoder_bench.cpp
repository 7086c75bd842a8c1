// Packets decoded per second on one core: one packet at a time (a datagram),
// and a serial byte stream with noise between the packets.
//   decoder_bench [--benchmark_min_time=2]
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "link/packet_decoder.h"

namespace {

// The fixed seed 42 makes every run build the same 1024 packets, with zone indices 0–28, daylight
// indices 0–32, texts of 0–20 characters and durations below 100000.
std::vector<Packet> SamplePackets() {
    std::mt19937 random(42);
    std::vector<Packet> packets;
    for (int i = 0; i < 1024; ++i) {
        GroupRecord group;
        group.ZoneIndex = static_cast<int16_t>(random() % 29);
        group.DaylightIndex = static_cast<int16_t>(random() % 33);
        group.DisplayText = std::string(random() % 21, 'A');
        group.Duration = static_cast<int32_t>(random() % 100000);
        packets.push_back(BuildTimeSet(group, static_cast<int16_t>(random() % 100),
                                       DateTime{2026, 12, 13, 4, static_cast<int>(random() % 60), 7, 7}));
    }
    return packets;
}

void DecodeOnePacket(benchmark::State& state) {
    const std::vector<Packet> packets = SamplePackets();
    size_t i = 0;
    uint32_t faults = 0;
    for (auto _ : state) {
        // Masking with 1023 cycles through the 1024 packets without a division, which relies on
        // SamplePackets returning exactly 1024.
        const DecodedPacket decoded = DecodeTimeSet(packets[i++ & 1023]);
        // Faults are OR-ed over every iteration, so one bad decode anywhere fails the run.
        faults |= decoded.Faults;
        benchmark::DoNotOptimize(decoded);
    }
    if (faults != 0) state.SkipWithError("a built packet did not decode as valid");
    state.SetItemsProcessed(state.iterations());
    state.counters["packets/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(DecodeOnePacket);

void FrameAndDecodeSerialStream(benchmark::State& state) {
    // Packets with three noise bytes after every tenth one, fed in 64-byte reads.
    std::vector<uint8_t> stream;
    const std::vector<Packet> packets = SamplePackets();
    for (size_t i = 0; i < packets.size(); ++i) {
        stream.insert(stream.end(), packets[i].begin(), packets[i].end());
        // Noise follows packets 9, 19, 29 and so on, which makes 102 runs of three bytes for 1024
        // packets.
        if (i % 10 == 9) stream.insert(stream.end(), {0xFF, 0x29, 0x13});
    }
    int64_t decoded = 0;
    std::vector<PacketFramer::Item> items;
    for (auto _ : state) {
        // A fresh framer for each iteration, so no partial packet carries over from the previous
        // pass.
        PacketFramer framer;
        // The last read is shorter when the stream length is not a multiple of 64.
        for (size_t at = 0; at < stream.size(); at += 64) {
            items.clear();
            framer.Feed(
                std::span<const uint8_t>(stream).subspan(at, std::min<size_t>(64, stream.size() - at)),
                items);
            for (const PacketFramer::Item& item : items) {
                if (item.kind == PacketFramer::Kind::Packet)
                    decoded += DecodeTimeSet(item.bytes).Valid() ? 1 : 0;
            }
        }
    }
    // Each pass must yield one valid decode per packet, so the total is iterations × 1024, and a
    // packet swallowed around the noise fails the run.
    if (decoded != static_cast<int64_t>(state.iterations() * packets.size()))
        state.SkipWithError("packets lost");
    state.counters["packets/s"] =
        benchmark::Counter(static_cast<double>(decoded), benchmark::Counter::kIsRate);
}
BENCHMARK(FrameAndDecodeSerialStream);

}  // namespace

BENCHMARK_MAIN();
