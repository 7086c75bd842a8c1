/*
 * Writes the group table as a text file with one TAB-separated record per group, and reads such a
 * file back into checked entries. ReadGroupsFile splits the bytes into lines and refuses any line
 * that is too long, not UTF-8, malformed, or a repeated letter; it parses each remaining record
 * through ReadRecord. GroupsFileConflicts then lays the accepted entries over the current table to
 * find clocks that would end up in two groups. Refusals and conflicts are gathered with their line
 * numbers and sorted, so every problem is reported at once, and Entries is filled even when Errors
 * is not.
 */
#include "groups_file.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <utility>

#include "clock_text.h"
#include "latin1.h"
#include "record_text.h"
#include "settings.h"
#include "zone_tables.h"

namespace {

constexpr const char* kHeader =
    "# VelmKronvex-M groups, one line per group: LETTER=clocks<TAB>zone<TAB>daylight<TAB>text<TAB>duration\n"
    "# Zone and daylight are positions in the program's lists; the duration is 0 or HH:MM:SS.\n"
    "# A line \"X=\" alone empties group X; groups the file does not list stay as they are.\n";

// The code points of a UTF-8 text, or the byte offset of the first byte that is not UTF-8.
struct Decoded {
    // Points decoded before the first bad byte; nothing after that byte is looked at.
    std::vector<uint32_t> Points;
    std::optional<size_t> BadByte;
};

// The lead byte sets the sequence length: 0xC2–0xDF means two bytes, 0xE0–0xEF three, 0xF0–0xF4
// four. Lead bytes 0x80–0xC1 or above 0xF4 are refused at once, which also rules out two-byte
// overlong forms.
Decoded DecodeUtf8(const std::string& text) {
    Decoded decoded;
    size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        uint32_t point = 0;
        if (byte < 0x80) {
            length = 1;
            point = byte;
        } else if (byte >= 0xC2 && byte <= 0xDF) {
            length = 2;
            point = byte & 0x1F;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            length = 3;
            point = byte & 0x0F;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            length = 4;
            point = byte & 0x07;
        } else {
            decoded.BadByte = i;
            return decoded;
        }
        if (i + length > text.size()) {
            decoded.BadByte = i;
            return decoded;
        }
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            // The sequence is cut short: its first byte is the one a Latin-1 text left behind.
            if ((next & 0xC0) != 0x80) {
                decoded.BadByte = i;
                return decoded;
            }
            // Example: C3 A9 starts from 0x03 and becomes (0x03 << 6) | 0x29 = 0xE9.
            point = (point << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and points past U+10FFFF are not UTF-8.
        const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
        if (overlong || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) {
            decoded.BadByte = i;
            return decoded;
        }
        decoded.Points.push_back(point);
        i += length;
    }
    return decoded;
}

// Every separator starts a new piece, so "a<TAB>b<TAB>" gives three pieces with the last one
// empty, and an empty text gives one empty piece.
std::vector<std::string> SplitAt(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        pieces.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return pieces;
        start = at + 1;
    }
}

