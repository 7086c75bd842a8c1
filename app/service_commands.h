#pragma once

#include <string>

#include "command_line.h"
#include "link/serial_ports.h"

// --status: asks the running service of the link and reports as monitoring
// plugins do (exit 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN).
[[nodiscard]] CommandOutcome RunStatusCommand(const CommandLine& line, const std::string& programName);

// --export-groups FILE: every group that has clocks, from the running service
// of the scope, else from its store. FILE "-" is standard output.
[[nodiscard]] CommandOutcome RunExportGroups(const CommandLine& line, const std::string& programName);

// --import-groups FILE: checks the whole file against the groups of the
// running service (else of the store) and hands it to the service, else writes
// it to the store; all or nothing. FILE "-" is standard input.
[[nodiscard]] CommandOutcome RunImportGroups(const CommandLine& line, const std::string& programName);
