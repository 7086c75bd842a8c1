#pragma once

#include "core/layers.h"
static_assert(VK_LAYER >= VK_LAYER_LINK, "link/ sits above the code that includes it");

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/group_table.h"
#include "link/clock_status.h"
#include "platform/clock_health.h"

// The messages between a window and the service that sends for it, over a
// local socket. Each message is a frame: a 4-byte big-endian length, then
// that many bytes: the tag "VKMS", the format version, the kind and the
// kind's fields. Numbers are big-endian; a text is a 2-byte length and its bytes.
inline constexpr uint8_t kServiceMessageVersion = 2;
// Room for a status answer with all 100 clocks and its latest events.
inline constexpr size_t kMaxServiceFrame = 65536;

// Sent first by both sides: which program and, from the service, panel 2 of its link.
struct HelloMessage {
    std::string Program;  // "VelmKronvex-M 2.1"
    std::string Link;     // the service's panel 2, empty from a window
    bool operator==(const HelloMessage&) const = default;
};
// Window to service: the group to send from now on, as Apply left it.
struct HandOffMessage {
    int16_t Group = 0;
    GroupRecord Record;
    bool operator==(const HandOffMessage&) const = default;
};
// Service to window: the service's sender has taken the group.
struct TakenMessage {
    int16_t Group = 0;
    bool operator==(const TakenMessage&) const = default;
};
// Service to window: one of its status panels changed.
struct PanelMessage {
    int16_t Panel = 1;
    std::string Text;
    bool operator==(const PanelMessage&) const = default;
};
// Either side: the other one is not understood, with the reason; the
// connection ends after it.
struct RefusedMessage {
    std::string Reason;
    bool operator==(const RefusedMessage&) const = default;
};

// Anyone to the service, without a greeting: how are its line and its clocks?
struct StatusRequestMessage {
    bool operator==(const StatusRequestMessage&) const = default;
};

// Where the service's line stands.
enum class LineState : uint8_t {
    Sending,         // the line is open
    WaitingForLine,  // its serial device is not there (yet); tried again every few seconds
    LineInUse,       // another process of this machine sends on it
    CannotOpen,      // the link refused to open; tried again every few seconds
};
inline constexpr uint8_t kLineStateCount = 4;

// One clock in a status answer.
struct StatusClock {
    int16_t Clock = 0;
    int16_t RoundGroup = -1;  // the group that holds it in the round now; -1 for a clock outside it
    ClockRecord Record;
    bool operator==(const StatusClock&) const = default;
};

// At most this many of the latest link events travel in a status answer.
inline constexpr size_t kStatusEventLimit = 20;

// The service's answer to a status request.
struct StatusMessage {
    std::string Link;  // the service's link argument as the program reads it: "UDP5000", "COM1"
    std::string Line;  // "UDP:5000", "COM1 (/dev/ttyUSB0)"
    LineState State = LineState::Sending;
    std::string Detail;     // why the line does not send, as the link said it; empty when sending
    int64_t NowMs = 0;      // the service's UTC clock when it answered, ms since 1970
    int64_t StartedMs = 0;  // when the service started, likewise
    RoundProgress Progress;
    ClockHealth Health;               // the computer's clock, as the service's system reports it
    std::vector<StatusClock> Clocks;  // rising numbers: the clocks of the round and every clock sent to
    std::vector<LinkEvent> Events;    // the latest, oldest first
    bool operator==(const StatusMessage&) const = default;
};

// Anyone to the service, without a greeting: its groups as its sender has them.
struct GroupsRequestMessage {
    bool operator==(const GroupsRequestMessage&) const = default;
};
// Service to the asker: all 26 groups. Also to every window that edits for
// it, after an import changed them.
struct GroupsMessage {
    GroupTable Groups{};
    bool operator==(const GroupsMessage&) const = default;
};
// To the service: these groups replace theirs, all or none; the service
// stores them and hands them to its sender as an Apply would.
struct ImportGroupsMessage {
    std::vector<HandOffMessage> Groups;  // each letter once
    bool operator==(const ImportGroupsMessage&) const = default;
};
// Service to the importer: the groups are stored and on their way to the clocks.
struct ImportedMessage {
    int16_t Count = 0;
    std::string StoreFailure;  // why the store refused them (they are sent all the same); empty when stored
    bool operator==(const ImportedMessage&) const = default;
};

// Window to a system service: the manufacturing password as the operator
// typed it (UTF-8), for the service to check against its own stored hash.
struct UnlockMessage {
    std::string Password;
    bool operator==(const UnlockMessage&) const = default;
};
// Service to window: whether the password was right; from then on the
// service takes this window's manufacturing commands.
struct UnlockedMessage {
    bool Granted = false;
    bool operator==(const UnlockedMessage&) const = default;
};

using ServiceMessage = std::variant<HelloMessage, HandOffMessage, TakenMessage, PanelMessage, RefusedMessage,
                                    StatusRequestMessage, StatusMessage, GroupsRequestMessage, GroupsMessage,
                                    ImportGroupsMessage, ImportedMessage, UnlockMessage, UnlockedMessage>;

// The whole frame, length included.
[[nodiscard]] std::vector<uint8_t> EncodeServiceMessage(const ServiceMessage& message,
                                                        uint8_t version = kServiceMessageVersion);

enum class DecodeFault { Oversized, Foreign, OtherVersion, Malformed };

struct DecodeError {
    DecodeFault Fault = DecodeFault::Malformed;
    std::string Text;  // for the log, and for the other side in a RefusedMessage
    bool operator==(const DecodeError&) const = default;
};

using DecodeResult = std::variant<ServiceMessage, DecodeError>;

// Decodes one frame's body (the bytes after the length). A hand-off is
// checked field by field: a group letter A..Z, clock flags 0 or -1, zone and
// daylight positions in their tables, a text of at most 20 characters, a
// command 0..255 and a duration the window could have applied. A status
// answer likewise: known states, clocks 0..99 in rising order, counts that
// agree with each other.
[[nodiscard]] DecodeResult DecodeServiceMessage(std::span<const uint8_t> body);

// Cuts frames out of a byte stream. After an error no more frames come out:
// the connection is to be closed.
class ServiceFrameReader {
public:
    void Feed(std::span<const uint8_t> bytes);
    // The next complete message or error; nothing while a frame is incomplete.
    [[nodiscard]] std::optional<DecodeResult> Next();

private:
    std::vector<uint8_t> m_buffer;
    bool m_broken = false;
};
