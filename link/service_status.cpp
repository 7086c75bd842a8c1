/*
 * Builds a status answer from the sender's clock status and line report, merges a received answer
 * into a window's snapshot, and renders answers for people and for monitoring tools. The
 * renderings are a one-line verdict with performance data followed by a clock table, a JSON
 * object, and sentences about the remote sender. JudgeStatus decides the verdict, and StatusReport
 * and StatusJson each start from it, so the text and the JSON agree on status, exit code and
 * reasons. Texts from the link arrive as Latin-1 and may span lines, so Utf8Line folds and
 * converts most of them first. JsonString then makes every JSON string valid UTF-8 whatever it is
 * given.
 */
#include "service_status.h"

#include <algorithm>
#include <cstdio>

#include "core/clock_health_report.h"
#include "core/daylight_rules.h"
#include "core/latin1.h"
#include "core/zone_tables.h"

namespace {

constexpr const char* kPluginName = "VELMKRONVEX";
// These words are looked up by exit code, so their order has to follow the kStatus constants used
// by JudgeStatus and the Unknown texts.
constexpr const char* kVerdictWords[] = {"OK", "WARNING", "CRITICAL", "UNKNOWN"};

// A text of several lines (the link's messages break them with CR) on one line.
std::string OneLine(const std::string& text) {
    std::string line;
    for (const char c : text) {
        // Each CR or LF becomes a space, preceded by ';' unless the line is empty or already ends
        // in a space. For example, "Port closed\rRetry" gives "Port closed; Retry", and a CR LF
        // pair gives ";" followed by two spaces.
        if (c == '\r' || c == '\n') {
            if (!line.empty() && line.back() != ' ') line += ';';
            line += ' ';
        } else {
            line += c;
        }
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == ';')) line.pop_back();
    return line;
}

// Folding comes before conversion because the fold works on single bytes, and in Latin-1 each byte
// is a whole character.
std::string Utf8Line(const std::string& latin1) {
    return Latin1ToUtf8(OneLine(latin1));
}

// A count with its noun: 1 gives "1 clock" and 0 gives "0 clocks".
std::string Plural(int64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string Decimal(double value, int places) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", places, value);
    return text;
}

// Pads to at least width bytes, left-aligned unless right is set; a longer text is returned whole,
// which pushes the rest of its table row to the right.
std::string Padded(std::string text, size_t width, bool right = false) {
    if (text.size() >= width) return text;
    const std::string fill(width - text.size(), ' ');
    return right ? fill + text : text + fill;
}

// Any value outside 0..kGroupCount-1, including the -1 of a clock outside the round, shows as "-".
std::string GroupText(int16_t group) {
    return group >= 0 && group < kGroupCount ? LetterOfGroup(group) : std::string("-");
}

// The age of the oldest last packet among the round's clocks; a clock not
// yet sent to counts from the service's start. Nothing for an empty round.
std::optional<int64_t> OldestAgeMs(const StatusMessage& status) {
    std::optional<int64_t> oldest;
    for (const StatusClock& clock : status.Clocks) {
        if (clock.RoundGroup == -1) continue;
        const int64_t since = clock.Record.Sent ? clock.Record.WhenMs : status.StartedMs;
        const int64_t age = std::max<int64_t>(0, status.NowMs - since);
        // value_or(0) lets the first age replace the empty start. Ages are clamped at zero, so
        // NowMs 5000 with WhenMs 5200 gives 0.
        oldest = std::max(oldest.value_or(0), age);
    }
    return oldest;
}

// Lists round clocks whose latest write failed, in the answer's order; a clock that was never sent
// to is not counted.
std::vector<const StatusClock*> FailingClocks(const StatusMessage& status) {
    std::vector<const StatusClock*> failing;
    for (const StatusClock& clock : status.Clocks) {
        if (clock.RoundGroup != -1 && clock.Record.Sent && !clock.Record.WriteOk) failing.push_back(&clock);
    }
    return failing;
}

// Unknown, and any value outside the enum, give "unknown".
std::string SyncWord(ClockSync sync) {
    switch (sync) {
        case ClockSync::Synchronised:
            return "synchronised";
        case ClockSync::NotSynchronised:
            return "not synchronised";
        case ClockSync::Unknown:
            break;
    }
    return "unknown";
}

