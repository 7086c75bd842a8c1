#pragma once

#include <cstdint>
#include <optional>

// Whether this computer's clock is kept on time by a time source, as the
// system reports it. Every clock is set from it.
enum class ClockSync : uint8_t { Unknown, Synchronised, NotSynchronised };

struct ClockHealth {
    ClockSync sync = ClockSync::Unknown;
    // Only where the system gives them.
    std::optional<int64_t> estimatedErrorMicroseconds;
    std::optional<int64_t> maximumErrorMicroseconds;
    bool operator==(const ClockHealth&) const = default;
};

class ClockHealthService {
public:
    virtual ~ClockHealthService() = default;
    [[nodiscard]] virtual ClockHealth ReadClockHealth() = 0;
};
