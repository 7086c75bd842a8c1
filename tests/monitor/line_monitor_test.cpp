/*
 * Checks how LineMonitor turns received frames into lines. Each Packet or Noise call returns one
 * line, readable or JSON as chosen by the constructor flag. The line is stamped with the receive
 * time in UTC, and it decodes the fields when the frame is long enough. It also marks checksum,
 * zone-code, short-frame and clock-offset faults. Test packets are built by BuildTimeSet from a
 * group record, a clock number and a date, and then single bytes are altered to cause faults. The
 * monitor keeps counts and a record per clock across calls, and Summary reports them. The free
 * helpers IsoUtc, ClockOffsetSeconds and JsonString are tested on their own.
 */
#include "monitor/line_monitor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// 09:26:53.250 UTC on 15 March 2024.
constexpr int64_t kReceivedMs = 1710494813250;

// A valid frame for one clock whose time is 09:26:53. Received at kReceivedMs plus n seconds, its
// offset is therefore -n s.
Packet Lobby(int16_t clock = 7) {
    GroupRecord group;
    group.ZoneIndex = 8;       // code 27
    group.DaylightIndex = 30;  // code 30
    group.DisplayText = "LOBBY";
    // 5400 s prints as duration 01:30:00.
    group.Duration = 5400;
    return BuildTimeSet(group, clock, DateTime{2024, 3, 15, 9, 26, 53, 5});
}

TEST(LineMonitor, ReadableLinePerPacket) {
    LineMonitor monitor(false);
    // Flipping one bit of the last of the 50 bytes makes only the checksum fail. The fields still
    // decode, and the line ends with every byte in hex.
    Packet bad = Lobby(12);
    bad[49] ^= 0x01;
    // Ten bytes is too few to decode, so this frame counts as a short frame.
    const std::vector<uint8_t> shortFrame(bad.begin(), bad.begin() + 10);
    // Received 2 s after the packet's time gives an offset of -2 s, which is still within the
    // default tolerance, so the line ends with ok.
    EXPECT_EQ(monitor.Packet(Lobby(), kReceivedMs + 2000),
              "2024-03-15T09:26:55.250Z clock 7 command 0 zone 27 daylight 30 text \"       LOBBY        \" "
              "duration 01:30:00 utc 2024-03-15T09:26:53Z offset -2 s ok\n");
    EXPECT_EQ(
        monitor.Packet(bad, kReceivedMs),
        "2024-03-15T09:26:53.250Z clock 12 command 0 zone 27 daylight 30 text \"       LOBBY        \" "
        "duration 01:30:00 utc 2024-03-15T09:26:53Z offset 0 s BAD (checksum, 50 bytes): "
        "29 35 1a 09 0f 03 28 00 00 0c 1b 1e 20 20 20 20 20 20 20 4c 4f 42 42 59 20 20 20 20 20 20 20 20 "
        "18 15 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 7a\n");
    // A short frame: its length and bytes, no fields made up of bytes that never came.
    EXPECT_EQ(monitor.Packet(shortFrame, kReceivedMs),
              "2024-03-15T09:26:53.250Z BAD (short frame, 10 bytes): 29 35 1a 09 0f 03 28 00 00 0c\n");
    EXPECT_EQ(monitor.Packet(std::vector<uint8_t>{0x29}, kReceivedMs),
              "2024-03-15T09:26:53.250Z BAD (short frame, 1 bytes): 29\n");
    // With the flag false, skipped bytes are reported as noise. With true they are reported as a
    // packet that was cut short.
    EXPECT_EQ(monitor.Noise(std::vector<uint8_t>{0xFF, 0x29, 0x00}, false, kReceivedMs),
              "2024-03-15T09:26:53.250Z noise: 3 bytes skipped: ff 29 00\n");
    EXPECT_EQ(monitor.Noise(std::vector<uint8_t>{0x29, 0x35}, true, kReceivedMs),
              "2024-03-15T09:26:53.250Z partial packet, cut short: 2 bytes skipped: 29 35\n");
    // All four Packet calls count as packets, three of them bad. Only the noise call with false
    // counts as a noise run, so a partial packet is kept apart from noise.
    EXPECT_EQ(monitor.Packets(), 4);
    EXPECT_EQ(monitor.BadPackets(), 3);
    EXPECT_EQ(monitor.NoiseRuns(), 1);
}

