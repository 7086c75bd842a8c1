// A stored group record: any text loads the group whole or leaves it empty,
// and a loaded group that the program could have saved reads back the same
// after a save. A second mode builds a group from the input and saves it.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/clock_text.h"
#include "core/record_text.h"
#include "core/settings.h"
#include "fuzz_check.h"
#include "platform/memory_settings_store.h"

namespace {

constexpr int16_t kIndex = 7;

std::vector<std::string> Fields(const std::string& text) {
    std::vector<std::string> fields;
    if (text.empty()) return fields;
    size_t start = 0;
    for (size_t tab; (tab = text.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(text.substr(start, tab - start));
    fields.push_back(text.substr(start));
    return fields;
}

bool FitsInt16(const std::optional<int64_t>& value) {
    return value && *value >= std::numeric_limits<int16_t>::min() &&
           *value <= std::numeric_limits<int16_t>::max();
}

// What loading must give, from the record's rules applied field by field.
GroupRecord Expected(const std::string& text, const GroupRecord& before) {
    GroupRecord empty = before;
    empty.Clocks.fill(0);
    empty.ZoneIndex = 0;
    empty.DaylightIndex = 0;
    empty.DisplayText.clear();
    empty.Duration = 0;
    const std::vector<std::string> fields = Fields(text);
    if (fields.size() != 4 && fields.size() != 5) return empty;
    GroupRecord loaded = before;
    if (!ParseClockList(loaded.Clocks, fields[0]).empty()) return empty;
    const auto zone = ParseWholeNumber(fields[1]);
    const auto daylight = ParseWholeNumber(fields[2]);
    if (!FitsInt16(zone) || !FitsInt16(daylight)) return empty;
    loaded.ZoneIndex = static_cast<int16_t>(*zone);
    loaded.DaylightIndex = static_cast<int16_t>(*daylight);
    loaded.DisplayText = fields[3];
    loaded.Duration = fields.size() == 5 ? ParseDuration(fields[4]) : 0;
    return loaded.Duration == -1 ? empty : loaded;
}

void SaveThenLoad(const GroupRecord& group) {
    GroupTable saved{};
    saved[kIndex] = group;
    MemorySettingsStore store;
    SaveGroup(store, saved, kIndex);
    GroupTable loaded{};
    loaded[kIndex].FirstClock = group.FirstClock;
    loaded[kIndex].Command = group.Command;
    LoadGroup(store, loaded, kIndex);
    // A line end in a hand-edited text is stored as a blank, so the record keeps its fields.
    GroupRecord expected = group;
    expected.DisplayText = CleanRecordText(group.DisplayText);
    Require(loaded[kIndex] == expected, "save then load gives the same group, its text cleaned");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string input = TextOf(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        MemorySettingsStore store;
        store.values[GroupKey(kIndex)] = input;
        GroupTable groups{};
        GroupRecord& group = groups[kIndex];
        group.Clocks.fill(-1);
        group.ZoneIndex = 11;
        group.DaylightIndex = 12;
        group.DisplayText = "BEFORE";
        group.Duration = 99;
        group.FirstClock = 42;
        group.Command = 172;
        const GroupRecord expected = Expected(input, group);
        LoadGroup(store, groups, kIndex);
        Require(group == expected, "loaded whole or left empty");
        if (DurationFitsStore(group.Duration)) SaveThenLoad(group);
        return 0;
    }
    // Built from the input as the main window could apply it: no TAB in the
    // text, a duration that fits the store.
    GroupRecord group;
    size_t at = 0;
    auto next = [&]() -> uint8_t { return at < input.size() ? static_cast<uint8_t>(input[at++]) : 0; };
    for (int n = 0; n < kClockCount; ++n) group.Clocks[n] = (next() & 1) ? -1 : 0;
    group.ZoneIndex = static_cast<int16_t>(next() | (next() << 8));
    group.DaylightIndex = static_cast<int16_t>(next() | (next() << 8));
    const uint32_t seconds = next() | (next() << 8) | (next() << 16) | (static_cast<uint32_t>(next()) << 24);
    group.Duration = static_cast<int32_t>(seconds % (32768U * 3600U));
    for (size_t n = next() % 21; n > 0; --n) {
        const char c = static_cast<char>(next());
        if (c != '\t') group.DisplayText += c;
    }
    SaveThenLoad(group);
    return 0;
}
