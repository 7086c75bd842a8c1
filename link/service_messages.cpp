/*
 * Encodes and decodes the messages exchanged with the service. A frame is a 4-byte big-endian
 * length, followed by the tag bytes, a version byte, a kind byte, and the fields for that kind,
 * all big-endian. Writer appends fields and Reader reads them back, returning false instead of
 * reading past the end. EncodeServiceMessage writes a placeholder length and patches it at the
 * end. DecodeServiceMessage checks size, tag and version, checks the range of each field, and
 * rejects trailing bytes. ServiceFrameReader buffers a byte stream, cuts it into frames by their
 * lengths, and stops for good at the first bad frame.
 */
#include "service_messages.h"

#include <algorithm>
#include <array>

#include "core/zone_tables.h"

namespace {

// Every body starts with these four bytes. DecodeServiceMessage reports a body without them as
// Foreign.
constexpr std::array<uint8_t, 4> kTag = {'V', 'K', 'M', 'S'};
// These are the kind values sent after the version byte. The decoder's switch reports any other
// value as an unknown kind.
enum : uint8_t {
    kHello = 1,
    kHandOff = 2,
    kTaken = 3,
    kPanel = 4,
    kRefused = 5,
    kStatusRequest = 6,
    kStatus = 7,
    kGroupsRequest = 8,
    kGroups = 9,
    kImportGroups = 10,
    kImported = 11,
    kUnlock = 12,
    kUnlocked = 13,
};
// The packet's text field.
constexpr size_t kMaxDisplayText = 20;
// The longest text any field other than the display text may carry. Writer::Text cuts every text
// to this length, and Reader rejects a longer declared size.
constexpr size_t kMaxOtherText = 400;
// Three fields of at most 32767: hours, minutes and seconds.
constexpr int32_t kMaxDuration = 32767 * 3600 + 32767 * 60 + 32767;
// A packet carries the duration in three bytes.
constexpr int32_t kMaxPacketDuration = 0xFFFFFF;

// Appends each field to a byte vector, most significant byte first.
class Writer {
public:
    void Byte(uint8_t value) { m_bytes.push_back(value); }
    // Example: -2 is 0xFFFE, written as FF FE.
    void Int16(int16_t value) {
        const auto bits = static_cast<uint16_t>(value);
        Byte(static_cast<uint8_t>(bits >> 8));
        Byte(static_cast<uint8_t>(bits & 0xFF));
    }
    void Int32(int32_t value) {
        const auto bits = static_cast<uint32_t>(value);
        for (int shift = 24; shift >= 0; shift -= 8) Byte(static_cast<uint8_t>((bits >> shift) & 0xFF));
    }
    void Int64(int64_t value) {
        const auto bits = static_cast<uint64_t>(value);
        for (int shift = 56; shift >= 0; shift -= 8) Byte(static_cast<uint8_t>((bits >> shift) & 0xFF));
    }
    void Flag(bool value) { Byte(value ? 1 : 0); }
    // A text is an Int16 length followed by the raw bytes. It is cut at kMaxOtherText (400), so
    // the length always fits in an Int16.
    void Text(const std::string& text) {
        const size_t size = std::min<size_t>(text.size(), kMaxOtherText);
        Int16(static_cast<int16_t>(size));
        m_bytes.insert(m_bytes.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(size));
    }
    std::vector<uint8_t>& bytes() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// Reads fields in Writer's layout and advances m_at. A failed call may already have consumed some
// bytes, but every caller abandons the message on the first false.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
    bool Byte(uint8_t& value) {
        if (m_at >= m_bytes.size()) return false;
        value = m_bytes[m_at++];
        return true;
    }
    bool Int16(int16_t& value) {
        uint8_t high = 0;
        uint8_t low = 0;
        if (!Byte(high) || !Byte(low)) return false;
        // Rebuilds the two's-complement value: FF FE becomes 0xFFFE, which is -2.
        value = static_cast<int16_t>(static_cast<uint16_t>((high << 8) | low));
        return true;
    }
    bool Int32(int32_t& value) {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t byte = 0;
            if (!Byte(byte)) return false;
            bits = (bits << 8) | byte;
        }
        value = static_cast<int32_t>(bits);
        return true;
    }
    bool Int64(int64_t& value) {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) {
            uint8_t byte = 0;
            if (!Byte(byte)) return false;
            bits = (bits << 8) | byte;
        }
        value = static_cast<int64_t>(bits);
        return true;
    }
    // Only 0 and 1 are flags.
    bool Flag(bool& value) {
        uint8_t byte = 0;
        if (!Byte(byte) || byte > 1) return false;
        value = byte == 1;
        return true;
    }
    // Rejects a negative size (high bit set), a size above the limit, and a size larger than the
    // bytes left. The subtraction cannot wrap, because m_at never exceeds the span size.
    bool Text(std::string& text, size_t limit) {
        int16_t size = 0;
        if (!Int16(size) || size < 0 || static_cast<size_t>(size) > limit ||
            m_bytes.size() - m_at < static_cast<size_t>(size))
            return false;
        text.assign(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at),
                    m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at + static_cast<size_t>(size)));
        m_at += static_cast<size_t>(size);
        return true;
    }
    // The decoder uses this to reject bytes left over after a message.
    [[nodiscard]] bool AtEnd() const { return m_at == m_bytes.size(); }

