/*
 * Turns each frame, or each run of stray bytes, into one report line, readable or JSON, and keeps
 * counts for the closing summary. Packet decodes a frame, compares its time with the receive time,
 * updates the per-clock record in a map ordered by clock number, and formats the line. Noise only
 * counts and dumps bytes. Summary reads the same counters and records, so it reflects every Packet
 * and Noise call made before it. The helpers in the unnamed namespace handle dates, hex dumps and
 * escaping for both output forms.
 */
#include "line_monitor.h"

#include <cstdio>
#include <cstdlib>

#include "core/clock_text.h"
#include "core/latin1.h"
#include "core/zone_tables.h"

namespace {

// Bytes of a bad frame or of noise shown in hexadecimal.
constexpr size_t kHexShown = 64;

// Division that rounds toward minus infinity, where C++ rounds toward zero: -1500 / 1000 gives -1
// with remainder -500, so the result becomes -2, while 1500 / 1000 stays 1. This lets times before
// 1970 still get a time of day counted up from 0.
int64_t FloorDiv(int64_t value, int64_t divisor) {
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

struct Civil {
    int year, month, day;
};

// Turns a count of days since 1970-01-01 into a Gregorian date. The count is split into 400-year
// eras of 146097 days, with the era rounded down for negative counts. Each year is counted from
// March so that the leap day ends it, which is why months 1 and 2 are moved into the following
// year at the end.
Civil CivilFromDays(int64_t days) {
    // Howard Hinnant's civil_from_days.
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0)), month, day};
}

// Writes at most kHexShown bytes, each as two lower-case digits. A longer input ends with the
// separator and "...", so with the empty separator used for JSON the dump ends in "..." directly.
std::string Hex(std::span<const uint8_t> bytes, const char* separator) {
    std::string text;
    for (size_t i = 0; i < bytes.size() && i < kHexShown; ++i) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        if (i > 0) text += separator;
        text += digits;
    }
    if (bytes.size() > kHexShown) text += std::string(separator) + "...";
    return text;
}

// The packet's own time to the second, in the same ISO form as IsoUtc without milliseconds.
std::string PacketUtcText(const DateTime& utc) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.Year, utc.Month, utc.Day, utc.Hour,
                  utc.Minute, utc.Second);
    return text;
}

// A negative table position means the code is unknown. The labels are Latin-1 and are converted so
// that both output forms carry UTF-8.
std::string ZoneText(uint8_t code) {
    const int16_t position = ZonePositionOfCode(code);
    return position < 0 ? "not in the zone table" : Latin1ToUtf8(ZoneLabel(position));
}

std::string DaylightText(uint8_t code) {
    const int16_t position = DaylightPositionOfCode(code);
    return position < 0 ? "not in the daylight-saving table" : Latin1ToUtf8(DaylightLabel(position));
}

std::string Joined(const std::vector<std::string>& words, const char* separator) {
    std::string text;
    for (const std::string& word : words) {
        if (!text.empty()) text += separator;
        text += word;
    }
    return text;
}

// A text with the double quote and the backslash escaped, so that it ends
// where its quotes say, and each control character as an escape of its code
// (\u00NN in JSON, else \xNN), so that a line stays one line.
std::string Escaped(const std::string& utf8, bool json) {
    std::string text;
    for (const char c : utf8) {
        const auto code = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            text += '\\';
            text += c;
        } else if (code < 0x20 || code == 0x7F) {
            char escape[8];
            if (json)
                std::snprintf(escape, sizeof escape, "\\u%04x", code);
            else
                std::snprintf(escape, sizeof escape, "\\x%02x", code);
            text += escape;
        } else {
            text += c;
        }
    }
    return text;
}

// A received text as it stands between its double quotes.
std::string Printable(const std::string& utf8) {
    return Escaped(utf8, false);
}

// Positive values get a plus sign, negative ones already carry their minus from to_string, and
// zero gets neither: 3 gives "+3 s" and 0 gives "0 s".
std::string SignedSeconds(int64_t seconds) {
    return (seconds > 0 ? "+" : "") + std::to_string(seconds) + " s";
}

}  // namespace

// Both times are cut to whole seconds before subtracting. A packet stamped 10:00:03 and received
// at 10:00:01.900 gives 3 - 1 = +2, not +1.1. A positive result means the packet's time is ahead
// of the computer's.
int64_t ClockOffsetSeconds(const DateTime& packetUtc, int64_t receivedMs) {
    return EpochMs(packetUtc) / 1000 - FloorDiv(receivedMs, 1000);
}

std::string IsoUtc(int64_t epochMs, bool withMs) {
    // FloorDiv keeps msOfDay within 0..86399999 even for a negative epochMs, so the hour, minute
    // and second fields never go negative.
    const int64_t days = FloorDiv(epochMs, 86400000);
    const int64_t msOfDay = epochMs - days * 86400000;
    const Civil date = CivilFromDays(days);
    char text[48];
    const int seconds = static_cast<int>(msOfDay / 1000);
    if (withMs) {
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", date.year, date.month,
                      date.day, seconds / 3600, seconds / 60 % 60, seconds % 60,
                      static_cast<int>(msOfDay % 1000));
    } else {
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", date.year, date.month, date.day,
                      seconds / 3600, seconds / 60 % 60, seconds % 60);
    }
    return text;
}

