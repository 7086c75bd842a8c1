#pragma once

#include "core/layers.h"
static_assert(VK_LAYER >= VK_LAYER_PRESETS, "presets/ sits above the code that includes it");

// The presets file format: bytes in, records out; records in, bytes out.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One record as the reader finds it, before any rule of the store: name,
// zone position, daylight position, display text. Texts are Latin-1 bytes.
struct RawPresetRecord {
    std::string Name;
    int16_t ZoneIndex = 0;
    int16_t DaylightIndex = 0;
    std::string DisplayText;
    bool operator==(const RawPresetRecord&) const = default;
};

// The records of a presets file in file order. A record that cannot be read
// is left out and reading goes on at the next line.
[[nodiscard]] std::vector<RawPresetRecord> ReadPresetRecords(std::string_view content);

// One record as a line of the file, CR LF included.
[[nodiscard]] std::string PresetLine(const RawPresetRecord& record);

// The whole file for these records, in their order; no records give no bytes.
[[nodiscard]] std::string PresetsFileContent(const std::vector<RawPresetRecord>& records);
