/*
 * Tests the groups text file used to export and import clock groups. FormatGroupsFile turns a
 * GroupTable into three header comment lines plus one TAB-separated line per group that has
 * clocks. ReadGroupsFile parses such text against the current table and returns either entries
 * (group index, record, line number) or a list of errors, each tied to a line. The last test loads
 * records from a MemorySettingsStore, exports them, imports them and saves them back, then checks
 * the store is unchanged. Record builds the expected records, and PrintTo makes failing error
 * lists readable.
 */
#include "core/groups_file.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "clock_sets.h"
#include "core/clock_text.h"
#include "core/modMain.h"
#include "core/settings.h"
#include "platform/memory_settings_store.h"

namespace {}  // namespace

// Lets gtest print a GroupsFileError in a failed assertion as "line N: text" instead of raw bytes.
void PrintTo(const GroupsFileError& error, std::ostream* out) {
    *out << "line " << error.Line << ": " << error.Text;
}

namespace {

// FirstClock is the first number in the vector as given, not the smallest, and -1 for an empty
// list, so {1, 2, 3, 7} gives 1. Duration is in seconds: 5400 appears in the file as 01:30:00.
GroupRecord Record(const std::vector<int>& clocks, int16_t zone, int16_t daylight, std::string text,
                   int32_t duration) {
    GroupRecord record;
    record.Clocks = SetOf(clocks);
    record.ZoneIndex = zone;
    record.DaylightIndex = daylight;
    record.DisplayText = std::move(text);
    record.Duration = duration;
    record.FirstClock = clocks.empty() ? int16_t{-1} : static_cast<int16_t>(clocks.front());
    return record;
}

// Group 1 has no clocks and produces no line. Index 25 is written with letter Z. Its Latin-1 0xC9
// becomes the UTF-8 pair C3 89, and its TAB becomes a blank because TAB separates the fields. The
// clocks 1,2,3,7 collapse to "1-3,7", and a zero duration stays "0" rather than 00:00:00.
TEST(GroupsFile, WritesEveryGroupThatHasClocks) {
    GroupTable groups{};
    groups[0] = Record({1, 2, 3, 7}, 8, 30, "LOBBY", 5400);
    groups[1] = Record({}, 3, 4, "NO CLOCKS", 60);       // left out
    groups[25] = Record({99}, 0, 0, "CAF\xC9\tBAR", 0);  // Latin-1, a TAB from an old store
    EXPECT_EQ(FormatGroupsFile(groups),
              "# VelmKronvex-M groups, one line per group: "
              "LETTER=clocks<TAB>zone<TAB>daylight<TAB>text<TAB>duration\n"
              "# Zone and daylight are positions in the program's lists; the duration is 0 or HH:MM:SS.\n"
              "# A line \"X=\" alone empties group X; groups the file does not list stay as they are.\n"
              "A=1-3,7\t8\t30\tLOBBY\t01:30:00\n"
              "Z=99\t0\t0\tCAF\xC3\x89 BAR\t0\n");
}

TEST(GroupsFile, ReadsRecordsCommentsAndEmptiedGroups) {
    GroupTable current{};
    current[1] = Record({4, 5}, 1, 1, "OLD B", 0);
    current[2] = Record({6}, 1, 1, "KEPT C", 0);
    const std::string file =
        "\xEF\xBB\xBF# provisioned by the site's tools\r\n"
        "\n"
        "A=1-3,7\t8\t30\tLOBBY\t01:30:00\r\n"
        "   \n"
        "B=\n"
        "D=4,5\t28\t32\tCAF\xC3\x89 \xC3\xBF\n"  // four fields: no duration
        "# the end";
    const GroupsFileContents contents = ReadGroupsFile(file, current);
    ASSERT_EQ(contents.Errors, std::vector<GroupsFileError>{});
    // "B=" yields a default record whose FirstClock is -1, matching Record with no clocks.
    GroupRecord emptied;
    emptied.FirstClock = -1;
    EXPECT_EQ(contents.Entries,
              (std::vector<GroupsFileEntry>{{0, Record({1, 2, 3, 7}, 8, 30, "LOBBY", 5400), 3},
                                            {1, emptied, 5},
                                            {3, Record({4, 5}, 28, 32, "CAF\xC9 \xFF", 0), 6}}));
}

// Every error carries the line it belongs to, and all faults are reported, ordered by line, not
// just the first. Zone positions run 0 to 28 and daylight positions 0 to 32. Text length counts
// Latin-1 characters, not UTF-8 bytes. The UTF-8 column is a 1-based byte count: in
// "B=2\t0\t0\tCAF\xC9" the byte 0xC9 is the twelfth. A clock clashes with a group the file does
// not list, such as current C holding 40, unless the file empties that group.
TEST(GroupsFile, EachBadFileIsRefusedWithItsLine) {
    GroupTable current{};
    current[2] = Record({40}, 0, 0, "C", 0);
    struct Case {
        const char* name;
        std::string file;
        std::vector<GroupsFileError> errors;
    };
    const std::string good = "A=1\t0\t0\tA\t0\n";
    // Twenty é characters, two UTF-8 bytes each, so 40 bytes that still count as 20 characters.
    std::string twentyAccents;
    for (int i = 0; i < 20; ++i) twentyAccents += "\xC3\xA9";
    const Case cases[] = {
        {"an empty file", "", {{1, "the file is empty"}}},
        {"comments only", "# nothing\n# here\n", {{2, "the file lists no group"}}},
        {"a bad clock list",
         good + "B=1-x\t0\t0\tB\t0\n",
         {{2, "Group B: the clock number list \"1-x\": Badly Formed Range"}}},
        {"clock 100",
         "B=100\t0\t0\tB\t0\n",
         {{1, "Group B: the clock number list \"100\": Clock Number Out Of Range"}}},
        {"a zone past the table",
         "B=2\t29\t0\tB\t0\n",
         {{1, "Group B: no time zone at position \"29\" (0 to 28)"}}},
        {"a zone that is no number",
         "B=2\t+1\t0\tB\t0\n",
         {{1, "Group B: no time zone at position \"+1\" (0 to 28)"}}},
        {"a daylight rule past the table",
         "B=2\t0\t33\tB\t0\n",
         {{1, "Group B: no daylight-saving rule at position \"33\" (0 to 32)"}}},
        {"a bad duration",
         "B=2\t0\t0\tB\t1:2:3:4\n",
         {{1, "Group B: the duration \"1:2:3:4\" is neither 0 nor HH:MM:SS"}}},
        {"a duration the store cannot hold",
         "B=2\t0\t0\tB\t32767:59:60\n",
         {{1, "Group B: the duration \"32767:59:60\" is neither 0 nor HH:MM:SS"}}},
        {"three fields",
         "B=2\t0\t0\n",
         {{1,
           "Group B: 3 fields where a record has 4 or 5, separated by TAB (a display text holds no TAB)"}}},
        {"a TAB inside a text",
         good + "# next\nB=2\t0\t0\tHALL\t2\t0\n",
         {{3,
           "Group B: 6 fields where a record has 4 or 5, separated by TAB (a display text holds no TAB)"}}},
        {"a text longer than 20",
         "B=2\t0\t0\t123456789012345678901\t0\n",
         {{1, "Group B: the display text has 21 characters; at most 20 fit"}}},
        {"20 Latin-1 characters are 40 bytes, and fit", "B=2\t0\t0\t" + twentyAccents + "\t0\n", {}},
        {"a character outside Latin-1",
         "B=2\t0\t0\t5 \xE2\x82\xAC\t0\n",
         {{1, "Group B: the display text holds U+20AC, which is not a Latin-1 character"}}},
        {"a control character",
         "B=2\t0\t0\tA\x01Z\t0\n",
         {{1, "Group B: the display text holds a control character (code 1)"}}},
        {"a byte that is not UTF-8",
         good + "B=2\t0\t0\tCAF\xC9\t0\n",
         {{2, "not UTF-8: byte 0xC9 at column 12"}}},
        {"an overlong form", "B=2\t0\t0\t\xC0\xAF\t0\n", {{1, "not UTF-8: byte 0xC0 at column 9"}}},
        {"a line too long",
         good + "# " + std::string(1100, 'x') + "\n",
         {{2, "the line is longer than 1024 bytes"}}},
        {"a lower-case letter",
         "a=1\t0\t0\tA\t0\n",
         {{1, "a group line is a letter A to Z, \"=\" and the group's record"}}},
        {"no equals sign",
         "A 1\t0\t0\tA\t0\n",
         {{1, "a group line is a letter A to Z, \"=\" and the group's record"}}},
        {"a duplicate letter", good + "B=\n" + good, {{3, "Group A is listed again (first on line 1)"}}},
        {"a clock in two groups of the file",
         "A=1-3\t0\t0\tA\t0\nB=3\t0\t0\tB\t0\n",
         {{2, "Clock Number 3 is in Group A (line 1) and Group B (line 2)"}}},
        {"clocks in two groups, the later one first",
         "D=5-9\t0\t0\tD\t0\n\nB=1,6-7,9\t0\t0\tB\t0\n",
         {{3, "Clock Numbers 6-7,9 are in Group D (line 1) and Group B (line 3)"}}},
        {"a clock a group outside the file keeps",
         "A=40\t0\t0\tA\t0\n",
         {{1, "Clock Number 40 is in Group A (line 1) and Group C (not in the file)"}}},
        {"the group outside the file emptied by the file", "A=40\t0\t0\tA\t0\nC=\n", {}},
        {"every fault at once, by line",
         "A=1\t0\t0\tA\t0\nB=1\t0\t0\tB\t0\nC=x\t0\t0\tC\t0\nA=\n",
         {{2, "Clock Number 1 is in Group A (line 1) and Group B (line 2)"},
          {3, "Group C: the clock number list \"x\": Bad Numeric"},
          {4, "Group A is listed again (first on line 1)"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadGroupsFile(c.file, current).Errors, c.errors);
    }
}

// Group-D has no clocks, so the file leaves it out and only A, C and Z come back. C's Latin-1 0xC4
// goes out as UTF-8 and returns as 0xC4. Z keeps its empty text. SaveGroup writes only when a
// record's text differs from what is stored, so an empty writes list proves each stored text came
// back byte for byte.
TEST(GroupsFile, ExportThenImportLeavesTheStoredRecordsAsTheyWere) {
    MemorySettingsStore store;
    store.values = {{"Group-A", "1-3,7\t8\t30\tLOBBY\t01:30:00"},
                    {"Group-C", "5\t15\t16\tHALL \xC4\t02:00:05"},
                    {"Group-D", "\t3\t4\tNO CLOCKS\t0"},
                    {"Group-Z", "99\t0\t0\t\t0"}};
    const auto before = store.values;
    ClockTables tables;
    FillGroupTables(tables, store);
    const std::string file = FormatGroupsFile(tables.Groups);

    const GroupsFileContents contents = ReadGroupsFile(file, tables.Groups);
    ASSERT_EQ(contents.Errors, std::vector<GroupsFileError>{});
    ASSERT_EQ(contents.Entries.size(), 3u);
    for (const GroupsFileEntry& entry : contents.Entries) {
        // SaveGroup reads the record from the table by index, so each entry is put into the table
        // before it is saved.
        tables.Groups[static_cast<size_t>(entry.Group)] = entry.Record;
        SaveGroup(store, tables.Groups, entry.Group);
    }
    EXPECT_EQ(store.values, before);
    EXPECT_TRUE(store.writes.empty());
}

}  // namespace