std::string JsonString(const std::string& utf8) {
    return '"' + Escaped(utf8, true) + '"';
}

std::string LineMonitor::Packet(std::span<const uint8_t> bytes, int64_t receivedMs) {
    const DecodedPacket decoded = DecodeTimeSet(bytes);
    const TimeSetFields& f = decoded.Fields;
    ++m_packets;
    if (!decoded.Valid()) ++m_badPackets;
    // The offset is worked out only when neither the date fault nor the short fault is set.
    // Otherwise it is 0, is not printed, and is never compared with the tolerance.
    const bool dated = (decoded.Faults & (kFaultDateTime | kFaultShort)) == 0;
    const int64_t offset = dated ? ClockOffsetSeconds(f.Utc, receivedMs) : 0;

    // A per-clock record is kept only for a clock number below kClockCount, in a frame long enough
    // to hold its fields; every other packet only raises m_unaddressed. The largest offset is
    // compared by magnitude, so -5 replaces +3.
    if (f.Clock < kClockCount && (decoded.Faults & kFaultShort) == 0) {
        ClockSeen& seen = m_clocks[f.Clock];
        ++seen.packets;
        if (!decoded.Valid()) ++seen.bad;
        seen.faults |= decoded.Faults;
        seen.lastMs = receivedMs;
        seen.last = f;
        seen.offsetS = offset;
        if (std::llabs(offset) > std::llabs(seen.largestOffsetS)) seen.largestOffsetS = offset;
    } else {
        ++m_unaddressed;
    }

    std::vector<std::string> faults = FaultNames(decoded.Faults);
    // The tolerance is a strict limit: with the default of 2, an offset of 2 s is fine and 3 s is
    // off.
    const bool timeOff = dated && std::llabs(offset) > m_toleranceS;
    const std::string text = Latin1ToUtf8(f.Text);
    // Too short to hold the fields: only what arrived, never fields made up of missing bytes.
    const bool fields = (decoded.Faults & kFaultShort) == 0;
    if (m_json) {
        // In JSON the time fault is just another name in the faults list. The valid field still
        // reflects the decoding alone, and the hex dump is added only for invalid frames.
        if (timeOff) faults.emplace_back("time off");
        std::string json = "{\"kind\":\"packet\",\"received\":" + JsonString(IsoUtc(receivedMs)) +
                           ",\"size\":" + std::to_string(bytes.size()) +
                           ",\"valid\":" + (decoded.Valid() ? "true" : "false") + ",\"faults\":[";
        for (size_t i = 0; i < faults.size(); ++i) json += (i > 0 ? "," : "") + JsonString(faults[i]);
        json += "]";
        if (fields) {
            json += ",\"clock\":" + std::to_string(f.Clock) + ",\"command\":" + std::to_string(f.Command) +
                    ",\"zone_code\":" + std::to_string(f.ZoneCode) +
                    ",\"zone\":" + JsonString(ZoneText(f.ZoneCode)) +
                    ",\"daylight_code\":" + std::to_string(f.DaylightCode) +
                    ",\"daylight\":" + JsonString(DaylightText(f.DaylightCode)) +
                    ",\"text\":" + JsonString(text) + ",\"duration\":" + std::to_string(f.Duration) +
                    ",\"utc\":" + JsonString(PacketUtcText(f.Utc));
        }
        if (dated) json += ",\"offset_s\":" + std::to_string(offset);
        if (!decoded.Valid()) json += ",\"hex\":" + JsonString(Hex(bytes, ""));
        return json + "}\n";
    }

    const std::string timeFault =
        "time off by " + SignedSeconds(offset) + ", more than " + std::to_string(m_toleranceS) + " s";
    std::string line = IsoUtc(receivedMs);
    if (fields) {
        line += " clock " + std::to_string(f.Clock) + " command " + std::to_string(f.Command) + " zone " +
                std::to_string(f.ZoneCode) + " daylight " + std::to_string(f.DaylightCode) + " text \"" +
                Printable(text) + "\" duration " + FormatDuration(f.Duration) + " utc " +
                PacketUtcText(f.Utc);
    }
    if (dated) line += " offset " + SignedSeconds(offset);
    // A valid packet ends in "ok", or in "FAULT" when only its time is off. An invalid one ends in
    // "BAD" with its fault names (including the time fault when it applies), its size and its hex
    // dump.
    if (decoded.Valid()) return line + (timeOff ? " FAULT (" + timeFault + ")\n" : " ok\n");
    if (timeOff) faults.push_back(timeFault);
    return line + " BAD (" + Joined(faults, ", ") + ", " + std::to_string(bytes.size()) +
           " bytes): " + Hex(bytes, " ") + "\n";
}