// Valid UTF-8 stays; any other byte becomes U+FFFD, so the JSON is always UTF-8.
std::string JsonString(const std::string& utf8) {
    std::string out = "\"";
    size_t i = 0;
    while (i < utf8.size()) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        size_t length = 0;
        // The lead byte sets the sequence length. Bytes 0x80..0xC1 (stray continuations and
        // overlong two-byte leads) and 0xF5..0xFF leave the length at 0, so they are replaced.
        if (byte < 0x80) {
            length = 1;
        } else if (byte >= 0xC2 && byte <= 0xDF) {
            length = 2;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            length = 3;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            length = 4;
        }
        bool valid = length > 0 && i + length <= utf8.size();
        for (size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
        // Rejects three-byte overlongs (E0 followed by a byte below A0) and the surrogate range
        // (ED followed by A0 or above).
        if (valid && length == 3) {
            const auto second = static_cast<unsigned char>(utf8[i + 1]);
            valid = !(byte == 0xE0 && second < 0xA0) && !(byte == 0xED && second >= 0xA0);
        }
        // Rejects four-byte overlongs (F0 followed by a byte below 90) and values past U+10FFFF
        // (F4 followed by 90 or above).
        if (valid && length == 4) {
            const auto second = static_cast<unsigned char>(utf8[i + 1]);
            valid = !(byte == 0xF0 && second < 0x90) && !(byte == 0xF4 && second >= 0x90);
        }
        // Only the one bad byte is replaced and scanning resumes at the next byte, so a truncated
        // three-byte sequence of two bytes yields two replacements.
        if (!valid) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        if (length == 1) {
            if (byte == '"' || byte == '\\') {
                out += '\\';
                out += static_cast<char>(byte);
            } else if (byte < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                out += escaped;
            } else {
                out += static_cast<char>(byte);
            }
        } else {
            out.append(utf8, i, length);
        }
        i += length;
    }
    return out + "\"";
}

// Relies on UtcText's fixed layout: index 10 is the space between date and time. It becomes 'T',
// and an appended 'Z' marks UTC, giving the ISO 8601 form.
std::string JsonTime(int64_t ms) {
    std::string text = UtcText(ms);
    text[10] = 'T';
    return JsonString(text + "Z");
}

// Milliseconds as a JSON number of seconds (1500 gives 1.500), or null when there is no value.
std::string JsonSeconds(std::optional<int64_t> ms) {
    return ms ? Decimal(static_cast<double>(*ms) / 1000.0, 3) : std::string("null");
}

// Microseconds as seconds with six places (250 gives 0.000250), or null when there is no value.
std::string JsonMicroseconds(std::optional<int64_t> us) {
    return us ? Decimal(static_cast<double>(*us) / 1e6, 6) : std::string("null");
}

// HandOff, and any value outside the enum, give "hand-off".
std::string EventKindWord(LinkEventKind kind) {
    switch (kind) {
        case LinkEventKind::SetUp:
            return "set-up";
        case LinkEventKind::SetUpFailed:
            return "set-up failed";
        case LinkEventKind::WriteFailed:
            return "write failed";
        case LinkEventKind::WriteRecovered:
            return "write recovered";
        case LinkEventKind::HandOff:
            break;
    }
    return "hand-off";
}

