#pragma once

#include <memory>
#include <vector>

#include "fakes.h"
#include "link/send_cycle.h"

// A sender on fakes, with helpers to fill groups and to read which clocks
// the packets went to.
struct SenderRig {
    SenderRig() {
        // As start-up leaves them: every group empty with its first clock found.
        tables.PendingGroup = -1;
        for (int16_t g = 0; g < kGroupCount; ++g) {
            FindFirstClock(tables.Groups, g);
            tables.SendGroups[g] = tables.Groups[g];
        }
        sender = std::make_unique<Sender>(tables, clocks, panels, serial, udp, timer);
        pump.onProcess = [this] {
            if (sender) sender->Tick();
        };
    }

    // Puts the clocks into both tables, as start-up leaves them.
    void SetGroup(int16_t g, const std::vector<int>& clockNumbers) {
        GroupRecord& group = tables.Groups[g];
        group.Clocks.fill(0);
        for (int n : clockNumbers) group.Clocks[n] = -1;
        FindFirstClock(tables.Groups, g);
        tables.SendGroups[g] = group;
    }

    // Runs the ticks and returns the clock numbers of the packets they sent.
    std::vector<int> Ticks(int count) {
        const size_t before = Sent().size();
        for (int i = 0; i < count; ++i) sender->Tick();
        return ClocksSince(before);
    }

    [[nodiscard]] const std::vector<std::vector<uint8_t>>& Sent() const {
        return sender && sender->LinkMode == kLinkSerial ? serial.writes : udp.datagrams;
    }
    [[nodiscard]] std::vector<int> ClocksSince(size_t first) const {
        std::vector<int> numbers;
        for (size_t i = first; i < Sent().size(); ++i) numbers.push_back(Sent()[i][9]);
        return numbers;
    }

    void HandOff(int16_t g) { SendGroupNow(tables, g, pump, pointer); }

    ClockTables tables;
    FakeClocks clocks;
    RecordingPanels panels;
    RecordingSerial serial;
    RecordingUdp udp;
    FakeTimer timer;
    ScriptedMessageBoxes boxes;
    CallbackPump pump;
    CountingPointer pointer;
    std::unique_ptr<Sender> sender;
};
