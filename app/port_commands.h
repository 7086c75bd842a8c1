#pragma once

#include <string>

#include "command_line.h"

// Runs --map-port and then --list-ports without a display; the exit code.
[[nodiscard]] int RunPortCommands(const CommandLine& line, const std::string& programName);