// A packet whose time is off the computer's by more than the tolerance is a fault.
TEST(LineMonitor, TimeOffIsAFault) {
    // With the default tolerance of 2 s, -2 s passed above and -3 s is a fault.
    LineMonitor readable(false);
    EXPECT_EQ(
        readable.Packet(Lobby(), kReceivedMs + 3000),
        "2024-03-15T09:26:56.250Z clock 7 command 0 zone 27 daylight 30 text \"       LOBBY        \" "
        "duration 01:30:00 utc 2024-03-15T09:26:53Z offset -3 s FAULT (time off by -3 s, more than 2 s)\n");
    Packet bad = Lobby();
    bad[49] ^= 0x01;
    // Received 5 s before the packet's time gives an offset of +5 s. Both faults share one
    // parenthesis, the checksum first, followed by the byte count and the bytes.
    const std::string both = readable.Packet(bad, kReceivedMs - 5000);
    EXPECT_NE(both.find(" offset +5 s BAD (checksum, time off by +5 s, more than 2 s, 50 bytes): 29 35 "),
              std::string::npos)
        << both;

    // The second argument widens the tolerance to 5 s, so -5 s passes and -6 s fails.
    LineMonitor lenient(false, 5);
    EXPECT_NE(lenient.Packet(Lobby(), kReceivedMs + 5000).find(" offset -5 s ok\n"), std::string::npos);
    EXPECT_NE(lenient.Packet(Lobby(), kReceivedMs + 6000)
                  .find(" offset -6 s FAULT (time off by -6 s, more than 5 s)\n"),
              std::string::npos);

    // In JSON a time fault fills faults while valid stays true, so valid speaks of the frame
    // alone.
    LineMonitor json(true);
    const std::string line = json.Packet(Lobby(), kReceivedMs + 3000);
    EXPECT_NE(line.find("\"valid\":true,\"faults\":[\"time off\"],\"clock\":7,"), std::string::npos) << line;
    EXPECT_NE(line.find(",\"offset_s\":-3}"), std::string::npos) << line;
    EXPECT_NE(json.Packet(Lobby(), kReceivedMs + 2000).find("\"faults\":[],"), std::string::npos);
}

// The quotes around a text are the text's bounds: a quote or backslash inside it is escaped.
TEST(LineMonitor, ReadableTextEscaped) {
    LineMonitor monitor(false);
    GroupRecord group;
    group.DisplayText = "SAY \"HI\" C:\\";
    const std::string line =
        monitor.Packet(BuildTimeSet(group, 3, DateTime{2024, 3, 15, 9, 26, 53, 5}), kReceivedMs);
    // The text field is 20 characters, here 4 spaces, 12 characters and 4 spaces. Inside the
    // readable quotes each quote and each backslash gets a backslash in front of it.
    EXPECT_NE(line.find(" text \"    SAY \\\"HI\\\" C:\\\\    \" duration "), std::string::npos) << line;
}

TEST(LineMonitor, JsonObjectPerPacket) {
    LineMonitor monitor(true);
    // A valid frame gives every field, and zone and daylight carry both the code and its table
    // text.
    EXPECT_EQ(monitor.Packet(Lobby(), kReceivedMs),
              "{\"kind\":\"packet\",\"received\":\"2024-03-15T09:26:53.250Z\",\"size\":50,\"valid\":true,"
              "\"faults\":[],\"clock\":7,\"command\":0,\"zone_code\":27,"
              "\"zone\":\"(27) UTC-5 (Romeo) EST Eastern Standard Time \",\"daylight_code\":30,"
              "\"daylight\":\"(30) 2nd Sunday in Mar. 0159-0300 to 1st Sunday in Nov. 0159-0100\","
              "\"text\":\"       LOBBY        "
              "\",\"duration\":5400,\"utc\":\"2024-03-15T09:26:53Z\",\"offset_s\":0}\n");
    Packet odd = Lobby();
    odd[10] = 15;  // no zone has code 15
    // Changing the last byte by 12 keeps the checksum passing, so the faults list holds only the
    // zone code.
    odd[49] = static_cast<uint8_t>(odd[49] + 12);
    const std::string line = monitor.Packet(odd, kReceivedMs);
    EXPECT_NE(line.find("\"valid\":false,\"faults\":[\"zone code\"]"), std::string::npos) << line;
    EXPECT_NE(line.find("\"zone\":\"not in the zone table\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"hex\":\"29351a"), std::string::npos) << line;
    // A 2-byte frame in JSON gives only the size, the short frame fault and the hex, with no
    // decoded fields.
    EXPECT_EQ(monitor.Packet(std::vector<uint8_t>{0x29, 0x35}, kReceivedMs),
              "{\"kind\":\"packet\",\"received\":\"2024-03-15T09:26:53.250Z\",\"size\":2,\"valid\":false,"
              "\"faults\":[\"short frame\"],\"hex\":\"2935\"}\n");
    EXPECT_EQ(monitor.Noise(std::vector<uint8_t>{0x01, 0x02}, false, kReceivedMs),
              "{\"kind\":\"noise\",\"received\":\"2024-03-15T09:26:53.250Z\",\"size\":2,\"hex\":\"0102\"}\n");
}

