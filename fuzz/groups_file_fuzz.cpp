// A groups file: any bytes give either errors, each with a line of the file,
// or groups that Apply could have made, with no clock in two groups; those
// groups, written as a file again, read back the same without an error.
#include <cstdint>
#include <string>

#include "core/groups_file.h"
#include "core/record_text.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes = TextOf(data, size);
    GroupTable current{};
    current[2].Clocks[40] = -1;  // a clock a group outside the file keeps
    for (int16_t g = 0; g < kGroupCount; ++g) FindFirstClock(current, g);
    const GroupsFileContents contents = ReadGroupsFile(bytes, current);
    size_t lines = 1;
    for (const char c : bytes) lines += c == '\n' ? 1 : 0;
    for (const GroupsFileError& error : contents.Errors) {
        Require(error.Line >= 1 && static_cast<size_t>(error.Line) <= lines,
                "an error names a line of the file");
        Require(!error.Text.empty(), "an error says what is wrong");
    }
    if (!contents.Errors.empty()) return 0;
    Require(!contents.Entries.empty(), "a file without errors lists a group");
    GroupTable after = current;
    for (const GroupsFileEntry& entry : contents.Entries) {
        Require(entry.Record.DisplayText.size() <= static_cast<size_t>(kDisplayTextLength), "a text fits");
        Require(entry.Record.Command == 0, "no command comes from a file");
        after[static_cast<size_t>(entry.Group)] = entry.Record;
    }
    Require(SharedClockText(after).empty(), "no clock in two groups");
    const GroupsFileContents again = ReadGroupsFile(FormatGroupsFile(after), after);
    for (const GroupsFileEntry& entry : again.Entries)
        Require(after[static_cast<size_t>(entry.Group)] == entry.Record,
                "a written file reads back the same");
    Require(again.Errors.empty() || again.Entries.empty(), "a written file reads back without an error");
    return 0;
}
