#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "group_table.h"
#include "platform/settings_store.h"

// Every key of the settings store, in one place.
namespace keys {
inline constexpr const char* kTimeWarn = "TimeWarn";
inline constexpr const char* kMainLeft = "MainLeft";
inline constexpr const char* kMainTop = "MainTop";
inline constexpr const char* kClockNumberHistory = "ClockNumberHistory";
inline constexpr const char* kTextDisplayHistory = "TextDisplayHistory";
inline constexpr const char* kGroup = "Group";
inline constexpr const char* kGroupPrefix = "Group-";  // followed by the letter A..Z
inline constexpr const char* kPresetIndex = "PSIdx";
// Not on Windows: the device that "COM<n>" opens; default /dev/ttyS<n-1>.
inline constexpr const char* kSerialDevicePrefix = "SerialDevice-COM";
// The manufacturing-mode password as a salted hash.
inline constexpr const char* kMfgPasswordHash = "MfgPasswordHash";
// The clock status window's place and size, "left,top,width,height" in twips;
// absent: the system places it at its design size.
inline constexpr const char* kClockStatusPlace = "ClockStatusPlace";
}  // namespace keys

inline constexpr const char* kTrueText = "True";
inline constexpr const char* kFalseText = "False";

[[nodiscard]] std::string GroupKey(int16_t index);

// A decimal whole number with optional blanks around it and an optional
// sign; nothing when the text is anything else or does not fit 64 bits.
[[nodiscard]] std::optional<int64_t> ParseWholeNumber(const std::string& text);

// The stored form of a group: clocks, zone, daylight, text and duration
// joined by TAB. A TAB, CR or LF in the text is stored as a blank, so the
// record always has its five fields.
[[nodiscard]] std::string GroupRecordText(const GroupRecord& group);

// Loads groups[index] from its record, whole or not at all: any fault
// empties the group (FirstClock and Command are left alone).
void LoadGroup(SettingsStore& store, GroupTable& groups, int16_t index);
// Writes groups[index] when its record text differs from the stored one.
void SaveGroup(SettingsStore& store, const GroupTable& groups, int16_t index);

// Writes key := value only when the stored text (absent: defaultValue) differs.
void WriteIfDifferent(SettingsStore& store, const std::string& key, const std::string& value,
                      const std::string& defaultValue);

// A window's place as stored: left, top, width and height.
struct WindowPlace {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const WindowPlace&) const = default;
};
[[nodiscard]] std::string WindowPlaceText(const WindowPlace& place);
// Nothing for a text that is not four whole numbers with a positive size.
[[nodiscard]] std::optional<WindowPlace> ParseWindowPlace(const std::string& text);