// Returns the last packet's text with leading and trailing spaces cut and Latin-1 turned into
// UTF-8. It is empty for a clock never sent to or for a text made only of spaces.
std::string DisplayText(const ClockRecord& record) {
    if (!record.Sent) return "";
    std::string text(record.Text.begin(), record.Text.end());
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return Latin1ToUtf8(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

}  // namespace

// Copies the line report and the two times, keeps Detail only while the line does not send, and
// lists in rising order every clock that is in the round or has been sent to, each with its round
// group or -1, plus the newest events.
StatusMessage BuildStatusMessage(const ClockStatus& status, const LineReport& line, const ClockHealth& health,
                                 int64_t nowMs, int64_t startedMs) {
    StatusMessage message;
    message.Link = line.Link;
    message.Line = line.Line;
    message.State = line.State;
    message.Detail = line.State == LineState::Sending ? std::string() : line.Detail;
    message.NowMs = nowMs;
    message.StartedMs = startedMs;
    message.Progress = status.Progress();
    message.Health = health;
    for (int clock = 0; clock < kClockCount; ++clock) {
        const ClockRecord& record = status.Clocks()[static_cast<size_t>(clock)];
        const bool inRound = status.InCycle().test(static_cast<size_t>(clock));
        // A clock neither in the round nor ever sent to has nothing to show and is left out.
        if (!inRound && !record.Sent) continue;
        message.Clocks.push_back(
            {static_cast<int16_t>(clock), inRound ? status.CycleGroup(clock) : int16_t{-1}, record});
    }
    const std::deque<LinkEvent>& events = status.Events();
    // Keeps the newest kStatusEventLimit events. With 35 held, first is 15 and events 15..34 are
    // copied; with 8 held, first is 0 and all are copied.
    const size_t first = events.size() - std::min(events.size(), kStatusEventLimit);
    message.Events.assign(events.begin() + static_cast<std::ptrdiff_t>(first), events.end());
    return message;
}

// Rebuilds a window's snapshot from a service's answer. Zone and daylight codes come from the
// group table passed in, and the earlier snapshot's events, event count and version carry over.
ClockStatusSnapshot SnapshotOfService(const StatusMessage& status, const GroupTable& groups,
                                      const ClockStatusSnapshot& before) {
    ClockStatusSnapshot snapshot;
    int64_t latestMs = -1;
    for (const StatusClock& clock : status.Clocks) {
        // Clock numbers outside 0..kClockCount-1 are skipped so they cannot index past the
        // snapshot's arrays.
        if (clock.Clock < 0 || clock.Clock >= kClockCount) continue;
        const auto c = static_cast<size_t>(clock.Clock);
        snapshot.Clocks[c] = clock.Record;
        // The link is failing while its latest write failed.
        if (clock.Record.Sent && clock.Record.WhenMs >= latestMs) {
            // Because the test is >=, a tie goes to the later clock in the list, so among writes
            // in the same millisecond the highest-numbered clock decides.
            latestMs = clock.Record.WhenMs;
            snapshot.WriteFailing = !clock.Record.WriteOk;
        }
        // A clock outside the round, or with a round group out of range, keeps its record but is
        // neither marked in the cycle nor counted in a group.
        if (clock.RoundGroup < 0 || clock.RoundGroup >= kGroupCount) continue;
        snapshot.InCycle.set(c);
        snapshot.CycleGroup[c] = clock.RoundGroup;
        const GroupRecord& group = groups[static_cast<size_t>(clock.RoundGroup)];
        GroupCodes& codes = snapshot.Groups[static_cast<size_t>(clock.RoundGroup)];
        ++codes.Clocks;
        // Each clock of the same group rewrites the same zone and daylight values, taken from the
        // groups passed in rather than from the answer.
        codes.ZoneIndex = group.ZoneIndex;
        codes.ZoneCode = ZoneCode(group.ZoneIndex);
        codes.DaylightIndex = group.DaylightIndex;
        codes.DaylightCode = DaylightCode(group.DaylightIndex);
    }
    snapshot.Progress = status.Progress;
    snapshot.Health = status.Health;

    // The answer carries the latest events: those after the last one shown are new.
    snapshot.Events = before.Events;
    snapshot.EventsAdded = before.EventsAdded;
    size_t fresh = 0;
    if (!before.Events.empty()) {
        // Counts the answer's events that come after the newest one already shown, searching from
        // the end: if that event is the answer's third-last, fresh is 2. If it is not found, seen
        // is rend and every event in the answer counts as fresh.
        const auto seen = std::find(status.Events.rbegin(), status.Events.rend(), before.Events.back());
        fresh = static_cast<size_t>(seen - status.Events.rbegin());
    } else {
        fresh = status.Events.size();
    }
    for (size_t i = status.Events.size() - fresh; i < status.Events.size(); ++i) {
        // Holds at most kLinkEventCapacity events by dropping the oldest, while EventsAdded rises
        // for every appended event, kept or later dropped.
        if (snapshot.Events.size() == kLinkEventCapacity) snapshot.Events.pop_front();
        snapshot.Events.push_back(status.Events[i]);
        ++snapshot.EventsAdded;
    }

    RemoteSender& remote = snapshot.Remote;
    // Marks the snapshot as answered and stamps it with the service's own time, which
    // RemoteSenderText later shows as the answer time.
    remote.Source = RemoteSender::State::Answering;
    remote.Line = Latin1ToUtf8(status.Line);
    remote.LineState = LineStateText(status.State);
    remote.Detail = Utf8Line(status.Detail);
    remote.AnsweredMs = status.NowMs;
    snapshot.Version = before.Version;
    return snapshot;
}

// Produces the sentence telling where the shown status comes from: nothing for a local sender, a
// note while asking, the line and answer time once answered, and a NOT current warning when
// silent. An AnsweredMs below zero means no answer yet, and the time and age parts are then left
// out.
std::string RemoteSenderText(const RemoteSender& remote, int64_t nowMs) {
    const std::string service = "the service that sends to the clocks";
    const std::string answered =
        remote.AnsweredMs < 0 ? std::string() : UtcText(remote.AnsweredMs).substr(0, 19) + " UTC";
    switch (remote.Source) {
        case RemoteSender::State::Local:
            return {};
        case RemoteSender::State::Asking:
            if (remote.AnsweredMs < 0) return "Asking " + service + " for its status.";
            return "Asking " + service + " for its status. What follows is as it answered at " + answered +
                   ", " + FormatAge(nowMs - remote.AnsweredMs) + " ago.";
        case RemoteSender::State::Answering: {
            std::string line = remote.Line + ", " + remote.LineState;
            if (!remote.Detail.empty()) line += " (" + remote.Detail + ")";
            return "Status of " + service + ": " + line + "; as it answered at " + answered + ".";
        }
        // Silent, and any value outside the enum, fall through to the does-not-answer text.
        case RemoteSender::State::Silent:
            break;
    }
    std::string text = "The service that sends to the clocks does not answer (" + remote.Problem + ")";
    if (remote.AnsweredMs < 0) return text + ": its status cannot be shown.";
    return text + ". What follows is as it answered at " + answered + ", " +
           FormatAge(nowMs - remote.AnsweredMs) + " ago: NOT current.";
}

// Warns when the service is silent or answered with a line that is not sending. The check compares
// the stored state text, so it depends on LineStateText's wording.
bool RemoteSenderWarns(const RemoteSender& remote) {
    return remote.Source == RemoteSender::State::Silent ||
           (remote.Source == RemoteSender::State::Answering &&
            remote.LineState != LineStateText(LineState::Sending));
}

// Any line state other than sending makes the verdict critical. Each other finding only adds a
// reason, and reasons without a critical turn an OK exit code into a warning: while sending, one
// failing clock and an unsynchronised computer clock give two reasons and a warning.
StatusVerdict JudgeStatus(const StatusMessage& status) {
    StatusVerdict verdict;
    if (status.State != LineState::Sending) {
        verdict.ExitCode = kStatusCritical;
        std::string reason = Utf8Line(status.Line) + " not sending: " + LineStateText(status.State);
        if (!status.Detail.empty()) reason += " (" + Utf8Line(status.Detail) + ")";
        verdict.Reasons.push_back(reason);
    }
    const std::vector<const StatusClock*> failing = FailingClocks(status);
    if (failing.size() == 1) {
        verdict.Reasons.push_back("clock " + std::to_string(failing[0]->Clock) + ": the last write failed (" +
                                  Utf8Line(failing[0]->Record.Failure) + ")");
    } else if (failing.size() > 1) {
        verdict.Reasons.push_back(std::to_string(failing.size()) + " clocks failed their last write, clock " +
                                  std::to_string(failing[0]->Clock) + " first (" +
                                  Utf8Line(failing[0]->Record.Failure) + ")");
    }
    if (status.Health.sync == ClockSync::NotSynchronised)
        verdict.Reasons.push_back("the computer's clock is not synchronised");
    if (verdict.ExitCode == kStatusOk && !verdict.Reasons.empty()) verdict.ExitCode = kStatusWarning;
    return verdict;
}

// These words are shared by the reports, the JSON and RemoteSenderWarns. CannotOpen, and any value
// outside the enum, give "cannot open".
std::string LineStateText(LineState state) {
    switch (state) {
        case LineState::Sending:
            return "sending";
        case LineState::WaitingForLine:
            return "waiting for the line";
        case LineState::LineInUse:
            return "line in use";
        case LineState::CannotOpen:
            break;
    }
    return "cannot open";
}

std::string UtcText(int64_t ms) {
    // Rounds toward minus infinity so the millisecond part stays within 0..999: -1 ms gives
    // seconds -1 and 999 ms, and -1000 gives seconds -1 and 0 ms.
    const int64_t seconds = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    const DateTime utc = CivilFromSeconds(seconds);
    // The result is 23 characters for a four-digit year. Callers cut it to 19 to drop the
    // milliseconds, and JsonTime relies on the space at index 10.
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", utc.Year, utc.Month, utc.Day,
                  utc.Hour, utc.Minute, utc.Second, static_cast<int>(ms - seconds * 1000));
    return text;
}

