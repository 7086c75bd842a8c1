/*
 * Converts Latin-1 bytes to UTF-8: ASCII bytes pass through unchanged, and each byte from 0x80 up
 * becomes two bytes, so 0xE9 gives C3 A9.
 */
#include "latin1.h"

std::string Latin1ToUtf8(const std::string& latin1) {
    std::string utf8;
    utf8.reserve(latin1.size());
    for (const char c : latin1) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x80) {
            utf8 += c;
        } else {
            utf8 += static_cast<char>(0xC0 | (code >> 6));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return utf8;
}
