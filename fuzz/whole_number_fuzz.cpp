// Whole numbers in stored texts: the reader agrees with an independent one
// built on std::from_chars, and its decimal text reads back as itself.
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "core/settings.h"
#include "fuzz_check.h"

namespace {

// Trims blanks only (not tabs), takes one optional sign, then needs digits alone, so "+-5" and "1
// 2" give nothing.
std::optional<int64_t> Reference(const std::string& raw) {
    const size_t first = raw.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    std::string text = raw.substr(first, raw.find_last_not_of(' ') - first + 1);
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        text.erase(0, 1);
    }
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // An overflow of int64_t fails here, so "-9223372036854775808" gives nothing too: its digits
    // are parsed before the sign is applied.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return negative ? -value : value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = TextOf(data, size);
    const std::optional<int64_t> value = ParseWholeNumber(text);
    Require(value == Reference(text), "agrees with the reference reader");
    // std::to_string writes the canonical form, so " +07", read as 7, must also read back as 7
    // from "7".
    if (value) Require(ParseWholeNumber(std::to_string(*value)) == value, "decimal text reads back");
    return 0;
}