// The first line gives the plugin name, the verdict word and a summary, then performance data
// after '|'. Lines for the line, round, clock health and start time follow, then a table of every
// listed clock.
std::string StatusReport(const StatusMessage& status) {
    const StatusVerdict verdict = JudgeStatus(status);
    const std::vector<const StatusClock*> failing = FailingClocks(status);
    const std::optional<int64_t> oldest = OldestAgeMs(status);
    const int inRound = status.Progress.InCycle;

    std::string summary;
    // While sending, the summary opens with the line and clock count and then appends the reasons.
    // Otherwise the reasons alone make it up, the not-sending one first.
    if (status.State == LineState::Sending) {
        summary = Utf8Line(status.Line) + " sending to " + Plural(inRound, "clock", "clocks");
        for (const std::string& reason : verdict.Reasons) summary += "; " + reason;
    } else {
        for (const std::string& reason : verdict.Reasons) summary += (summary.empty() ? "" : "; ") + reason;
    }
    std::string text = std::string(kPluginName) + " " + kVerdictWords[verdict.ExitCode] + " - " + summary +
                       " | clocks=" + std::to_string(inRound) + " failing=" + std::to_string(failing.size()) +
                       " round=" + Decimal(static_cast<double>(status.Progress.FullRoundMs) / 1000.0, 3) +
                       "s";
    // oldest is left out for an empty round rather than shown as zero.
    if (oldest) text += " oldest=" + Decimal(static_cast<double>(*oldest) / 1000.0, 3) + "s";
    text += "\n";

    text += "Line: " + Utf8Line(status.Line) + ", " + LineStateText(status.State);
    if (!status.Detail.empty()) text += " (" + Utf8Line(status.Detail) + ")";
    text += "\n";
    text += "Round: " + Plural(inRound, "clock", "clocks") + ", " +
            Decimal(static_cast<double>(status.Progress.FullRoundMs) / 1000.0, 3) + " s a round";
    if (oldest) text += ", the oldest last packet " + FormatAge(*oldest) + " ago";
    text += "\n";
    text += ClockHealthText(status.Health) + "\n";
    text += "Service started: " + UtcText(status.StartedMs).substr(0, 19) + " UTC\n";
    // With no clocks, the whole table, header included, is left out.
    if (status.Clocks.empty()) return text;

    text += "\nClock  Group  Last packet (UTC)        Age           Sent  Failed  Last write\n";
    for (const StatusClock& clock : status.Clocks) {
        const ClockRecord& record = clock.Record;
        std::string row = Padded(std::to_string(clock.Clock), 5, true) + "  " +
                          Padded(GroupText(clock.RoundGroup), 5) + "  ";
        if (record.Sent) {
            row += UtcText(record.WhenMs) + "  " + Padded(FormatAge(status.NowMs - record.WhenMs), 10);
        } else {
            // "never" is padded to 23, the width of a UtcText stamp, so the later columns stay
            // aligned.
            row += Padded("never", 23) + "  " + Padded("", 10);
        }
        row += Padded(std::to_string(record.PacketsSent), 8, true) +
               Padded(std::to_string(record.PacketsFailed), 8, true) + "  ";
        if (!record.Sent) {
            row += "-";
        } else if (record.WriteOk) {
            row += "ok";
        } else {
            row += "failed: " + Utf8Line(record.Failure);
        }
        // Clocks outside the round are still listed and marked here, so they are not read as part
        // of the round.
        if (clock.RoundGroup == -1) row += " (not in the round)";
        text += row + "\n";
    }
    return text;
}

