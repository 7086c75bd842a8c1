#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// A broken property is a finding: say which and stop, so libFuzzer keeps the input.
inline void Require(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}

inline std::string TextOf(const unsigned char* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}
