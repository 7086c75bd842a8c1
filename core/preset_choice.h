#pragma once

#include <cstdint>
#include <string>

// What choosing a preset puts into the group being edited.
struct PresetChoice {
    int16_t ZoneIndex = 0;
    int16_t DaylightIndex = 0;
    std::string DisplayText;
    bool operator==(const PresetChoice&) const = default;
};
