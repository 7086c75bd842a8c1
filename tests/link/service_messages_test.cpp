/*
 * Tests the framing and checking of service messages. Each frame is a four-byte big-endian body
 * length, then a body that starts with the tag "VKMS", a format byte and a kind byte. Messages are
 * encoded and decoded again and compared for equality, two encodings are checked byte for byte,
 * and altered bodies must come back as the matching DecodeFault and text. The last tests feed
 * ServiceFrameReader a byte stream and check that it returns only whole frames and stops at the
 * first bad one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "link/service_messages.h"

namespace {

// Builds a hand-off record at the edges the decoder accepts. Clocks 0 and 99 are the lowest and
// highest bits of the clock field. Zone 28 and daylight rule 32 are the largest values allowed,
// since 29 and 33 are refused. The text is exactly 20 bytes and the command is 255. FirstClock is
// 0, the lowest clock, as the round trip expects.
GroupRecord SampleRecord() {
    GroupRecord record;
    for (int clock : {0, 5, 6, 7, 42, 99}) record.Clocks[clock] = -1;
    record.ZoneIndex = 28;
    record.DaylightIndex = 32;
    record.DisplayText = "HALL \xC4 20 CHARS MAX!";  // Latin-1, 20 bytes
    record.FirstClock = 0;
    record.Command = 255;
    // Each part is 32767, which keeps the four-byte duration field below its sign bit; setting
    // that bit is the "negative duration" case.
    record.Duration = 32767 * 3600 + 32767 * 60 + 32767;
    return record;
}

// Drops the four-byte length prefix, because DecodeServiceMessage takes the body alone.
std::vector<uint8_t> Body(const std::vector<uint8_t>& frame) {
    return {frame.begin() + 4, frame.end()};
}

// A status answer with every field away from its default.
StatusMessage SampleStatus() {
    StatusMessage status;
    status.Link = "COM7";
    status.Line = "COM7 (/dev/ttyUSB0)";
    status.State = LineState::CannotOpen;
    status.Detail = "Comm Port \"COM7\" cannot be opened\rPermission denied";
    status.NowMs = 1'777'000'000'123;
    status.StartedMs = 1'776'999'000'000;
    // The round stays consistent here; RefusesAStatusThatDoesNotAddUp breaks it by raising Done to
    // 4 or setting Round to 0.
    status.Progress = {42, 1, 3, 1'776'999'999'000, 999};
    status.Health = {ClockSync::Synchronised, 512, 16'000};
    StatusClock first;
    first.Clock = 0;
    first.RoundGroup = 25;
    first.Record.Sent = true;
    first.Record.Group = 25;
    first.Record.WhenMs = 1'777'000'000'000;
    first.Record.Command = 220;
    first.Record.ZoneIndex = 28;
    first.Record.ZoneCode = 27;
    first.Record.DaylightIndex = 32;
    first.Record.DaylightCode = 30;
    // Copies exactly 20 bytes into the fixed text array, without the literal's closing zero.
    std::copy_n("  HALL \xC4 20 CHARS   ", 20, first.Record.Text.begin());
    // 0xFFFFFF is the largest three-byte duration; 0x1000000 is refused as "no such duration".
    first.Record.Duration = 0xFFFFFF;
    first.Record.WriteOk = false;
    first.Record.Failure = "No such device";
    // This count does not fit in 32 bits, so the packet counts must keep at least 64 bits to
    // round-trip.
    first.Record.PacketsSent = 5'000'000'000;
    first.Record.PacketsFailed = 7;
    // Clock 99 is never sent to, keeps zero packet counts, and comes after clock 0, as the
    // strictly rising clock order requires.
    StatusClock unsent;
    unsent.Clock = 99;
    unsent.RoundGroup = 0;
    status.Clocks = {first, unsent};
    status.Events = {
        {1'776'999'000'100, LinkEventKind::SetUpFailed, "COM7 cannot be opened"},
        {1'777'000'000'000, LinkEventKind::HandOff, "Group Z handed to the sender, command 220"}};
    return status;
}

// For each message, the length prefix must equal the body size, and decoding must give back an
// equal message. The 10-byte minimum is the prefix, the tag, the format byte and the kind byte,
// which is all StatusRequestBytes holds.
TEST(ServiceMessages, RoundTrip) {
    GroupRecord empty;
    empty.FirstClock = -1;
    const ServiceMessage messages[] = {
        HelloMessage{"VelmKronvex-M 2.1", "Using UDP:5000"},
        HelloMessage{"VelmKronvex-M 2.1", ""},
        HandOffMessage{25, SampleRecord()},
        HandOffMessage{0, empty},
        TakenMessage{13},
        PanelMessage{1, "Sending to Clock Number 42"},
        PanelMessage{4, ""},
        RefusedMessage{"message format 2 where this program speaks format 1"},
        StatusRequestMessage{},
        SampleStatus(),
        StatusMessage{},
        GroupsRequestMessage{},
        [&] {
            GroupsMessage groups;
            // Every group starts as the record without clocks and with FirstClock -1, the same
            // form HandOffMessage{0, empty} round-trips with.
            for (GroupRecord& record : groups.Groups) record = empty;
            groups.Groups[25] = SampleRecord();
            return groups;
        }(),
        ImportGroupsMessage{{{25, SampleRecord()}, {0, empty}}},
        ImportedMessage{26, ""},
        UnlockMessage{"p\xC3\xA4sswort"},
        UnlockedMessage{true},
        UnlockedMessage{false},
        ImportedMessage{1, "The settings file\r/x/VelmKronvex-M.conf\rcould not be written."},
    };
    for (const ServiceMessage& message : messages) {
        const std::vector<uint8_t> frame = EncodeServiceMessage(message);
        ASSERT_GE(frame.size(), 10u);
        // The length prefix is read big-endian, most significant byte first.
        const uint32_t length =
            (uint32_t{frame[0]} << 24) | (uint32_t{frame[1]} << 16) | (uint32_t{frame[2]} << 8) | frame[3];
        EXPECT_EQ(length, frame.size() - 4);
        const DecodeResult decoded = DecodeServiceMessage(Body(frame));
        ASSERT_TRUE(std::holds_alternative<ServiceMessage>(decoded)) << std::get<DecodeError>(decoded).Text;
        EXPECT_EQ(std::get<ServiceMessage>(decoded), message);
    }
}

// Worked layout of a 35-byte body. Group 1 is stored as 0,1. Clocks take 13 bytes with the most
// significant bit first, so clock 0 gives 0x80 in byte 8 and clock 9 gives 0x40 in byte 9. Zone,
// daylight, text length and command take two bytes each. Duration 5400 is 0x00001518.
TEST(ServiceMessages, HandOffBytes) {
    GroupRecord record;
    record.Clocks[0] = -1;
    record.Clocks[9] = -1;
    record.ZoneIndex = 8;
    record.DaylightIndex = 30;
    record.DisplayText = "AB";
    record.Command = 3;
    record.Duration = 5400;
    const std::vector<uint8_t> expected = {
        0,    0,    0, 35, 'V', 'K', 'M', 'S', 2, 2, 0, 1,     // length, tag, version, hand-off, group B
        0x80, 0x40, 0, 0,  0,   0,   0,   0,   0, 0, 0, 0, 0,  // clocks 0 and 9
        0,    8,    0, 30, 0,   2,   'A', 'B', 0, 3, 0, 0, 0x15, 0x18};
    EXPECT_EQ(EncodeServiceMessage(HandOffMessage{1, record}), expected);
}

struct RefusedCase {
    const char* name;
    std::vector<uint8_t> body;
    DecodeFault fault;
    std::string text;
};

// Uses at() so an offset past the body throws instead of writing outside it.
std::vector<uint8_t> Patched(std::vector<uint8_t> body, size_t at, uint8_t value) {
    body.at(at) = value;
    return body;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> body, size_t drop) {
    body.resize(body.size() - drop);
    return body;
}

TEST(ServiceMessages, RefusesWhatIsNotAGoodMessage) {
    const std::vector<uint8_t> handOff = Body(EncodeServiceMessage(HandOffMessage{1, SampleRecord()}));
    // Offsets in the hand-off body: 0 tag, 4 version, 5 kind, 6 group, 8 clocks,
    // 21 zone, 23 daylight, 25 text length, 27 text, 47 command, 49 duration.
    std::vector<uint8_t> longText = handOff;
    // Raises the low byte of the text length from 20 to 21 and inserts one more text byte, so the
    // fields after it stay in line and only the length check can fail.
    longText[26] = 21;
    longText.insert(longText.begin() + 47, 'X');
    // Clock 99 sets 0x10 in byte 20, the last clock byte; patching it to 0x08 moves that bit to
    // clock 100. Group 26 is one past group 25, the last that hand-offs use. A 0xFF high byte
    // makes the group or duration negative. Command byte 47 set to 1 gives 0x01FF, 511.
    const RefusedCase cases[] = {
        {"another program's bytes",
         {'H', 'T', 'T', 'P', '/', '1', '.', '1'},
         DecodeFault::Foreign,
         "not a VelmKronvex-M message"},
        {"too short for the tag", {'V', 'K'}, DecodeFault::Foreign, "not a VelmKronvex-M message"},
        {"a newer format", Patched(handOff, 4, 3), DecodeFault::OtherVersion,
         "message format 3 where this program speaks format 2"},
        {"the first format", Patched(handOff, 4, 1), DecodeFault::OtherVersion,
         "message format 1 where this program speaks format 2"},
        {"unknown kind", Patched(handOff, 5, 99), DecodeFault::Malformed,
         "malformed message: unknown kind 99"},
        {"group 26", Patched(handOff, 7, 26), DecodeFault::Malformed, "malformed message: no such group"},
        {"negative group", Patched(handOff, 6, 0xFF), DecodeFault::Malformed,
         "malformed message: no such group"},
        {"clock 100", Patched(handOff, 20, 0x08), DecodeFault::Malformed,
         "malformed message: clock numbers above 99"},
        {"zone past the table", Patched(handOff, 22, 29), DecodeFault::Malformed,
         "malformed message: no such time zone"},
        {"daylight past the table", Patched(handOff, 24, 33), DecodeFault::Malformed,
         "malformed message: no such daylight rule"},
        {"text of 21", longText, DecodeFault::Malformed,
         "malformed message: the display text is longer than 20 characters"},
        {"command above 255", Patched(handOff, 47, 1), DecodeFault::Malformed,
         "malformed message: no such command"},
        {"negative duration", Patched(handOff, 49, 0x80), DecodeFault::Malformed,
         "malformed message: no such duration"},
        {"cut short", Cut(handOff, 1), DecodeFault::Malformed, "malformed message: the record is cut short"},
        {"bytes after the end",
         [&] {
             // One extra byte after a complete hand-off must be refused, not ignored.
             std::vector<uint8_t> body = handOff;
             body.push_back(0);
             return body;
         }(),
         DecodeFault::Malformed, "malformed message: bytes after the end"},
        {"panel 5", Body(EncodeServiceMessage(PanelMessage{5, "x"})), DecodeFault::Malformed,
         "malformed message: no such panel"},
        {"oversized", std::vector<uint8_t>(kMaxServiceFrame + 1, 'V'), DecodeFault::Oversized,
         "message of 65537 bytes"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodeResult decoded = DecodeServiceMessage(c.body);
        ASSERT_TRUE(std::holds_alternative<DecodeError>(decoded));
        EXPECT_EQ(std::get<DecodeError>(decoded), (DecodeError{c.fault, c.text}));
    }
}

// An import must list each group at most once and at least one group.
TEST(ServiceMessages, RefusesAnImportThatIsNone) {
    GroupRecord empty;
    empty.FirstClock = -1;
    const std::vector<uint8_t> two =
        Body(EncodeServiceMessage(ImportGroupsMessage{{{1, empty}, {1, empty}}}));
    ImportGroupsMessage none;
    std::vector<uint8_t> nothing = Body(EncodeServiceMessage(ImportGroupsMessage{{{1, empty}}}));
    // Keeps the tag, format, kind and the two-byte group count at offsets 6 and 7, and drops the
    // single entry.
    nothing.resize(8);
    nothing[7] = 0;  // a count of 0
    for (const auto& [name, body, text] :
         {std::tuple{"a group twice", two, "malformed message: a group imported twice"},
          std::tuple{"no group", nothing, "malformed message: an import of 0 groups"}}) {
        SCOPED_TRACE(name);
        const DecodeResult decoded = DecodeServiceMessage(body);
        ASSERT_TRUE(std::holds_alternative<DecodeError>(decoded));
        EXPECT_EQ(std::get<DecodeError>(decoded).Text, text);
    }
}

// The body is the tag, format 2 and kind 6, six bytes in all.
TEST(ServiceMessages, StatusRequestBytes) {
    const std::vector<uint8_t> expected = {0, 0, 0, 6, 'V', 'K', 'M', 'S', 2, 6};
    EXPECT_EQ(EncodeServiceMessage(StatusRequestMessage{}), expected);
}

// Each case damages one field of a valid status. The encoder writes the damaged value, so the
// decoder's own check must catch it: four line states, three clock-sync states and five event
// kinds; clocks up to 99 in strictly rising order; failed packets at most the packets sent; and no
// packets for a clock never sent to.
TEST(ServiceMessages, RefusesAStatusThatDoesNotAddUp) {
    struct Case {
        const char* name;
        std::function<void(StatusMessage&)> change;
        std::string text;
    };
    const Case cases[] = {
        {"a fifth line state", [](StatusMessage& s) { s.State = static_cast<LineState>(4); },
         "malformed message: no such line state"},
        {"more done than in the round", [](StatusMessage& s) { s.Progress.Done = 4; },
         "malformed message: a round that does not add up"},
        {"round 0", [](StatusMessage& s) { s.Progress.Round = 0; },
         "malformed message: a round that does not add up"},
        {"a fourth clock-sync state", [](StatusMessage& s) { s.Health.sync = static_cast<ClockSync>(3); },
         "malformed message: no such clock-sync state"},
        {"clock 100", [](StatusMessage& s) { s.Clocks[1].Clock = 100; }, "malformed message: no such clock"},
        {"clocks out of order", [](StatusMessage& s) { s.Clocks[1].Clock = 0; },
         "malformed message: clocks out of order"},
        {"group 26", [](StatusMessage& s) { s.Clocks[0].RoundGroup = 26; },
         "malformed message: no such group"},
        {"zone past the table", [](StatusMessage& s) { s.Clocks[0].Record.ZoneIndex = 29; },
         "malformed message: no such time zone"},
        {"a duration of four bytes", [](StatusMessage& s) { s.Clocks[0].Record.Duration = 0x1000000; },
         "malformed message: no such duration"},
        {"more failed than sent", [](StatusMessage& s) { s.Clocks[0].Record.PacketsFailed = 5'000'000'001; },
         "malformed message: packet counts that do not add up"},
        {"packets to a clock never sent to", [](StatusMessage& s) { s.Clocks[1].Record.PacketsSent = 1; },
         "malformed message: packets counted for a clock never sent to"},
        {"a sixth event kind", [](StatusMessage& s) { s.Events[0].Kind = static_cast<LinkEventKind>(5); },
         "malformed message: no such event"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatusMessage status = SampleStatus();
        c.change(status);
        const DecodeResult decoded = DecodeServiceMessage(Body(EncodeServiceMessage(status)));
        ASSERT_TRUE(std::holds_alternative<DecodeError>(decoded));
        EXPECT_EQ(std::get<DecodeError>(decoded), (DecodeError{DecodeFault::Malformed, c.text}));
    }
    // A flag byte other than 0 or 1: the first clock's Sent flag. Without clocks
    // and events the body ends in their two counts, so the first clock starts
    // where the event count stands there; Sent follows its number and round group.
    StatusMessage bare = SampleStatus();
    bare.Clocks.clear();
    bare.Events.clear();
    const size_t firstClock = Body(EncodeServiceMessage(bare)).size() - 2;
    std::vector<uint8_t> body = Body(EncodeServiceMessage(SampleStatus()));
    // Checks that the offset lands on the Sent flag, true for clock 0, before making it 2. The
    // decoder reports the flag as a clock cut short.
    ASSERT_EQ(body.at(firstClock + 4), 1);
    body.at(firstClock + 4) = 2;
    const DecodeResult decoded = DecodeServiceMessage(body);
    ASSERT_TRUE(std::holds_alternative<DecodeError>(decoded));
    EXPECT_EQ(std::get<DecodeError>(decoded).Text, "malformed message: a clock of the status is cut short");
}

// Of 30 events only the latest kStatusEventLimit survive the round trip, in order: here events 10
// to 29.
TEST(ServiceMessages, AStatusKeepsOnlyTheLatestEvents) {
    StatusMessage status;
    for (int i = 0; i < 30; ++i) status.Events.push_back({i, LinkEventKind::HandOff, std::to_string(i)});
    const DecodeResult decoded = DecodeServiceMessage(Body(EncodeServiceMessage(status)));
    ASSERT_TRUE(std::holds_alternative<ServiceMessage>(decoded));
    const auto& events = std::get<StatusMessage>(std::get<ServiceMessage>(decoded)).Events;
    ASSERT_EQ(events.size(), kStatusEventLimit);
    EXPECT_EQ(events.front().Text, "10");
    EXPECT_EQ(events.back().Text, "29");
}

// Three frames are joined into one stream and fed one byte at a time. Next returns nothing until a
// frame is whole, and the inner loop drains every frame that is ready. The messages come out in
// the order they were sent.
TEST(ServiceFrameReader, CutsFramesFromAStream) {
    std::vector<uint8_t> stream;
    for (const ServiceMessage& message :
         {ServiceMessage{TakenMessage{2}}, ServiceMessage{PanelMessage{1, "No Clocks Defined"}},
          ServiceMessage{HandOffMessage{3, SampleRecord()}}}) {
        const std::vector<uint8_t> frame = EncodeServiceMessage(message);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    ServiceFrameReader reader;
    std::vector<ServiceMessage> received;
    // One byte at a time: a frame comes out only once it is whole.
    for (const uint8_t byte : stream) {
        reader.Feed(std::span(&byte, 1));
        while (const std::optional<DecodeResult> next = reader.Next()) {
            ASSERT_TRUE(std::holds_alternative<ServiceMessage>(*next));
            received.push_back(std::get<ServiceMessage>(*next));
        }
    }
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0], ServiceMessage{TakenMessage{2}});
    EXPECT_EQ(received[2], ServiceMessage{(HandOffMessage{3, SampleRecord()})});
}

TEST(ServiceFrameReader, StopsAtTheFirstBadFrame) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        DecodeFault fault;
    };
    // Changing the first tag byte makes the frame foreign while its length stays valid.
    std::vector<uint8_t> foreign = EncodeServiceMessage(TakenMessage{1});
    foreign[4] = 'X';
    // A length of 0x00010001 is 65537 bytes, one past the limit, so the header alone is refused
    // without waiting for the body. The last case encodes with format 7.
    const Case cases[] = {
        {"a length past the limit", {0x00, 0x01, 0x00, 0x01}, DecodeFault::Oversized},
        {"a huge length", {0xFF, 0xFF, 0xFF, 0xFF}, DecodeFault::Oversized},
        {"a foreign frame", foreign, DecodeFault::Foreign},
        {"another version", EncodeServiceMessage(TakenMessage{1}, 7), DecodeFault::OtherVersion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceFrameReader reader;
        reader.Feed(c.bytes);
        const std::vector<uint8_t> good = EncodeServiceMessage(TakenMessage{4});
        reader.Feed(good);
        const std::optional<DecodeResult> first = reader.Next();
        ASSERT_TRUE(first.has_value());
        ASSERT_TRUE(std::holds_alternative<DecodeError>(*first));
        EXPECT_EQ(std::get<DecodeError>(*first).Fault, c.fault);
        // Nothing after a bad frame is believed, not even a good one.
        EXPECT_FALSE(reader.Next().has_value());
    }
}

}  // namespace
