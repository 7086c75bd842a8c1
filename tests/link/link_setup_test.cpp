/*
 * Checks how the sender's SetUp turns a command-line argument into a serial or UDP link, using a
 * SenderRig whose fake serial port, UDP side, timer, status panels and message boxes record what
 * SetUp did to them. An accepted argument must choose the port, fill panel 2 and start the 333 ms
 * timer without showing a box. An unrecognised argument or a serial-port failure must show exactly
 * one critical box, write the error to panel 1 and leave the link disabled. In those cases the
 * timer may start only after the box has appeared, and the last test shows that ticking and
 * hand-offs still run after a failure.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "link/link_setup.h"
#include "sender_rig.h"

namespace {

const std::string kNotRecognizedTail =
    "\"is not recognized\rPlease specify argument as \"COM#\" or \"UDP#\" alone, where # is replaced by\r"
    "the serial COM port number or network UDP port number to use.";

// Builds the expected request for each error box in this file: only the text varies, while the
// buttons, icon, answer and caption stay fixed.
MessageRequest ErrorBox(const std::string& text) {
    return MessageRequest{text, MessageButtons::Ok, MessageIcon::Critical, MessageAnswer::Ok,
                          "VelmKronvex-M"};
}

struct AcceptedCase {
    const char* argument;
    int32_t linkMode;
    int port;
    const char* panel2;
};

// A blank argument falls back to COM1. The prefix ignores case, blanks may surround the argument
// and sit between prefix and number, and leading zeros are dropped, so "  com03 " becomes COM3.
// COM numbers reach 32767 and UDP ports reach 65535.
TEST(LinkSetUp, AcceptedArguments) {
    const AcceptedCase cases[] = {
        {"", kLinkSerial, 1, "Using COM1"},
        {"   ", kLinkSerial, 1, "Using COM1"},
        {"COM1", kLinkSerial, 1, "Using COM1"},
        {"  com03 ", kLinkSerial, 3, "Using COM3"},
        {"COM 12", kLinkSerial, 12, "Using COM12"},
        {"Com32767", kLinkSerial, 32767, "Using COM32767"},
        {"udp5000", kLinkUdp, 5000, "Using UDP:5000"},
        {"UDP65535", kLinkUdp, 65535, "Using UDP:65535"},
        {"UDP1", kLinkUdp, 1, "Using UDP:1"},
        {"UDP   0042", kLinkUdp, 42, "Using UDP:42"},
    };
    for (const AcceptedCase& c : cases) {
        SCOPED_TRACE(std::string("argument \"") + c.argument + "\"");
        SenderRig rig;
        rig.sender->SetUp(c.argument, rig.boxes);
        EXPECT_EQ(rig.sender->LinkMode, c.linkMode);
        EXPECT_TRUE(rig.boxes.shown.empty());
        EXPECT_EQ(rig.panels.texts[2], c.panel2);
        // Panel 1 is kept for the error text, so a successful setup must leave it unwritten.
        EXPECT_EQ(rig.panels.texts.count(1), 0u);
        if (c.linkMode == kLinkSerial) {
            EXPECT_EQ(rig.serial.portNumber, c.port);
            EXPECT_EQ(rig.serial.settings, "9600,N,8,1");
            EXPECT_TRUE(rig.serial.opened);
            EXPECT_EQ(rig.udp.remotePort, 0);
        } else {
            EXPECT_EQ(rig.udp.remotePort, c.port);
            EXPECT_FALSE(rig.serial.opened);
        }
        EXPECT_TRUE(rig.timer.started);
        EXPECT_EQ(rig.timer.interval, 333);
    }
}

// Each argument here fails parsing: a prefix alone, zero, a UDP port over 65535, another prefix, a
// sign, trailing letters or decimals, blanks inside the number, a leading tab (only spaces are
// trimmed), a number beyond any integer type, or text before the prefix.
TEST(LinkSetUp, ArgumentsNotRecognized) {
    const char* const arguments[] = {
        "COM",      "com",      " UDP ",   "COM0",  "UDP0",
        "UDP65536", "LPT1",     "COM-3",   "UDP-",  "COM1 X",
        "UDP5k",    "COM1.5",   "COM 1 2", "COM+",  "COM 99999999999999999999",
        "COMX",     "UD P5000", "\tCOM1",  "XCOM1",
    };
    for (const char* argument : arguments) {
        SCOPED_TRACE(std::string("argument \"") + argument + "\"");
        SenderRig rig;
        bool timerStartedBeforeBox = true;
        // Captures whether the timer was already running when the box appeared. The flag starts
        // true, so the check at the end fails if the hook never runs.
        rig.boxes.onShow = [&](const MessageRequest&) { timerStartedBeforeBox = rig.timer.started; };
        rig.sender->SetUp(argument, rig.boxes);

        ASSERT_EQ(rig.boxes.shown.size(), 1u);
        // The argument is echoed in the box exactly as typed, not normalised.
        EXPECT_EQ(rig.boxes.shown[0],
                  ErrorBox("The command line argument \"" + std::string(argument) + kNotRecognizedTail));
        EXPECT_EQ(rig.panels.texts[1], "Sending Disabled due to Error");
        EXPECT_EQ(rig.panels.texts.count(2), 0u);
        EXPECT_EQ(rig.sender->LinkMode, kLinkDisabled);
        EXPECT_EQ(rig.serial.portNumber, 0);
        EXPECT_EQ(rig.udp.remotePort, 0);
        EXPECT_FALSE(timerStartedBeforeBox);
        EXPECT_TRUE(rig.timer.started);
    }
}

// Each optional holds the message the fake serial port fails with at its port-number, settings or
// open step; an empty one lets that step succeed. portNumberSet says whether a number should have
// reached the fake port.
struct PortFailureCase {
    const char* name;
    const char* argument;
    std::optional<std::string> failPortNumber, failSettings, failOpen;
    std::string message;
    bool portNumberSet;
};

// The messages name the port in normalised form (com7 as COM7, COM003 as COM3, blank as COM1). A
// refused number or refused settings reads "not available", and a failed open reads "cannot be
// opened". COM40000 parses, but its number is never stored on the port.
TEST(LinkSetUp, SerialPortFailures) {
    const PortFailureCase cases[] = {
        {"number the port cannot hold",
         "COM40000",
         {},
         {},
         {},
         "Comm Port \"COM40000\" is not available on this system\rInvalid port number",
         false},
        {"number refused",
         "com7",
         "No such port",
         {},
         {},
         "Comm Port \"COM7\" is not available on this system\rNo such port",
         true},
        {"settings refused",
         "COM2",
         {},
         "Unsupported line settings",
         {},
         "Comm Port \"COM2\" is not available on this system\rUnsupported line settings",
         true},
        {"port in use",
         "COM003",
         {},
         {},
         "Permission denied",
         "Comm Port \"COM3\" cannot be opened\rPermission denied",
         true},
        {"no argument, no COM1",
         "",
         {},
         {},
         "No such file or directory",
         "Comm Port \"COM1\" cannot be opened\rNo such file or directory",
         true},
    };
    for (const PortFailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        SenderRig rig;
        rig.serial.failPortNumber = c.failPortNumber;
        rig.serial.failSettings = c.failSettings;
        rig.serial.failOpen = c.failOpen;
        bool timerStartedBeforeBox = true;
        rig.boxes.onShow = [&](const MessageRequest&) { timerStartedBeforeBox = rig.timer.started; };
        rig.sender->SetUp(c.argument, rig.boxes);

        ASSERT_EQ(rig.boxes.shown.size(), 1u);
        EXPECT_EQ(rig.boxes.shown[0], ErrorBox(c.message));
        EXPECT_EQ(rig.panels.texts[1], "Sending Disabled due to Error");
        EXPECT_EQ(rig.panels.texts.count(2), 0u);
        EXPECT_EQ(rig.sender->LinkMode, kLinkDisabled);
        EXPECT_EQ(rig.serial.portNumber != 0, c.portNumberSet);
        EXPECT_FALSE(rig.serial.opened);
        EXPECT_FALSE(timerStartedBeforeBox);
        EXPECT_TRUE(rig.timer.started);
        EXPECT_EQ(rig.timer.interval, 333);
    }
}

// SetUp resets the cursors to 25 and 99 and the buffer to EmptyPacket. The fields are set to other
// values first, so that the reset can be seen.
TEST(LinkSetUp, StartValues) {
    SenderRig rig;
    rig.sender->CursorGroup = 3;
    rig.sender->CursorClock = 17;
    rig.sender->PacketBuffer.fill(0xEE);
    rig.sender->SetUp("UDP5000", rig.boxes);
    EXPECT_EQ(rig.sender->CursorGroup, 25);
    EXPECT_EQ(rig.sender->CursorClock, 99);
    EXPECT_EQ(rig.sender->PacketBuffer, EmptyPacket());
}

// A failed open disables sending but not the cycle. Tick still writes the time to panel 4 and the
// date to panel 3, and a hand-off still runs the pump once and copies the group into SendGroups,
// yet nothing reaches either link and panel 1 keeps the error.
TEST(LinkSetUp, AfterAFailureTheCycleAndHandOffsGoOn) {
    SenderRig rig;
    rig.SetGroup(0, {1, 2});
    rig.serial.failOpen = "Permission denied";
    rig.sender->SetUp("COM1", rig.boxes);

    rig.clocks.local = DateTime{2024, 3, 15, 10, 26, 53, 5};
    rig.sender->Tick();
    EXPECT_EQ(rig.panels.texts[4], "10:26:53");
    EXPECT_EQ(rig.panels.texts[3], "Fri, Mar 15, 2024");
    rig.clocks.local.Second = 54;
    rig.sender->Tick();
    EXPECT_EQ(rig.panels.texts[4], "10:26:54");

    rig.tables.Groups[0].DisplayText = "APPLIED";
    rig.HandOff(0);
    EXPECT_EQ(rig.pump.calls, 1);
    EXPECT_EQ(rig.tables.SendGroups[0].DisplayText, "APPLIED");
    EXPECT_EQ(rig.panels.texts[1], "Sending Disabled due to Error");
    EXPECT_TRUE(rig.serial.writes.empty());
    EXPECT_TRUE(rig.udp.datagrams.empty());
}

}  // namespace
