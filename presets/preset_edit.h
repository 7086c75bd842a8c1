#pragma once

#include "core/layers.h"
static_assert(VK_LAYER >= VK_LAYER_PRESETS, "presets/ sits above the code that includes it");

#include <cstdint>
#include <string>

// Carries one preset between the presets dialog and the edit dialog.
struct PresetEdit {
    std::string Name;
    int16_t ZoneIndex = 0;
    int16_t DaylightIndex = 0;
    std::string DisplayText;
    int16_t MaxNameLength = 40;  // longest name the name box accepts by typing
    bool Cancelled = false;      // left with the Cancel button (or Esc)
};