private:
    std::span<const uint8_t> m_bytes;
    size_t m_at = 0;
};

// A record is written as a clock bitmap, the zone index, the daylight index, the display text, the
// command as Int16 and the duration as Int32. ReadRecord must read the fields in this order.
void WriteRecord(Writer& out, const GroupRecord& record) {
    // One bit per clock number, clock 0 in the top bit of the first byte.
    std::array<uint8_t, (kClockCount + 7) / 8> bits{};
    for (int clock = 0; clock < kClockCount; ++clock) {
        // Any non-zero entry counts as set. Example: clock 9 sets bits[1] |= 0x80 >> 1, which is
        // 0x40.
        if (record.Clocks[clock] != 0) bits[clock / 8] |= static_cast<uint8_t>(0x80 >> (clock % 8));
    }
    for (const uint8_t byte : bits) out.Byte(byte);
    out.Int16(record.ZoneIndex);
    out.Int16(record.DaylightIndex);
    out.Text(record.DisplayText);
    out.Int16(record.Command);
    out.Int32(record.Duration);
}

std::optional<std::string> ReadRecord(Reader& in, GroupRecord& record) {
    std::array<uint8_t, (kClockCount + 7) / 8> bits{};
    for (uint8_t& byte : bits) {
        if (!in.Byte(byte)) return "the clock list is cut short";
    }
    // The low four bits of the last byte must be clear; a set bit there is reported as a clock
    // number above 99.
    if ((bits.back() & 0x0F) != 0) return "clock numbers above 99";
    for (int clock = 0; clock < kClockCount; ++clock)
        record.Clocks[clock] = (bits[clock / 8] & (0x80 >> (clock % 8))) != 0 ? int16_t{-1} : int16_t{0};
    if (!in.Int16(record.ZoneIndex) || !in.Int16(record.DaylightIndex)) return "the zone is cut short";
    if (record.ZoneIndex < 0 || record.ZoneIndex >= kZoneCount) return "no such time zone";
    if (record.DaylightIndex < 0 || record.DaylightIndex >= kDaylightCount) return "no such daylight rule";
    // The display text is limited to 20 bytes here, tighter than the 400 that Writer::Text allows.
    if (!in.Text(record.DisplayText, kMaxDisplayText)) return "the display text is longer than 20 characters";
    if (!in.Int16(record.Command) || !in.Int32(record.Duration)) return "the record is cut short";
    // The command travels as Int16, but only 0..255 is accepted.
    if (record.Command < 0 || record.Command > 255) return "no such command";
    if (record.Duration < 0 || record.Duration > kMaxDuration) return "no such duration";
    // FirstClock is not sent. It is recomputed as the lowest set clock, or -1 when no clock is
    // set.
    record.FirstClock = -1;
    for (int16_t clock = 0; clock < kClockCount && record.FirstClock == -1; ++clock) {
        if (record.Clocks[clock] != 0) record.FirstClock = clock;
    }
    return std::nullopt;
}