// Opens with the same verdict as StatusReport, then gives link, line, round, clock sync, clocks
// and events as one JSON object ending in a line feed. Missing values are written as null rather
// than left out, so every clock object has the same keys.
std::string StatusJson(const StatusMessage& status) {
    const StatusVerdict verdict = JudgeStatus(status);
    std::string json = "{\"status\":" + JsonString(kVerdictWords[verdict.ExitCode]) +
                       ",\"exit_code\":" + std::to_string(verdict.ExitCode) + ",\"reasons\":[";
    for (size_t i = 0; i < verdict.Reasons.size(); ++i)
        json += (i ? "," : "") + JsonString(verdict.Reasons[i]);
    json += "],\"link\":" + JsonString(Utf8Line(status.Link)) +
            ",\"line\":" + JsonString(Utf8Line(status.Line)) +
            ",\"state\":" + JsonString(LineStateText(status.State)) +
            ",\"detail\":" + JsonString(Utf8Line(status.Detail)) + ",\"now\":" + JsonTime(status.NowMs) +
            ",\"started\":" + JsonTime(status.StartedMs);
    json += ",\"round\":{\"number\":" + std::to_string(status.Progress.Round) +
            ",\"clocks\":" + std::to_string(status.Progress.InCycle) +
            ",\"done\":" + std::to_string(status.Progress.Done) +
            ",\"seconds\":" + JsonSeconds(status.Progress.FullRoundMs) +
            ",\"oldest_packet_age_seconds\":" + JsonSeconds(OldestAgeMs(status)) + "}";
    json += ",\"clock_sync\":{\"state\":" + JsonString(SyncWord(status.Health.sync)) +
            ",\"estimated_error_seconds\":" + JsonMicroseconds(status.Health.estimatedErrorMicroseconds) +
            ",\"maximum_error_seconds\":" + JsonMicroseconds(status.Health.maximumErrorMicroseconds) + "}";
    json += ",\"clocks\":[";
    for (size_t i = 0; i < status.Clocks.size(); ++i) {
        const StatusClock& clock = status.Clocks[i];
        const ClockRecord& record = clock.Record;
        // group is null and in_round is false for a clock outside the round.
        json += std::string(i ? "," : "") + "{\"clock\":" + std::to_string(clock.Clock) + ",\"group\":" +
                (clock.RoundGroup == -1 ? std::string("null") : JsonString(LetterOfGroup(clock.RoundGroup))) +
                ",\"in_round\":" + (clock.RoundGroup == -1 ? "false" : "true");
        if (record.Sent) {
            json += ",\"last_packet\":" + JsonTime(record.WhenMs) +
                    ",\"age_seconds\":" + JsonSeconds(std::max<int64_t>(0, status.NowMs - record.WhenMs)) +
                    ",\"write\":" + JsonString(record.WriteOk ? "ok" : "failed");
        } else {
            json += ",\"last_packet\":null,\"age_seconds\":null,\"write\":null";
        }
        json += ",\"failure\":" + JsonString(Utf8Line(record.Failure)) +
                ",\"packets_sent\":" + std::to_string(record.PacketsSent) +
                ",\"packets_failed\":" + std::to_string(record.PacketsFailed) +
                ",\"command\":" + std::to_string(record.Command) +
                ",\"zone_code\":" + std::to_string(record.ZoneCode) +
                ",\"daylight_code\":" + std::to_string(record.DaylightCode) +
                ",\"text\":" + JsonString(DisplayText(record)) +
                ",\"duration_seconds\":" + std::to_string(record.Duration) + "}";
    }
    json += "],\"events\":[";
    for (size_t i = 0; i < status.Events.size(); ++i) {
        const LinkEvent& event = status.Events[i];
        json += std::string(i ? "," : "") + "{\"time\":" + JsonTime(event.WhenMs) +
                ",\"kind\":" + JsonString(EventKindWord(event.Kind)) + ",\"text\":" + JsonString(event.Text) +
                "}";
    }
    return json + "]}\n";
}

// The UNKNOWN verdict with the single reason given, in the same first-line form as StatusReport
// but without performance data.
std::string UnknownReport(const std::string& reason) {
    return std::string(kPluginName) + " " + kVerdictWords[kStatusUnknown] + " - " + reason + "\n";
}

// The matching JSON, with status, exit code and the one reason, and none of the status fields.
std::string UnknownJson(const std::string& reason) {
    return "{\"status\":" + JsonString(kVerdictWords[kStatusUnknown]) +
           ",\"exit_code\":" + std::to_string(kStatusUnknown) + ",\"reasons\":[" + JsonString(reason) +
           "]}\n";
}
