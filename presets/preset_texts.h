#pragma once

#include "core/layers.h"
static_assert(VK_LAYER >= VK_LAYER_PRESETS, "presets/ sits above the code that includes it");

// The texts of the presets file and the presets dialogs, Latin-1, "\r" as line break.

inline constexpr const char* kUnableToCreatePresetsText = "Unable to Create or Overwrite Presets File";
inline constexpr const char* kDiskErrorPresetsText = "Disk Error Writing to Presets File";
// A presets file that exists but cannot be read is left alone.
inline constexpr const char* kUnreadablePresetsText = "Unable to Read Presets File";
// A folder, pipe or device in the file's place is never waited on nor written.
inline constexpr const char* kNotAFilePresetsText = "Presets File Is a Folder, Pipe or Device, Not a File";
inline constexpr const char* kNotSavedPresetsText =
    "The Presets File Could Not Be Read, so Changes Are Not Saved to It";

inline constexpr const char* kPresetsTitle = "VelmKronvex -- Presets Selection";
inline constexpr const char* kEditPresetTitle = "VelmKronvex -- Editing Preset";
inline constexpr const char* kRemovePresetTitle = "VelmKronvex -- Remove Preset from List";
inline constexpr const char* kCreatePresetTitle = "VelmKronvex -- Create New Preset";

inline constexpr const char* kRemoveQuestionFirstLine = "ARE YOU SURE YOU WANT TO REMOVE THE PRESET NAMED";
inline constexpr const char* kRemoveQuestionLastLines =
    "THIS OPERATION IS NOT REVERSABLE\rClick YES to Proceed with Removal";
inline constexpr const char* kDuplicateQuestion =
    "NEW PRESET NAME DUPLICATES AN EXISTING PRESET NAME\rDo you want to REPLACE the existing preset?";
inline constexpr const char* kEnterNameText = "Please Enter a Name for the Preset";
