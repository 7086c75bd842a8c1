#pragma once

// Messages of the main window, shared by its validation and by Apply.
inline constexpr const char* kClockListError = "INPUT ERROR IN CLOCK NUMBER LIST";
inline constexpr const char* kDurationError = "INPUT ERROR IN DURATION\rEnter as HH:MM:SS";
inline constexpr const char* kSwitchRefused =
    "Please CANCEL or APPLY your changes\rbefore changing the Group Letter Selection";
// Shown after an Apply whose keys did not reach the settings store, above the store's own account.
inline constexpr const char* kNotStored = "The change was not stored in the settings.";
