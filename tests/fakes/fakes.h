/*
 * Each fake keeps what the code under test handed it in public fields and answers from fields a
 * test sets beforehand; none touches a real device, clock or network. FakeClocks, FakeTimer and
 * CallbackPump together let a test drive the sender step by step: the timer never fires on its
 * own, and the pump runs its callback only when the code asks for events to be processed.
 */
#pragma once

// Small hand-written fakes of the platform services for the Qt-free tests.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/clocks.h"
#include "platform/event_pump.h"
#include "platform/message_box.h"
#include "platform/pointer.h"
#include "platform/serial_port.h"
#include "platform/status_panels.h"
#include "platform/timer.h"
#include "platform/udp_socket.h"

class FakeClocks : public Clocks {
public:
    DateTime UtcNow() override { return utc; }
    DateTime LocalNow() override { return local; }
    // The step is added before the reading is returned, so with the default step of 0 time stands
    // still, and with a step of 5 the readings are 5, 10, 15.
    int64_t MonotonicMs() override { return monotonicMs += monotonicStepMs; }
    // Day 1 is Monday and day 7 Sunday; any day outside 1 to 7, and any month outside 1 to 12,
    // reads as "?".
    std::string ShortDayName(int day) override {
        static const char* names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
        return day >= 1 && day <= 7 ? names[day - 1] : "?";
    }
    std::string ShortMonthName(int month) override {
        static const char* names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        return month >= 1 && month <= 12 ? names[month - 1] : "?";
    }

    DateTime utc{2024, 3, 15, 9, 26, 53, 5};
    // Local time is one hour ahead of UTC, so a test can tell which of the two the code read.
    DateTime local{2024, 3, 15, 10, 26, 53, 5};
    int64_t monotonicMs = 0;
    int64_t monotonicStepMs = 0;  // added at every reading
};

// texts keeps only the last text of each panel; history keeps every call in order, repeats
// included.
class RecordingPanels : public StatusPanels {
public:
    void SetPanelText(int panel, const std::string& text) override {
        texts[panel] = text;
        history.emplace_back(panel, text);
    }
    std::map<int, std::string> texts;
    std::vector<std::pair<int, std::string>> history;
};

class RecordingSerial : public SerialPort {
public:
    std::optional<std::string> SetPortNumber(int16_t number) override {
        portNumber = number;
        return failPortNumber;
    }
    std::optional<std::string> SetSettings(const std::string& line) override {
        settings = line;
        return failSettings;
    }
    // The port counts as open only while no failure is set; every call is counted, failing or not.
    std::optional<std::string> Open() override {
        ++openCalls;
        opened = !failOpen.has_value();
        return failOpen;
    }
    std::optional<std::string> Write(std::span<const uint8_t> bytes) override {
        writes.emplace_back(bytes.begin(), bytes.end());
        return failWrite;
    }
    int16_t portNumber = 0;
    std::string settings;
    bool opened = false;
    int openCalls = 0;
    // Each failure that is set comes back as the error text of its call for as long as it stays
    // set; when it is empty the call succeeds.
    std::optional<std::string> failPortNumber, failSettings, failOpen, failWrite;
    std::vector<std::vector<uint8_t>> writes;
};

class RecordingUdp : public UdpSocket {
public:
    void SetRemotePort(int32_t port) override { remotePort = port; }
    void SetRemoteAddress(const Ipv4Address& address) override { remoteAddress = address; }
    std::optional<std::string> Send(std::span<const uint8_t> bytes) override {
        datagrams.emplace_back(bytes.begin(), bytes.end());
        return failSend;
    }
    int32_t remotePort = 0;
    // Starts as the broadcast address, so a sender that never sets an address still sends
    // somewhere.
    Ipv4Address remoteAddress{255, 255, 255, 255};
    std::optional<std::string> failSend;
    std::vector<std::vector<uint8_t>> datagrams;
};

class FakeTimer : public Timer {
public:
    // Only records the request; the timer never fires, so every tick comes from the test.
    void Start(int intervalMs) override {
        started = true;
        interval = intervalMs;
    }
    bool started = false;
    int interval = 0;
};

// Answers message boxes from a script (Ok when the script is empty) and
// keeps every request.
class ScriptedMessageBoxes : public MessageBoxes {
public:
    MessageAnswer Show(const MessageRequest& request) override {
        shown.push_back(request);
        // The hook runs before an answer is taken from the script, so it can still push the answer
        // this very box gets.
        if (onShow) onShow(request);
        if (answers.empty()) return MessageAnswer::Ok;
        const MessageAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<MessageAnswer> answers;
    std::vector<MessageRequest> shown;
    std::function<void(const MessageRequest&)> onShow;
};

class CountingPointer : public Pointer {
public:
    void ShowBusy() override { ++busy; }
    void ShowNormal() override { ++normal; }
    int busy = 0;
    int normal = 0;
};

// Runs a callback (normally the sender's tick) each time events are processed.
class CallbackPump : public EventPump {
public:
    void ProcessEvents() override {
        ++calls;
        if (onProcess) onProcess();
    }
    std::function<void()> onProcess;
    int calls = 0;
};
