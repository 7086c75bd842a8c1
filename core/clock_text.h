#pragma once

#include <cstdint>
#include <string>

#include "group_table.h"

// Text positions count from 1; length + 1 is the end of the text.

[[nodiscard]] int SkipSpaces(const std::string& text, int start);
// The digit's value at a position inside the text, or -1.
[[nodiscard]] int DigitAt(const std::string& text, int position);
// Reads a number 0..32767 after blanks. The digit that would carry the value
// past 32767 is consumed and dropped.
[[nodiscard]] int16_t ParseNumber(const std::string& text, int& position);

// Fills the set from a list such as "1-3,7,10". Returns "" when accepted,
// else the first fault's text; flags marked before the fault stay marked.
[[nodiscard]] std::string ParseClockList(ClockSet& clocks, const std::string& text);
[[nodiscard]] std::string FormatClockList(const ClockSet& clocks);

// Seconds, or -1 when malformed.
[[nodiscard]] int32_t ParseDuration(const std::string& text);
[[nodiscard]] std::string FormatDuration(int32_t seconds);
// True when the duration's text reads back as the same duration: hours are
// read as a number, which stops at 32767.
[[nodiscard]] bool DurationFitsStore(int32_t seconds);

// Blanks (code 32 only) removed at both ends.
[[nodiscard]] std::string TrimBlanks(const std::string& text);