// ReadStatus reads these fields in exactly this order, so a field added here must be added there
// at the same place.
void WriteStatus(Writer& out, const StatusMessage& status) {
    out.Text(status.Link);
    out.Text(status.Line);
    out.Byte(static_cast<uint8_t>(status.State));
    out.Text(status.Detail);
    out.Int64(status.NowMs);
    out.Int64(status.StartedMs);
    out.Int64(status.Progress.Round);
    // Done and InCycle are narrowed to Int16. ReadStatus accepts them only when 0 ≤ done ≤ inCycle
    // ≤ kClockCount.
    out.Int16(static_cast<int16_t>(status.Progress.Done));
    out.Int16(static_cast<int16_t>(status.Progress.InCycle));
    out.Int64(status.Progress.LastRoundEndMs);
    out.Int64(status.Progress.FullRoundMs);
    out.Byte(static_cast<uint8_t>(status.Health.sync));
    // Each optional is written as a flag plus 8 bytes, with 0 when absent, so the layout is the
    // same whether or not a value is present.
    for (const std::optional<int64_t>& error :
         {status.Health.estimatedErrorMicroseconds, status.Health.maximumErrorMicroseconds}) {
        out.Flag(error.has_value());
        out.Int64(error.value_or(0));
    }
    // The count and the loop share the same cap, so the count always matches the clocks that
    // follow.
    out.Int16(static_cast<int16_t>(std::min<size_t>(status.Clocks.size(), kClockCount)));
    for (size_t i = 0; i < status.Clocks.size() && i < kClockCount; ++i) {
        const StatusClock& clock = status.Clocks[i];
        const ClockRecord& record = clock.Record;
        out.Int16(clock.Clock);
        out.Int16(clock.RoundGroup);
        out.Flag(record.Sent);
        out.Int16(record.Group);
        out.Int64(record.WhenMs);
        out.Byte(record.Command);
        out.Int16(record.ZoneIndex);
        out.Byte(record.ZoneCode);
        out.Int16(record.DaylightIndex);
        out.Byte(record.DaylightCode);
        // The text is written byte by byte with no length. ReadStatusClock reads back exactly 20
        // bytes, so the two agree only while Text holds 20.
        for (const char c : record.Text) out.Byte(static_cast<uint8_t>(c));
        out.Int32(record.Duration);
        out.Flag(record.WriteOk);
        out.Text(record.Failure);
        out.Int64(static_cast<int64_t>(record.PacketsSent));
        out.Int64(static_cast<int64_t>(record.PacketsFailed));
    }
    // Example: with 50 events and a limit L below 50, the loop starts at index 50 − L and sends
    // the newest L. With fewer events it starts at 0.
    const size_t events = std::min(status.Events.size(), kStatusEventLimit);
    out.Int16(static_cast<int16_t>(events));
    // The latest ones, when there are more.
    for (size_t i = status.Events.size() - events; i < status.Events.size(); ++i) {
        const LinkEvent& event = status.Events[i];
        out.Int64(event.WhenMs);
        out.Byte(static_cast<uint8_t>(event.Kind));
        out.Text(event.Text);
    }
}

