/*
 * Reads and writes the text forms of clock lists and durations. ParseClockList and ParseDuration
 * walk the text through SkipSpaces and ParseNumber, which share a 1-based position that
 * ParseNumber moves past what it reads. ParseClockList marks each listed clock with -1 and clears
 * the rest to 0, and FormatClockList writes those marks back as a list. DurationFitsStore runs
 * FormatDuration and then ParseDuration to find durations whose text does not read back.
 */
#include "clock_text.h"

namespace {

int Length(const std::string& text) {
    return static_cast<int>(text.size());
}

// Converts a 1-based position to the string's index; the caller keeps it within 1..Length.
char At(const std::string& text, int position) {
    return text[static_cast<size_t>(position - 1)];
}

bool IsDigitAt(const std::string& text, int position) {
    return position <= Length(text) && DigitAt(text, position) >= 0;
}

}  // namespace

int SkipSpaces(const std::string& text, int start) {
    int position = start;
    while (position >= 1 && position <= Length(text) && At(text, position) == ' ') ++position;
    // A position outside the text is returned as given.
    return position;
}

int DigitAt(const std::string& text, int position) {
    const int difference = static_cast<unsigned char>(At(text, position)) - '0';
    return difference >= 0 && difference <= 9 ? difference : -1;
}

int16_t ParseNumber(const std::string& text, int& position) {
    position = SkipSpaces(text, position);
    int value = 0;
    while (position <= Length(text)) {
        const int digit = DigitAt(text, position);
        if (digit < 0) break;
        ++position;
        // The position moves before the limit check, so "40000" yields 4000 with the position
        // after all five digits.
        if (value * 10 + digit > 32767) break;
        value = value * 10 + digit;
    }
    return static_cast<int16_t>(value);
}

std::string ParseClockList(ClockSet& clocks, const std::string& text) {
    clocks.fill(0);
    int position = 1;
    for (;;) {
        position = SkipSpaces(text, position);
        // A trailing comma also ends the list here, so "1,2," is accepted.
        if (position > Length(text)) return "";
        if (!IsDigitAt(text, position)) return "Bad Numeric";

        const int first = ParseNumber(text, position);
        position = SkipSpaces(text, position);
        char separator = 0;
        if (position <= Length(text)) {
            separator = At(text, position);
            position = SkipSpaces(text, position + 1);
            if (separator != '-' && separator != ',') return "Missing Comma or Dash";
        }

        int last = first;
        if (separator == '-') {
            if (position > Length(text)) return "Missing Value After Dash";
            if (!IsDigitAt(text, position)) return "Badly Formed Range";
            last = ParseNumber(text, position);
            position = SkipSpaces(text, position);
            if (position <= Length(text)) {
                const char delimiter = At(text, position);
                position = SkipSpaces(text, position + 1);
                if (delimiter != ',') return "Bad Delimiter, comma expected";
            }
        }

        // Only last is checked; a single number sets last to first.
        if (last >= kClockCount) return "Clock Number Out Of Range";
        for (int n = first; n <= last; ++n) {
            if (clocks[n] == -1) return "Number Occurs More Than Once: " + std::to_string(n);
            clocks[n] = -1;
        }
    }
}

std::string FormatClockList(const ClockSet& clocks) {
    std::string text;
    int n = 0;
    while (n < kClockCount) {
        if (clocks[n] != -1) {
            ++n;
            continue;
        }
        if (!text.empty()) text += ',';
        text += std::to_string(n);
        int last = n;
        while (last + 1 < kClockCount && clocks[last + 1] == -1) ++last;
        if (last > n) text += '-' + std::to_string(last);
        n = last + 1;
    }
    return text;
}

std::string TrimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

int32_t ParseDuration(const std::string& rawText) {
    const std::string text = TrimBlanks(rawText);
    // Three fields of at most 32767 stay far below the 32-bit limit.
    int32_t result = 0;
    int position = 1;
    int colons = 0;
    for (;;) {
        // Each field becomes the next smaller unit: "1:02:03" gives (1*60+2)*60+3 = 3723. A field
        // with no digits counts as 0, and minutes and seconds are not limited to 59.
        result = result * 60 + ParseNumber(text, position);
        if (position > Length(text)) return result;
        if (At(text, position) != ':' || colons == 2) return -1;
        ++colons;
        ++position;
        // A colon at the end of the text is malformed.
        if (position > Length(text)) return -1;
    }
}

std::string FormatDuration(int32_t seconds) {
    if (seconds == 0) return "0";
    auto twoDigits = [](int32_t value) {
        std::string digits = std::to_string(value);
        return digits.size() < 2 ? "0" + digits : digits;
    };
    // Hours take as many digits as they need, for example 90000 seconds gives "25:00:00".
    return twoDigits(seconds / 3600) + ":" + twoDigits((seconds / 60) % 60) + ":" + twoDigits(seconds % 60);
}

bool DurationFitsStore(int32_t seconds) {
    // For 40000 hours the text "40000:00:00" reads back as 4000 hours, so the check fails.
    return seconds >= 0 && ParseDuration(FormatDuration(seconds)) == seconds;
}