TEST(LineMonitor, JsonStringsEscapedAndLatin1AsUtf8) {
    EXPECT_EQ(JsonString("a\"b\\c\x01"), "\"a\\\"b\\\\c\\u0001\"");
    LineMonitor monitor(true);
    GroupRecord group;
    group.DisplayText = "CAF\xC9";  // Latin-1 E acute
    const std::string line =
        monitor.Packet(BuildTimeSet(group, 3, DateTime{2024, 3, 15, 9, 26, 53, 5}), kReceivedMs);
    // Byte 0xC9, read as Latin-1, comes out as the two UTF-8 bytes C3 89.
    EXPECT_NE(line.find("\"text\":\"        CAF\xC3\x89        \""), std::string::npos) << line;
}

TEST(LineMonitor, SummaryOfTheClocksSeen) {
    LineMonitor monitor(false);
    (void)monitor.Packet(Lobby(7), kReceivedMs);
    (void)monitor.Packet(Lobby(2), kReceivedMs + 10000);  // the packet's time is 10 s behind
    Packet bad = Lobby(7);
    bad[49] ^= 0x01;
    (void)monitor.Packet(bad, kReceivedMs + 500);
    (void)monitor.Noise(std::vector<uint8_t>{1, 2, 3}, false, kReceivedMs);
    // There is one row per clock, and packets counts bad frames too, so clock 7 has 2. Last
    // received is the latest call for that clock: 09:27:03.250 for clock 2 and 09:26:53.750 for
    // clock 7's bad frame. The 3 bytes skipped come from the one noise run.
    EXPECT_EQ(
        monitor.Summary(),
        "Summary: 3 packets (2 valid, 1 bad), 1 noise runs, 0 partial packets, 3 bytes skipped\n"
        "clock packets last received            command zone daylight text                   duration  "
        "offset problems\n"
        "    2       1 2024-03-15T09:27:03.250Z       0   27       30 \"       LOBBY        \" 01:30:00   "
        "-10 s time off by -10 s\n"
        "    7       2 2024-03-15T09:26:53.750Z       0   27       30 \"       LOBBY        \" 01:30:00     "
        "0 s 1 bad (checksum)\n");
    // With no packets at all, the clock table is replaced by a single sentence.
    EXPECT_EQ(LineMonitor(false).Summary(),
              "Summary: 0 packets (0 valid, 0 bad), 0 noise runs, 0 partial packets, 0 bytes skipped\n"
              "No clock was addressed.\n");
}

TEST(LineMonitor, TimesAsUtc) {
    // IsoUtc takes milliseconds since the epoch. 951868799999 is the last millisecond of the leap
    // day in 2000, and -1 falls back into 1969 instead of being cut toward zero.
    EXPECT_EQ(IsoUtc(0), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(IsoUtc(951868799999), "2000-02-29T23:59:59.999Z");
    EXPECT_EQ(IsoUtc(-1), "1969-12-31T23:59:59.999Z");
    // The offset is the clock's time minus the receive time in whole seconds. 09:26:50 against
    // 09:26:53.250 gives -3, and 09:26:53 against it gives 0.
    EXPECT_EQ(ClockOffsetSeconds(DateTime{2024, 3, 15, 9, 26, 53, 0}, kReceivedMs), 0);
    EXPECT_EQ(ClockOffsetSeconds(DateTime{2024, 3, 15, 9, 26, 50, 0}, kReceivedMs), -3);
}

}  // namespace