// All fields are read before any range check, so a short clock is reported as cut short rather
// than as a bad value.
std::optional<std::string> ReadStatusClock(Reader& in, StatusClock& clock) {
    ClockRecord& record = clock.Record;
    int64_t sent = 0;
    int64_t failed = 0;
    uint8_t text[20] = {};
    bool read = in.Int16(clock.Clock) && in.Int16(clock.RoundGroup) && in.Flag(record.Sent) &&
                in.Int16(record.Group) && in.Int64(record.WhenMs) && in.Byte(record.Command) &&
                in.Int16(record.ZoneIndex) && in.Byte(record.ZoneCode) && in.Int16(record.DaylightIndex) &&
                in.Byte(record.DaylightCode);
    for (uint8_t& byte : text) read = read && in.Byte(byte);
    read = read && in.Int32(record.Duration) && in.Flag(record.WriteOk) &&
           in.Text(record.Failure, kMaxOtherText) && in.Int64(sent) && in.Int64(failed);
    if (!read) return "a clock of the status is cut short";
    // The text is copied into the record only after every field was read.
    std::copy(std::begin(text), std::end(text), record.Text.begin());
    if (clock.Clock < 0 || clock.Clock >= kClockCount) return "no such clock";
    // A group of -1 passes, as does any value from 0 to kGroupCount − 1.
    if (record.Group < -1 || record.Group >= kGroupCount || clock.RoundGroup < -1 ||
        clock.RoundGroup >= kGroupCount)
        return "no such group";
    if (record.ZoneIndex < 0 || record.ZoneIndex >= kZoneCount) return "no such time zone";
    if (record.DaylightIndex < 0 || record.DaylightIndex >= kDaylightCount) return "no such daylight rule";
    // Here the limit is the packet's three-byte field (0xFFFFFF, 16777215), not the larger
    // kMaxDuration used for group records.
    if (record.Duration < 0 || record.Duration > kMaxPacketDuration) return "no such duration";
    // Example: sent 10 with failed 3 passes; failed 11 with sent 10 is rejected.
    if (sent < 0 || failed < 0 || failed > sent) return "packet counts that do not add up";
    if (!record.Sent && sent != 0) return "packets counted for a clock never sent to";
    record.PacketsSent = static_cast<uint64_t>(sent);
    record.PacketsFailed = static_cast<uint64_t>(failed);
    return std::nullopt;
}

std::optional<std::string> ReadStatus(Reader& in, StatusMessage& status) {
    uint8_t state = 0;
    int16_t done = 0;
    int16_t inCycle = 0;
    uint8_t sync = 0;
    if (!in.Text(status.Link, kMaxOtherText) || !in.Text(status.Line, kMaxOtherText) || !in.Byte(state) ||
        !in.Text(status.Detail, kMaxOtherText) || !in.Int64(status.NowMs) || !in.Int64(status.StartedMs) ||
        !in.Int64(status.Progress.Round) || !in.Int16(done) || !in.Int16(inCycle) ||
        !in.Int64(status.Progress.LastRoundEndMs) || !in.Int64(status.Progress.FullRoundMs) || !in.Byte(sync))
        return "status cut short";
    if (state >= kLineStateCount) return "no such line state";
    status.State = static_cast<LineState>(state);
    // The round number must be at least 1, and LastRoundEndMs may be -1.
    if (inCycle < 0 || inCycle > kClockCount || done < 0 || done > inCycle || status.Progress.Round < 1 ||
        status.Progress.LastRoundEndMs < -1 || status.Progress.FullRoundMs < 0)
        return "a round that does not add up";
    status.Progress.Done = done;
    status.Progress.InCycle = inCycle;
    // Any byte above NotSynchronised's value is rejected before the cast.
    if (sync > static_cast<uint8_t>(ClockSync::NotSynchronised)) return "no such clock-sync state";
    status.Health.sync = static_cast<ClockSync>(sync);
    for (std::optional<int64_t>* error :
         {&status.Health.estimatedErrorMicroseconds, &status.Health.maximumErrorMicroseconds}) {
        bool present = false;
        int64_t value = 0;
        if (!in.Flag(present) || !in.Int64(value)) return "status cut short";
        // When the flag is 0, the 8 value bytes are still consumed but the optional is left as it
        // was.
        if (present) *error = value;
    }
    int16_t clocks = 0;
    if (!in.Int16(clocks)) return "status cut short";
    if (clocks < 0 || clocks > kClockCount) return "more clocks than there are";
    for (int16_t i = 0; i < clocks; ++i) {
        StatusClock clock;
        if (const std::optional<std::string> fault = ReadStatusClock(in, clock)) return fault;
        // Clock numbers must strictly ascend, which rejects duplicates as well as disorder.
        if (!status.Clocks.empty() && clock.Clock <= status.Clocks.back().Clock) return "clocks out of order";
        status.Clocks.push_back(std::move(clock));
    }
    int16_t events = 0;
    if (!in.Int16(events)) return "status cut short";
    if (events < 0 || static_cast<size_t>(events) > kStatusEventLimit) return "too many events";
    for (int16_t i = 0; i < events; ++i) {
        LinkEvent event;
        uint8_t kind = 0;
        if (!in.Int64(event.WhenMs) || !in.Byte(kind) || !in.Text(event.Text, kMaxOtherText))
            return "an event of the status is cut short";
        // Event kinds above HandOff are rejected before the cast.
        if (kind > static_cast<uint8_t>(LinkEventKind::HandOff)) return "no such event";
        event.Kind = static_cast<LinkEventKind>(kind);
        status.Events.push_back(std::move(event));
    }
    return std::nullopt;
}

