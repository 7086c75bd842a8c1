// Durations: any text gives -1 or seconds; a duration fits the store exactly
// when its hours stay at 32767 or below, and then its text reads back as itself.
#include <cstdint>
#include <cstring>
#include <string>

#include "core/clock_text.h"
#include "fuzz_check.h"

namespace {

constexpr int32_t kFirstUnfit = 32768 * 3600;

void CheckSeconds(int32_t seconds) {
    const std::string text = FormatDuration(seconds);
    Require((text == "0") == (seconds == 0), "only 0 is written as 0");
    Require(DurationFitsStore(seconds) == (seconds < kFirstUnfit), "fits exactly below 32768 hours");
    if (DurationFitsStore(seconds)) Require(ParseDuration(text) == seconds, "a fitting duration reads back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int32_t seconds = ParseDuration(TextOf(data, size));
    Require(seconds >= -1, "-1 or seconds");
    // Three fields of at most 32767.
    Require(seconds <= 32767 * 3600 + 32767 * 60 + 32767, "no more than three full fields");
    if (seconds >= 0) CheckSeconds(seconds);
    if (size >= 4) {
        uint32_t raw = 0;
        std::memcpy(&raw, data, 4);
        CheckSeconds(static_cast<int32_t>(raw & 0x7fffffffU));
    }
    return 0;
}
