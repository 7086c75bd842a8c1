#pragma once

#include <cstdint>
#include <string>

// The fixed zone and daylight-saving tables. Groups and presets hold
// positions; labels are shown, codes are sent. A position outside its table
// (only a hand-edited store can hold one) acts as position 0.

inline constexpr int16_t kZoneCount = 29;
inline constexpr int16_t kDaylightCount = 33;

[[nodiscard]] const std::string& ZoneLabel(int position);
[[nodiscard]] uint8_t ZoneCode(int position);
[[nodiscard]] const std::string& DaylightLabel(int position);
[[nodiscard]] uint8_t DaylightCode(int position);

// The first table position whose code is the given one; -1 when no entry has
// it. Several positions can share a code: any of them sends the same byte.
[[nodiscard]] int16_t ZonePositionOfCode(uint8_t code);
[[nodiscard]] int16_t DaylightPositionOfCode(uint8_t code);