DecodeError Malformed(const std::string& what) {
    return {DecodeFault::Malformed, "malformed message: " + what};
}

}  // namespace

// The encoder checks nothing. Texts are cut to 400 bytes and lists are capped, so checking ranges
// is left to the receiver's DecodeServiceMessage.
std::vector<uint8_t> EncodeServiceMessage(const ServiceMessage& message, uint8_t version) {
    Writer out;
    // This space is reserved for the length, which is written once the size of the frame is known.
    for (int i = 0; i < 4; ++i) out.Byte(0);  // the length, filled in below
    for (const uint8_t byte : kTag) out.Byte(byte);
    out.Byte(version);
    if (const auto* hello = std::get_if<HelloMessage>(&message)) {
        out.Byte(kHello);
        out.Text(hello->Program);
        out.Text(hello->Link);
    } else if (const auto* handOff = std::get_if<HandOffMessage>(&message)) {
        out.Byte(kHandOff);
        out.Int16(handOff->Group);
        WriteRecord(out, handOff->Record);
    } else if (const auto* taken = std::get_if<TakenMessage>(&message)) {
        out.Byte(kTaken);
        out.Int16(taken->Group);
    } else if (const auto* panel = std::get_if<PanelMessage>(&message)) {
        out.Byte(kPanel);
        out.Int16(panel->Panel);
        out.Text(panel->Text);
    } else if (const auto* refused = std::get_if<RefusedMessage>(&message)) {
        out.Byte(kRefused);
        out.Text(refused->Reason);
    } else if (std::holds_alternative<StatusRequestMessage>(message)) {
        out.Byte(kStatusRequest);
    } else if (std::holds_alternative<GroupsRequestMessage>(message)) {
        out.Byte(kGroupsRequest);
    } else if (const auto* groups = std::get_if<GroupsMessage>(&message)) {
        out.Byte(kGroups);
        // No count comes first. The decoder fills exactly as many records as a default
        // GroupsMessage::Groups holds, so both sides must use that same number.
        for (const GroupRecord& record : groups->Groups) WriteRecord(out, record);
    } else if (const auto* import = std::get_if<ImportGroupsMessage>(&message)) {
        out.Byte(kImportGroups);
        // The count is capped at kGroupCount, but the decoder accepts only 1..kGroupCount, so an
        // import with no groups is encoded yet rejected on arrival.
        out.Int16(static_cast<int16_t>(std::min<size_t>(import->Groups.size(), kGroupCount)));
        for (size_t i = 0; i < import->Groups.size() && i < kGroupCount; ++i) {
            out.Int16(import->Groups[i].Group);
            WriteRecord(out, import->Groups[i].Record);
        }
    } else if (const auto* unlock = std::get_if<UnlockMessage>(&message)) {
        out.Byte(kUnlock);
        out.Text(unlock->Password);
    } else if (const auto* unlocked = std::get_if<UnlockedMessage>(&message)) {
        out.Byte(kUnlocked);
        out.Flag(unlocked->Granted);
    } else if (const auto* imported = std::get_if<ImportedMessage>(&message)) {
        out.Byte(kImported);
        out.Int16(imported->Count);
        out.Text(imported->StoreFailure);
    } else if (const auto* status = std::get_if<StatusMessage>(&message)) {
        out.Byte(kStatus);
        WriteStatus(out, *status);
    }
    std::vector<uint8_t>& bytes = out.bytes();
    // The length covers everything after its own 4 bytes. Example: a status request is tag 4 +
    // version 1 + kind 1 = 6, written as 00 00 00 06.
    const auto length = static_cast<uint32_t>(bytes.size() - 4);
    for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (24 - 8 * i));
    return bytes;
}

