#pragma once

#include <cstdint>
#include <string>

// A calendar date and time as the system clock gives it.
struct DateTime {
    int Year = 0;
    int Month = 0;      // 1..12
    int Day = 0;        // 1..31
    int Hour = 0;       // 0..23
    int Minute = 0;     // 0..59
    int Second = 0;     // 0..59
    int DayOfWeek = 0;  // 1 = Monday .. 7 = Sunday
    bool operator==(const DateTime&) const = default;
};

class Clocks {
public:
    virtual ~Clocks() = default;
    [[nodiscard]] virtual DateTime UtcNow() = 0;
    [[nodiscard]] virtual DateTime LocalNow() = 0;
    // One reading of the UTC clock with its milliseconds (0..999), for
    // records that want more than the packet's whole seconds.
    [[nodiscard]] virtual DateTime UtcNowMs(int& millisecond) {
        millisecond = 0;
        return UtcNow();
    }
    // Milliseconds on a clock that only moves forward.
    [[nodiscard]] virtual int64_t MonotonicMs() = 0;
    // Abbreviated names in the user's language, in UTF-8: they are only shown.
    [[nodiscard]] virtual std::string ShortDayName(int dayOfWeek) = 0;  // 1 = Monday
    [[nodiscard]] virtual std::string ShortMonthName(int month) = 0;    // 1 = January
};
