// Clock number lists: any text gives a known error or a set that formats to
// a canonical list, which reads back as the same set.
#include <cstdint>
#include <string>

#include "core/clock_text.h"
#include "fuzz_check.h"

namespace {

bool KnownError(const std::string& error) {
    static const char* const kErrors[] = {
        "Bad Numeric",        "Missing Comma or Dash",         "Missing Value After Dash",
        "Badly Formed Range", "Bad Delimiter, comma expected", "Clock Number Out Of Range"};
    for (const char* known : kErrors) {
        if (error == known) return true;
    }
    const std::string repeated = "Number Occurs More Than Once: ";
    if (!error.starts_with(repeated)) return false;
    const std::string number = error.substr(repeated.size());
    return !number.empty() && number.size() <= 2 &&
           number.find_first_not_of("0123456789") == std::string::npos &&
           (number.size() == 1 || number[0] != '0');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = TextOf(data, size);
    ClockSet clocks;
    clocks.fill(7);  // every flag must be set by the parser
    const std::string error = ParseClockList(clocks, text);
    for (int16_t flag : clocks) Require(flag == 0 || flag == -1, "flags are 0 or -1");
    if (!error.empty()) {
        Require(KnownError(error), "the error is one of the listed texts");
        return 0;
    }
    const std::string canonical = FormatClockList(clocks);
    Require(canonical.find_first_not_of("0123456789,-") == std::string::npos, "canonical list has no blanks");
    ClockSet again{};
    Require(ParseClockList(again, canonical).empty(), "canonical list is accepted");
    Require(again == clocks, "canonical list reads back as the same set");
    Require(FormatClockList(again) == canonical, "canonical list is stable");
    return 0;
}