// The body is a frame without its 4-byte length prefix.
DecodeResult DecodeServiceMessage(std::span<const uint8_t> body) {
    if (body.size() > kMaxServiceFrame)
        return DecodeError{DecodeFault::Oversized, "message of " + std::to_string(body.size()) + " bytes"};
    // The body needs at least the tag plus the version and kind bytes, which is 6 bytes.
    if (body.size() < kTag.size() + 2 || !std::equal(kTag.begin(), kTag.end(), body.begin()))
        return DecodeError{DecodeFault::Foreign, "not a VelmKronvex-M message"};
    const uint8_t version = body[kTag.size()];
    if (version != kServiceMessageVersion)
        return DecodeError{DecodeFault::OtherVersion, "message format " + std::to_string(version) +
                                                          " where this program speaks format " +
                                                          std::to_string(kServiceMessageVersion)};
    const uint8_t kind = body[kTag.size() + 1];
    // Field reading starts just after the kind byte.
    Reader in(body.subspan(kTag.size() + 2));
    ServiceMessage message;
    switch (kind) {
        case kHello: {
            HelloMessage hello;
            if (!in.Text(hello.Program, kMaxOtherText) || !in.Text(hello.Link, kMaxOtherText))
                return Malformed("greeting cut short");
            message = hello;
            break;
        }
        case kHandOff: {
            HandOffMessage handOff;
            if (!in.Int16(handOff.Group)) return Malformed("hand-off cut short");
            if (handOff.Group < 0 || handOff.Group >= kGroupCount) return Malformed("no such group");
            if (const std::optional<std::string> fault = ReadRecord(in, handOff.Record))
                return Malformed(*fault);
            message = handOff;
            break;
        }
        case kTaken: {
            TakenMessage taken;
            if (!in.Int16(taken.Group)) return Malformed("taken cut short");
            if (taken.Group < 0 || taken.Group >= kGroupCount) return Malformed("no such group");
            message = taken;
            break;
        }
        case kPanel: {
            PanelMessage panel;
            if (!in.Int16(panel.Panel) || !in.Text(panel.Text, kMaxOtherText))
                return Malformed("panel cut short");
            // Only panels 1 to 4 exist.
            if (panel.Panel < 1 || panel.Panel > 4) return Malformed("no such panel");
            message = panel;
            break;
        }
        case kRefused: {
            RefusedMessage refused;
            if (!in.Text(refused.Reason, kMaxOtherText)) return Malformed("refusal cut short");
            message = refused;
            break;
        }
        case kStatusRequest:
            message = StatusRequestMessage{};
            break;
        case kStatus: {
            StatusMessage status;
            if (const std::optional<std::string> fault = ReadStatus(in, status)) return Malformed(*fault);
            message = std::move(status);
            break;
        }
        case kGroupsRequest:
            message = GroupsRequestMessage{};
            break;
        case kGroups: {
            GroupsMessage groups;
            // Reads one record for each slot of the default GroupsMessage::Groups; see the
            // encoder.
            for (GroupRecord& record : groups.Groups) {
                if (const std::optional<std::string> fault = ReadRecord(in, record)) return Malformed(*fault);
            }
            message = std::move(groups);
            break;
        }
        case kImportGroups: {
            ImportGroupsMessage import;
            int16_t count = 0;
            if (!in.Int16(count)) return Malformed("import cut short");
            // An import carries between 1 and kGroupCount groups.
            if (count < 1 || count > kGroupCount)
                return Malformed("an import of " + std::to_string(count) + " groups");
            std::array<bool, kGroupCount> seen{};
            for (int16_t i = 0; i < count; ++i) {
                HandOffMessage group;
                if (!in.Int16(group.Group)) return Malformed("import cut short");
                if (group.Group < 0 || group.Group >= kGroupCount) return Malformed("no such group");
                // The seen array rejects any group number that appears twice in one import.
                if (seen[static_cast<size_t>(group.Group)]) return Malformed("a group imported twice");
                seen[static_cast<size_t>(group.Group)] = true;
                if (const std::optional<std::string> fault = ReadRecord(in, group.Record))
                    return Malformed(*fault);
                import.Groups.push_back(std::move(group));
            }
            message = std::move(import);
            break;
        }
        case kImported: {
            ImportedMessage imported;
            if (!in.Int16(imported.Count) || !in.Text(imported.StoreFailure, kMaxOtherText))
                return Malformed("imported cut short");
            if (imported.Count < 0 || imported.Count > kGroupCount) return Malformed("no such count");
            message = imported;
            break;
        }
        case kUnlock: {
            UnlockMessage unlock;
            if (!in.Text(unlock.Password, kMaxOtherText)) return Malformed("password cut short");
            message = std::move(unlock);
            break;
        }
        case kUnlocked: {
            UnlockedMessage unlocked;
            if (!in.Flag(unlocked.Granted)) return Malformed("answer cut short");
            message = unlocked;
            break;
        }
        default:
            return Malformed("unknown kind " + std::to_string(kind));
    }
    // Every kind must use exactly its own bytes; anything left over makes the message malformed.
    if (!in.AtEnd()) return Malformed("bytes after the end");
    return message;
}