// Upper-case hex padded with zeros to at least `digits`: Hex(0xE9, 2) is "E9" and Hex(0x20AC, 4)
// is "20AC".
std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// A position in a table: plain decimal digits only, as the store writes them.
std::optional<int16_t> Position(const std::string& text, int16_t count) {
    // At most five digits keeps std::stoi well inside int. Leading zeros are accepted, so "007" is
    // position 7, and positions run from 0 to count - 1.
    if (text.empty() || text.size() > 5 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int value = std::stoi(text);
    if (value >= count) return std::nullopt;
    return static_cast<int16_t>(value);
}

// The display text as Latin-1 (the line is UTF-8 already), or why it cannot be one.
std::optional<std::string> DisplayTextFault(const std::string& utf8, std::string& latin1) {
    // The whole line was checked as UTF-8 before it was split, so each field decodes in full here.
    const Decoded decoded = DecodeUtf8(utf8);
    for (const uint32_t point : decoded.Points) {
        if (point > 0xFF)
            return "the display text holds U+" + Hex(point, 4) + ", which is not a Latin-1 character";
        if (point < 0x20 || point == 0x7F)
            return "the display text holds a control character (code " + std::to_string(point) + ")";
        latin1 += static_cast<char>(point);
    }
    // The limit counts characters after conversion, one byte each.
    if (latin1.size() > static_cast<size_t>(kDisplayTextLength)) {
        return "the display text has " + std::to_string(latin1.size()) + " characters; at most " +
               std::to_string(kDisplayTextLength) + " fit";
    }
    return std::nullopt;
}

// The record of one group line (the part after "X="), or why it is refused.
std::optional<std::string> ReadRecord(const std::string& text, GroupRecord& record) {
    // Starts from a fresh record so nothing of the caller's earlier value, Command included,
    // survives.
    record = GroupRecord{};
    // An empty record is the "X=" line: it empties the group, and FirstClock -1 marks that no
    // clock is held.
    if (text.empty()) {
        record.FirstClock = -1;
        return std::nullopt;
    }
    const std::vector<std::string> fields = SplitAt(text, '\t');
    // With four fields, Duration stays 0; a fifth field carries it.
    if (fields.size() != 4 && fields.size() != 5) {
        return std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields") +
               " where a record has 4 or 5, separated by TAB (a display text holds no TAB)";
    }
    const std::string listError = ParseClockList(record.Clocks, fields[0]);
    if (!listError.empty()) return "the clock number list \"" + fields[0] + "\": " + listError;
    const std::optional<int16_t> zone = Position(fields[1], kZoneCount);
    if (!zone) {
        return "no time zone at position \"" + fields[1] + "\" (0 to " + std::to_string(kZoneCount - 1) + ")";
    }
    const std::optional<int16_t> daylight = Position(fields[2], kDaylightCount);
    if (!daylight) {
        return "no daylight-saving rule at position \"" + fields[2] + "\" (0 to " +
               std::to_string(kDaylightCount - 1) + ")";
    }
    record.ZoneIndex = *zone;
    record.DaylightIndex = *daylight;
    if (std::optional<std::string> fault = DisplayTextFault(fields[3], record.DisplayText)) return fault;
    if (fields.size() == 5) {
        record.Duration = ParseDuration(fields[4]);
        if (record.Duration < 0 || !DurationFitsStore(record.Duration))
            return "the duration \"" + fields[4] + "\" is neither 0 nor HH:MM:SS";
    }
    // FindFirstClock works on a whole table, so the record is placed at index 0 of a scratch table
    // to find its lowest clock.
    GroupTable one{};
    one[0] = record;
    FindFirstClock(one, 0);
    record.FirstClock = one[0].FirstClock;
    return std::nullopt;
}

}  // namespace

// Groups with no clock are left out; on reading, a group the file does not list keeps its current
// record.
std::string FormatGroupsFile(const GroupTable& groups) {
    std::string text = kHeader;
    for (int16_t g = 0; g < kGroupCount; ++g) {
        const GroupRecord& group = groups[static_cast<size_t>(g)];
        if (std::none_of(group.Clocks.begin(), group.Clocks.end(), [](int16_t flag) { return flag != 0; }))
            continue;
        text += LetterOfGroup(g) + "=" + Latin1ToUtf8(GroupRecordText(group)) + "\n";
    }
    return text;
}

