#pragma once

#include <string>

// Latin-1 bytes as UTF-8, for texts that are only shown or logged.
[[nodiscard]] std::string Latin1ToUtf8(const std::string& latin1);