// Once the reader is broken, fed bytes are dropped and never buffered.
void ServiceFrameReader::Feed(std::span<const uint8_t> bytes) {
    if (!m_broken) m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
}

// Returns nothing until a whole frame is buffered. One Feed may bring several frames, so the
// caller repeats Next until it returns nothing.
std::optional<DecodeResult> ServiceFrameReader::Next() {
    if (m_broken || m_buffer.size() < 4) return std::nullopt;
    uint32_t length = 0;
    for (size_t i = 0; i < 4; ++i) length = (length << 8) | m_buffer[i];
    // The length is checked before waiting for the body, so an oversized header cannot make the
    // buffer grow toward that length.
    if (length > kMaxServiceFrame) {
        m_broken = true;
        m_buffer.clear();
        return DecodeError{DecodeFault::Oversized, "message of " + std::to_string(length) + " bytes"};
    }
    // Example: a header that says 10 with only 4 + 7 bytes buffered waits for more.
    if (m_buffer.size() - 4 < length) return std::nullopt;
    const std::vector<uint8_t> body(m_buffer.begin() + 4, m_buffer.begin() + 4 + length);
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + 4 + length);
    DecodeResult result = DecodeServiceMessage(body);
    // After any decode error, the buffer is emptied and m_broken stays set, so no later frame is
    // decoded.
    if (std::holds_alternative<DecodeError>(result)) {
        m_broken = true;
        m_buffer.clear();
    }
    return result;
}