GroupsFileContents ReadGroupsFile(const std::string& bytes, const GroupTable& current) {
    GroupsFileContents contents;
    std::vector<std::string> lines = SplitAt(bytes, '\n');
    // The line end of the last line ends the file; it starts no line of its own.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    // The line number (counted from 1) where each letter was first listed; 0 means not listed,
    // which is why counting starts at 1.
    std::array<int, kGroupCount> listedOn{};
    for (size_t index = 0; index < lines.size(); ++index) {
        const int number = static_cast<int>(index) + 1;
        std::string line = std::move(lines[index]);
        const auto refuse = [&contents, number](std::string text) {
            contents.Errors.push_back({number, std::move(text)});
        };
        // The limit is tested before a trailing CR is removed, so the CR counts toward it.
        if (line.size() > kGroupsFileLineLimit) {
            refuse("the line is longer than " + std::to_string(kGroupsFileLineLimit) + " bytes");
            continue;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Three particular leading bytes are dropped from the first line only, before the UTF-8
        // check.
        if (index == 0 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        if (const Decoded decoded = DecodeUtf8(line); decoded.BadByte) {
            // Example: a Latin-1 byte 0xE9 as the fourth byte is reported as byte 0xE9 at column
            // 4.
            refuse("not UTF-8: byte 0x" + Hex(static_cast<unsigned char>(line[*decoded.BadByte]), 2) +
                   " at column " + std::to_string(*decoded.BadByte + 1));
            continue;
        }
        // Lines of spaces only, including empty lines, and '#' comments are skipped; a line of
        // TABs is not blank and fails the next check.
        if (line.find_first_not_of(' ') == std::string::npos || line[0] == '#') continue;
        if (line.size() < 2 || line[0] < 'A' || line[0] > 'Z' || line[1] != '=') {
            refuse("a group line is a letter A to Z, \"=\" and the group's record");
            continue;
        }
        const auto group = static_cast<int16_t>(line[0] - 'A');
        const std::string letter = LetterOfGroup(group);
        // The letter is marked before its record is read, so a second line for the same letter is
        // refused even when the first line's record was refused.
        if (listedOn[static_cast<size_t>(group)] != 0) {
            refuse("Group " + letter + " is listed again (first on line " +
                   std::to_string(listedOn[static_cast<size_t>(group)]) + ")");
            continue;
        }
        listedOn[static_cast<size_t>(group)] = number;
        GroupRecord record;
        if (const std::optional<std::string> fault = ReadRecord(line.substr(2), record)) {
            refuse("Group " + letter + ": " + *fault);
            continue;
        }
        contents.Entries.push_back({group, std::move(record), number});
    }
    const bool listsAGroup =
        std::any_of(listedOn.begin(), listedOn.end(), [](int line) { return line != 0; });
    if (!listsAGroup && contents.Errors.empty()) {
        contents.Errors.push_back({std::max(1, static_cast<int>(lines.size())),
                                   bytes.empty() ? "the file is empty" : "the file lists no group"});
    }
    for (GroupsFileError& conflict : GroupsFileConflicts(contents.Entries, current))
        contents.Errors.push_back(std::move(conflict));
    // The sort is stable, so a line's refusal stays ahead of any conflict reported on the same
    // line.
    std::stable_sort(contents.Errors.begin(), contents.Errors.end(),
                     [](const GroupsFileError& a, const GroupsFileError& b) { return a.Line < b.Line; });
    return contents;
}

std::vector<GroupsFileError> GroupsFileConflicts(const std::vector<GroupsFileEntry>& entries,
                                                 const GroupTable& current) {
    // The table as it would be after the file is applied: listed groups replaced, the others kept.
    GroupTable after = current;
    std::array<int, kGroupCount> lineOf{};
    for (const GroupsFileEntry& entry : entries) {
        after[static_cast<size_t>(entry.Group)] = entry.Record;
        lineOf[static_cast<size_t>(entry.Group)] = entry.Line;
    }
    // The clocks each pair of groups would share, the lower group first.
    std::map<std::pair<int16_t, int16_t>, ClockSet> shared;
    for (int clock = 0; clock < kClockCount; ++clock) {
        int16_t first = -1;
        // Each later holder is paired only with the clock's first holder: with a clock in A, C and
        // D, the pairs are (A, C) and (A, D).
        for (int16_t g = 0; g < kGroupCount; ++g) {
            if (after[static_cast<size_t>(g)].Clocks[static_cast<size_t>(clock)] == 0) continue;
            if (first == -1) {
                first = g;
                continue;
            }
            // Two groups the file leaves alone are not the file's doing.
            if (lineOf[static_cast<size_t>(first)] == 0 && lineOf[static_cast<size_t>(g)] == 0) continue;
            // Per pair, the map gathers every clock the two groups share so one message lists them
            // all; pairs come out in letter order until the caller sorts by line.
            auto [place, added] = shared.try_emplace({first, g}, ClockSet{});
            place->second[static_cast<size_t>(clock)] = -1;
        }
    }
    const auto name = [&lineOf](int16_t g) {
        const int line = lineOf[static_cast<size_t>(g)];
        return "Group " + LetterOfGroup(g) +
               (line != 0 ? " (line " + std::to_string(line) + ")" : std::string(" (not in the file)"));
    };
    // The group that comes first in the file is named first; one outside the file last.
    const auto order = [&lineOf](int16_t g) {
        const int line = lineOf[static_cast<size_t>(g)];
        // An unlisted group sorts after any line number that a file within kGroupsFileSizeLimit
        // bytes can have.
        return line == 0 ? kGroupCount + static_cast<int>(kGroupsFileSizeLimit) : line;
    };
    std::vector<GroupsFileError> errors;
    for (const auto& [pair, clocks] : shared) {
        const std::string list = FormatClockList(clocks);
        const bool one = std::count(clocks.begin(), clocks.end(), int16_t{-1}) == 1;
        const auto [first, second] =
            order(pair.first) <= order(pair.second) ? pair : std::make_pair(pair.second, pair.first);
        const std::string text =
            (one ? "Clock Number " + list + " is in " : "Clock Numbers " + list + " are in ") + name(first) +
            " and " + name(second);
        // The conflict is reported on the later of the two lines, or on the listed group's line
        // when the other group is not in the file.
        errors.push_back(
            {std::max(lineOf[static_cast<size_t>(pair.first)], lineOf[static_cast<size_t>(pair.second)]),
             text});
    }
    return errors;
}

std::string SharedClockText(const GroupTable& groups) {
    // Clocks are checked in ascending order and groups in letter order, so the message names the
    // lowest shared clock and the first two groups that hold it.
    for (int clock = 0; clock < kClockCount; ++clock) {
        int16_t first = -1;
        for (int16_t g = 0; g < kGroupCount; ++g) {
            if (groups[static_cast<size_t>(g)].Clocks[static_cast<size_t>(clock)] == 0) continue;
            if (first != -1) {
                return "Clock Number " + std::to_string(clock) + " is in Group " + LetterOfGroup(first) +
                       " and Group " + LetterOfGroup(g);
            }
            first = g;
        }
    }
    return "";
}
