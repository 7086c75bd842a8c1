#pragma once

#include <string>

#include "command_line.h"
#include "link/serial_ports.h"

// --status: asks the running service of the link and reports as monitoring
// plugins do (exit 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN).
[[nodiscard]] CommandOutcome RunStatusCommand(const CommandLine& line, const std::string& programName);
