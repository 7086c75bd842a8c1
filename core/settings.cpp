/*
 * Converts stored settings texts to values and back: group records as TAB-joined fields, whole
 * numbers, and window places as four comma-separated numbers. LoadGroup reads a record through the
 * private parser and resets the group on any failure, while SaveGroup writes GroupRecordText.
 * Every save goes through WriteIfDifferent, so an unchanged value is not written again.
 */
#include "settings.h"

#include <exception>
#include <limits>
#include <vector>

#include "clock_text.h"
#include "record_text.h"

std::string GroupKey(int16_t index) {
    return keys::kGroupPrefix + LetterOfGroup(index);
}

std::optional<int64_t> ParseWholeNumber(const std::string& rawText) {
    const std::string text = TrimBlanks(rawText);
    size_t position = 0;
    bool negative = false;
    if (position < text.size() && (text[position] == '-' || text[position] == '+')) {
        negative = text[position] == '-';
        ++position;
    }
    // An empty text, or a sign with no digit after it, gives nothing.
    if (position == text.size()) return std::nullopt;
    // The magnitude may reach only the int64 maximum, so the most negative int64 is refused and
    // the negation below cannot overflow.
    constexpr auto kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    uint64_t value = 0;
    for (; position < text.size(); ++position) {
        const char c = text[position];
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<uint64_t>(c - '0');
        // Tested before multiplying: a wrapped product could look small again.
        if (value > (kMax - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    const auto signedValue = static_cast<int64_t>(value);
    return negative ? -signedValue : signedValue;
}

std::string GroupRecordText(const GroupRecord& group) {
    return FormatClockList(group.Clocks) + '\t' + std::to_string(group.ZoneIndex) + '\t' +
           std::to_string(group.DaylightIndex) + '\t' + CleanRecordText(group.DisplayText) + '\t' +
           FormatDuration(group.Duration);
}

namespace {

// Splits at every TAB, so n TABs give n+1 fields. "a<TAB>b<TAB>" gives a, b and an empty field,
// while an empty text gives no field at all.
std::vector<std::string> SplitAtTabs(const std::string& text) {
    std::vector<std::string> fields;
    if (text.empty()) return fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = text.find('\t', start);
        fields.push_back(text.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

std::optional<int16_t> ParseInt16(const std::string& text) {
    const auto value = ParseWholeNumber(text);
    if (!value || *value < std::numeric_limits<int16_t>::min() ||
        *value > std::numeric_limits<int16_t>::max())
        return std::nullopt;
    return static_cast<int16_t>(*value);
}

// Fills the group from its record text; false on any fault.
bool LoadGroupFields(const std::string& text, GroupRecord& group) {
    const std::vector<std::string> fields = SplitAtTabs(text);
    // Four fields is a record without a duration, which reads as 0, and five carries one. Any
    // other count fails the whole record.
    if (fields.size() != 4 && fields.size() != 5) return false;
    // An empty result from ParseClockList means the clocks parsed.
    if (!ParseClockList(group.Clocks, fields[0]).empty()) return false;
    const auto zone = ParseInt16(fields[1]);
    const auto daylight = ParseInt16(fields[2]);
    if (!zone || !daylight) return false;
    group.ZoneIndex = *zone;
    group.DaylightIndex = *daylight;
    group.DisplayText = fields[3];
    group.Duration = 0;
    if (fields.size() == 5) {
        group.Duration = ParseDuration(fields[4]);
        // ParseDuration returns -1 for a duration it cannot read.
        if (group.Duration == -1) return false;
    }
    return true;
}

}  // namespace

void LoadGroup(SettingsStore& store, GroupTable& groups, int16_t index) {
    GroupRecord& group = groups[index];
    bool loaded = false;
    // A std::exception thrown while reading or parsing counts like any other failure and ends in
    // the reset below.
    try {
        loaded = LoadGroupFields(store.Read(GroupKey(index), ""), group);
    } catch (const std::exception&) {
        loaded = false;
    }
    // Zone and daylight may already hold values from a record that failed later, so every field is
    // reset together.
    if (!loaded) {
        group.Clocks.fill(0);
        group.ZoneIndex = 0;
        group.DaylightIndex = 0;
        group.DisplayText.clear();
        group.Duration = 0;
    }
}

void SaveGroup(SettingsStore& store, const GroupTable& groups, int16_t index) {
    WriteIfDifferent(store, GroupKey(index), GroupRecordText(groups[index]), "");
}

void WriteIfDifferent(SettingsStore& store, const std::string& key, const std::string& value,
                      const std::string& defaultValue) {
    // Comparing against the default means that writing the default to an absent key stores
    // nothing.
    if (store.Read(key, defaultValue) != value) store.Write(key, value);
}

std::string WindowPlaceText(const WindowPlace& place) {
    return std::to_string(place.Left) + "," + std::to_string(place.Top) + "," + std::to_string(place.Width) +
           "," + std::to_string(place.Height);
}

std::optional<WindowPlace> ParseWindowPlace(const std::string& text) {
    constexpr int64_t kLimit = 10000000;  // far beyond any screen, in twips
    int values[4] = {};
    size_t start = 0;
    // Exactly four numbers: each of the first three must end at a comma and the last must run to
    // the end, so "1,2,3" and "1,2,3,4,5" both fail.
    for (int i = 0; i < 4; ++i) {
        const size_t comma = text.find(',', start);
        if ((i < 3) != (comma != std::string::npos)) return std::nullopt;
        const std::optional<int64_t> value = ParseWholeNumber(
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        // The limit keeps each value well inside int before the narrowing cast.
        if (!value || *value < -kLimit || *value > kLimit) return std::nullopt;
        values[i] = static_cast<int>(*value);
        start = comma + 1;
    }
    // "10,20,300,200" passes. A zero or negative width or height fails, while the position may be
    // negative.
    if (values[2] <= 0 || values[3] <= 0) return std::nullopt;
    return WindowPlace{values[0], values[1], values[2], values[3]};
}
