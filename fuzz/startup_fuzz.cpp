// The whole start-up from a settings map, then ticks of the sender: any
// stored texts start the program, and every packet it sends is well formed
// and addressed to a configured clock, each clock once per cycle.
//
// Input: lines "key=value". The key ARG gives the link argument (UDP5000
// when absent); UTC gives the sender's UTC clock as six numbers.
#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/modMain.h"
#include "core/settings.h"
#include "fakes.h"
#include "fuzz_check.h"
#include "link/send_cycle.h"
#include "platform/memory_settings_store.h"

namespace {

// Runs start-up with no real windows: every step is a no-op except the clock advance, the warning
// answer and the sender load.
class FuzzWindows : public StartupWindows {
public:
    FuzzWindows(FakeClocks& clocks, std::function<void()> loadSender)
        : m_clocks(clocks), m_loadSender(std::move(loadSender)) {}
    void ShowSplash() override {}
    void LoadMainHidden() override {}
    // Each event pump moves the fake monotonic clock 100 ms forward; nothing else in this harness
    // advances it.
    void ProcessEvents() override { m_clocks.monotonicMs += 100; }
    // Always answers Proceed, so start-up takes the path that goes on past a warning.
    WarningOutcome ShowWarning() override { return WarningOutcome::Proceed; }
    void CloseSplash() override {}
    void ShowMain() override {}
    // The sender is built only here, so a non-null sender after Main shows that Main reached this
    // step.
    void LoadSender() override { m_loadSender(); }

private:
    FakeClocks& m_clocks;
    std::function<void()> m_loadSender;
};

void CheckPacket(const std::vector<uint8_t>& packet, const ClockTables& tables) {
    Require(packet.size() == 50, "50 bytes");
    Require(std::accumulate(packet.begin(), packet.end(), 0) % 256 == 0,
            "sum of all bytes a multiple of 256");
    Require(packet[0] == 41 && packet[7] == 0, "bytes 0 and 7");
    for (size_t i = 35; i <= 48; ++i) Require(packet[i] == 0, "bytes 35..48 are 0");
    // Checked before the next loop indexes Clocks with this byte; Require aborts on failure, so
    // that index is always in range.
    Require(packet[9] < kClockCount, "clock number below 100");
    int holders = 0;
    for (const GroupRecord& group : tables.SendGroups) holders += group.Clocks[packet[9]] == -1 ? 1 : 0;
    Require(holders == 1, "the clock belongs to exactly one group");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemorySettingsStore store;
    std::string argument = "UDP5000";
    FakeClocks clocks;
    std::istringstream lines(TextOf(data, size));
    // Lines without '=' are skipped; the split is at the first '=', so a value may itself contain
    // '='; a repeated key keeps its last value.
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "ARG") {
            argument = value;
        } else if (key == "UTC") {
            std::istringstream fields(value);
            int parts[6] = {};
            // The parts start at zero, so a short or unreadable UTC value leaves its missing
            // fields at 0.
            for (int& part : parts) fields >> part;
            clocks.utc = {parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], 1};
        } else {
            store.values[key] = value;
        }
    }

    ClockTables tables;
    RecordingPanels panels;
    RecordingSerial serial;
    RecordingUdp udp;
    FakeTimer timer;
    ScriptedMessageBoxes boxes;
    std::unique_ptr<Sender> sender;
    // Captures the locals by reference; all of them outlive every call Main makes and every later
    // use of the sender.
    FuzzWindows windows(clocks, [&] {
        sender = std::make_unique<Sender>(tables, clocks, panels, serial, udp, timer);
        sender->SetUp(argument, boxes);
    });
    Require(modMain::Main(windows, tables, store, clocks), "start-up goes on");
    Require(sender != nullptr && timer.started && timer.interval == kTickMs, "sender loaded, timer started");

    std::set<int> configured;
    for (const GroupRecord& group : tables.SendGroups) {
        for (int n = 0; n < kClockCount; ++n) {
            // insert reports false for a clock already seen, which means a clock shared by two
            // groups.
            if (group.Clocks[n] == -1) Require(configured.insert(n).second, "no clock in two groups");
        }
    }
    // More than two full cycles even when every clock is configured, since one cycle sends each
    // configured clock once.
    constexpr int kTicks = 2 * kClockCount + 5;
    for (int i = 0; i < kTicks; ++i) sender->Tick();

    std::vector<std::vector<uint8_t>> packets = udp.datagrams;
    packets.insert(packets.end(), serial.writes.begin(), serial.writes.end());
    if (sender->LinkMode == kLinkDisabled || configured.empty()) {
        Require(packets.empty(), "nothing sent without a link or clocks");
        return 0;
    }
    Require(packets.size() == kTicks, "one packet per tick");
    std::multiset<int> firstCycle;
    for (size_t i = 0; i < packets.size(); ++i) {
        CheckPacket(packets[i], tables);
        // The first configured.size() packets form one cycle; with clocks 3 and 8 configured,
        // packets 0 and 1 must carry 3 and 8 in either order, and the multiset makes a repeated 3
        // fail.
        if (i < configured.size()) firstCycle.insert(packets[i][9]);
    }
    Require(firstCycle == std::multiset<int>(configured.begin(), configured.end()),
            "each clock once per cycle");
    return 0;
}