// Partial runs and noise runs are counted separately, but both add to the single skipped-byte
// total that the summary prints.
std::string LineMonitor::Noise(std::span<const uint8_t> bytes, bool partial, int64_t receivedMs) {
    if (partial) {
        ++m_partials;
    } else {
        ++m_noiseRuns;
    }
    m_noiseBytes += static_cast<int64_t>(bytes.size());
    if (m_json) {
        return std::string("{\"kind\":") + (partial ? "\"partial\"" : "\"noise\"") +
               ",\"received\":" + JsonString(IsoUtc(receivedMs)) +
               ",\"size\":" + std::to_string(bytes.size()) + ",\"hex\":" + JsonString(Hex(bytes, "")) + "}\n";
    }
    return IsoUtc(receivedMs) + (partial ? " partial packet, cut short: " : " noise: ") +
           std::to_string(bytes.size()) + " bytes skipped: " + Hex(bytes, " ") + "\n";
}

std::string LineMonitor::Summary() const {
    // A clock's problems are its bad-packet count with every fault seen in any of its packets, and
    // its largest offset when that exceeds the tolerance, even if its latest offset is fine.
    const auto problems = [this](const ClockSeen& seen) {
        std::vector<std::string> words;
        if (seen.bad > 0)
            words.push_back(std::to_string(seen.bad) + " bad (" + Joined(FaultNames(seen.faults), ", ") +
                            ")");
        if (std::llabs(seen.largestOffsetS) > m_toleranceS) {
            words.push_back("time off by " + SignedSeconds(seen.largestOffsetS));
        }
        return words;
    };

    if (m_json) {
        std::string json = "{\"kind\":\"summary\",\"packets\":" + std::to_string(m_packets) +
                           ",\"bad_packets\":" + std::to_string(m_badPackets) +
                           ",\"noise_runs\":" + std::to_string(m_noiseRuns) +
                           ",\"partial_packets\":" + std::to_string(m_partials) +
                           ",\"skipped_bytes\":" + std::to_string(m_noiseBytes) + ",\"clocks\":[";
        bool first = true;
        // m_clocks is an ordered map, so clocks appear by rising number in both forms. The fields
        // shown are those of each clock's most recent packet.
        for (const auto& [clock, seen] : m_clocks) {
            if (!first) json += ",";
            first = false;
            const TimeSetFields& f = seen.last;
            json += "{\"clock\":" + std::to_string(clock) + ",\"packets\":" + std::to_string(seen.packets) +
                    ",\"bad\":" + std::to_string(seen.bad) + ",\"last\":" + JsonString(IsoUtc(seen.lastMs)) +
                    ",\"command\":" + std::to_string(f.Command) +
                    ",\"zone_code\":" + std::to_string(f.ZoneCode) +
                    ",\"daylight_code\":" + std::to_string(f.DaylightCode) +
                    ",\"text\":" + JsonString(Latin1ToUtf8(f.Text)) +
                    ",\"duration\":" + std::to_string(f.Duration) +
                    ",\"offset_s\":" + std::to_string(seen.offsetS) + ",\"problems\":[";
            const std::vector<std::string> words = problems(seen);
            for (size_t i = 0; i < words.size(); ++i) json += (i > 0 ? "," : "") + JsonString(words[i]);
            json += "]}";
        }
        return json + "]}\n";
    }

    std::string text = "Summary: " + std::to_string(m_packets) + " packets (" +
                       std::to_string(m_packets - m_badPackets) + " valid, " + std::to_string(m_badPackets) +
                       " bad), " + std::to_string(m_noiseRuns) + " noise runs, " +
                       std::to_string(m_partials) + " partial packets, " + std::to_string(m_noiseBytes) +
                       " bytes skipped\n";
    if (m_unaddressed > 0) {
        text += std::to_string(m_unaddressed) +
                " bad packets had no clock number 0..99 and are not in the table\n";
    }
    // With no clock recorded, the header row is left out.
    if (m_clocks.empty()) return text + "No clock was addressed.\n";
    text +=
        "clock packets last received            command zone daylight text                   duration  "
        "offset "
        "problems\n";
    for (const auto& [clock, seen] : m_clocks) {
        const TimeSetFields& f = seen.last;
        char row[160];
        // Fixed widths line the numbers up under the header. The text column has no fixed width,
        // so a long text pushes the later columns to the right.
        std::snprintf(row, sizeof row, "%5d %7lld %-24s %7d %4d %8d ", clock,
                      static_cast<long long>(seen.packets), IsoUtc(seen.lastMs).c_str(), f.Command,
                      f.ZoneCode, f.DaylightCode);
        text += row;
        text += "\"" + Printable(Latin1ToUtf8(f.Text)) + "\" ";
        std::snprintf(row, sizeof row, "%-9s %6s ", FormatDuration(f.Duration).c_str(),
                      SignedSeconds(seen.offsetS).c_str());
        text += row;
        const std::vector<std::string> words = problems(seen);
        text += words.empty() ? "none" : Joined(words, "; ");
        text += "\n";
    }
    return text;
}
