/*
 * Table-driven tests for the sender's link helpers. LinkRetry turns each open attempt into a log
 * line and a retry flag. LineInUseText, LineLockFailureText, LinkLockName and LinkPlaceText build
 * the texts and lock names for a line, and PanelChangeLog thins out repeated panel texts. The last
 * test runs OpenLink through a SenderRig with a fake serial port that can be made to fail.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "link/send_cycle.h"
#include "link/service_link.h"
#include "sender_rig.h"

namespace {

// One call to LinkRetry::After and what it must return: logged is the expected log line, or
// nullopt when the call must log nothing.
struct Attempt {
    LinkOutcome outcome;
    const char* text;
    std::optional<std::string> logged;
    bool retry;
};

struct RetryCase {
    const char* name;
    std::vector<Attempt> attempts;
};

// A text is logged only when it differs from the previous attempt's, so a port that keeps failing
// the same way logs once. Failed adds "\rTrying again every 5 s", Held adds "; trying again every
// 5 s", and Open logs "Sending: " plus the text with no retry. In the last case Held is followed
// by Failed with a new text, and that is logged again.
TEST(LinkRetry, LogsEachChangeOnceAndRetriesUntilOpen) {
    const std::string busy = "Comm Port \"COM7\" cannot be opened\rDevice busy";
    const std::string missing = "Comm Port \"COM7\" cannot be opened\rNo such file or directory";
    // The c_str() pointers stay valid because busy and missing live until the test ends.
    const RetryCase cases[] = {
        {"opens at once", {{LinkOutcome::Open, "Using UDP:5000", "Sending: Using UDP:5000", false}}},
        {"device appears later",
         {{LinkOutcome::Failed, missing.c_str(), missing + "\rTrying again every 5 s", true},
          {LinkOutcome::Failed, missing.c_str(), std::nullopt, true},
          {LinkOutcome::Failed, missing.c_str(), std::nullopt, true},
          {LinkOutcome::Open, "Using COM7", "Sending: Using COM7", false}}},
        {"a different failure is logged again",
         {{LinkOutcome::Failed, missing.c_str(), missing + "\rTrying again every 5 s", true},
          {LinkOutcome::Failed, busy.c_str(), busy + "\rTrying again every 5 s", true},
          {LinkOutcome::Failed, busy.c_str(), std::nullopt, true}}},
        {"another sender holds the line, then lets go",
         {{LinkOutcome::Held, "Line UDP:5000 in use by process 1234",
           "Line UDP:5000 in use by process 1234; trying again every 5 s", true},
          {LinkOutcome::Held, "Line UDP:5000 in use by process 1234", std::nullopt, true},
          {LinkOutcome::Open, "Using UDP:5000", "Sending: Using UDP:5000", false}}},
        {"held, then the device is missing",
         {{LinkOutcome::Held, "Line COM7 (/dev/ttyUSB0) in use by another process",
           "Line COM7 (/dev/ttyUSB0) in use by another process; trying again every 5 s", true},
          {LinkOutcome::Failed, missing.c_str(), missing + "\rTrying again every 5 s", true}}},
    };
    for (const RetryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh LinkRetry, so no text from an earlier case can hide its first log
        // line.
        LinkRetry retry;
        for (const Attempt& attempt : c.attempts) {
            const LinkStep step = retry.After(attempt.outcome, attempt.text);
            EXPECT_EQ(step.LogLine, attempt.logged) << attempt.text;
            EXPECT_EQ(step.RetryLater, attempt.retry) << attempt.text;
            // IsOpen follows only the latest outcome, and any Failed or Held attempt makes it
            // false.
            EXPECT_EQ(retry.IsOpen(), attempt.outcome == LinkOutcome::Open);
        }
    }
}

// A process number of 0 names "another process" instead of a number. The lock failure text puts
// the line, then the lock path and the error, on lines joined by \r.
TEST(LineInUse, NamesTheLineAndItsHolder) {
    EXPECT_EQ(LineInUseText("UDP:5000", 1234), "Line UDP:5000 in use by process 1234");
    EXPECT_EQ(LineInUseText("COM7 (/dev/ttyUSB0)", 0), "Line COM7 (/dev/ttyUSB0) in use by another process");
    EXPECT_EQ(LineLockFailureText("UDP:5000", "/run/lock/velmkronvex-udp-5000.lock", "Read-only file system"),
              "Line UDP:5000 cannot be locked for this sender\r"
              "/run/lock/velmkronvex-udp-5000.lock: Read-only file system");
}

// Texts differing only in their trailing clock number count as one kind. "Sending to Clock Number
// 2" after 1 logs nothing, but it logs again once a "Sending Failed" text has come between. An
// exact repeat of "No Clocks Defined" is also dropped.
TEST(PanelChangeLog, OneLinePerKindOfText) {
    struct Row {
        const char* text;
        std::optional<std::string> logged;
    };
    const Row rows[] = {
        {"Sending to Clock Number 1", "Sending to Clock Number 1"},
        {"Sending to Clock Number 2", std::nullopt},
        {"Sending to Clock Number 15", std::nullopt},
        {"Sending Failed to Clock Number 5", "Sending Failed to Clock Number 5"},
        {"Sending Failed to Clock Number 1", std::nullopt},
        {"Sending to Clock Number 2", "Sending to Clock Number 2"},
        {"No Clocks Defined", "No Clocks Defined"},
        {"No Clocks Defined", std::nullopt},
        {"Sending Disabled due to Error", "Sending Disabled due to Error"},
        {"Sending to Clock Number 0", "Sending to Clock Number 0"},
    };
    PanelChangeLog log;
    for (const Row& row : rows) EXPECT_EQ(log.Note(row.text), row.logged) << row.text;
}

// For UDP the device is ignored, the dots of the address become dashes and an empty address is
// left out. For serial lines '/' becomes "_2f" and '_' becomes "_5f", so "/tmp/a_b" and "/tmp/a/b"
// get different lock names.
TEST(LinkLockName, OneFileNamePerLine) {
    struct Row {
        LinkChoice choice;
        const char* device;
        const char* name;
        const char* place;
        // Defaults to empty, which the rows without a UDP address rely on.
        const char* udpAddress = "";
    };
    const Row rows[] = {
        {{kLinkUdp, 5000}, "", "udp-10-1-2-255-5000", "UDP:5000 to 10.1.2.255", "10.1.2.255"},
        {{kLinkUdp, 5000}, "", "udp-192-168-0-7-5000", "UDP:5000 to 192.168.0.7", "192.168.0.7"},
        {{kLinkUdp, 5000}, "", "udp-5000", "UDP:5000"},
        {{kLinkUdp, 1}, "/dev/ttyS0", "udp-1", "UDP:1"},
        {{kLinkSerial, 1}, "/dev/ttyS0", "serial-_2fdev_2fttyS0", "COM1 (/dev/ttyS0)"},
        {{kLinkSerial, 7}, "/tmp/a_b", "serial-_2ftmp_2fa_5fb", "COM7 (/tmp/a_b)"},
        {{kLinkSerial, 7}, "/tmp/a/b", "serial-_2ftmp_2fa_2fb", "COM7 (/tmp/a/b)"},
        {{kLinkSerial, 3}, "COM3", "serial-COM3", "COM3 (COM3)"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(LinkLockName(row.choice, row.device, row.udpAddress), row.name) << row.device;
        EXPECT_EQ(LinkPlaceText(row.choice, row.device, row.udpAddress), row.place) << row.device;
    }
}

// OpenLink reports a failure only through its returned text. It leaves LinkMode disabled and panel
// 2 untouched, and it never shows a message box or starts the retry timer.
TEST(OpenLink, OpensWithoutMessageBoxOrTimer) {
    SenderRig rig;
    rig.serial.failOpen = "No such file or directory";
    rig.sender->ResetCycle();
    EXPECT_EQ(rig.sender->OpenLink({kLinkSerial, 7}),
              "Comm Port \"COM7\" cannot be opened\rNo such file or directory");
    EXPECT_EQ(rig.sender->LinkMode, kLinkDisabled);
    EXPECT_EQ(rig.panels.texts.count(2), 0u);
    rig.serial.failOpen.reset();
    EXPECT_EQ(rig.sender->OpenLink({kLinkSerial, 7}), std::nullopt);
    EXPECT_EQ(rig.sender->LinkMode, kLinkSerial);
    EXPECT_EQ(rig.panels.texts[2], "Using COM7");
    EXPECT_TRUE(rig.boxes.shown.empty());
    EXPECT_FALSE(rig.timer.started);
}

}  // namespace
