#pragma once

#include <cstdint>

// Command codes sent in byte 8 of a time-set packet by the
// manufacturing-mode function keys; 0 is no command.
inline constexpr int16_t kCommandF5 = 236;
inline constexpr int16_t kCommandF6 = 172;
inline constexpr int16_t kCommandF7 = 156;
inline constexpr int16_t kCommandFactoryReset = 220;  // Shift+F8
