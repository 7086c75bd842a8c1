#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

// The command line: options first, each an exact word followed by its value
// where it takes one; the first other word starts the link argument, which
// runs to the end of the line (several words joined by one blank). The
// actions (--help, --version, --service, --list-ports, --map-port, --status,
// --export-groups, --import-groups) exclude each other; an option word that
// is not one, and -h, are usage errors.
struct CommandLine {
    bool Help = false;
    bool Version = false;
    bool Service = false;  // the sender alone, without windows
    bool ListPorts = false;
    std::vector<std::pair<std::string, std::string>> MapPorts;  // COM<n>, device; in the order given
    std::string Argument;
    std::string LogFile;       // --log-file: also write the log there; empty for none
    bool Status = false;       // ask the running service how its line and clocks are
    bool Json = false;         // --status: as JSON
    bool System = false;       // the system service instance named by the argument, its store and socket
    std::string ExportGroups;  // --export-groups: the file to write; empty for none
    std::string ImportGroups;  // --import-groups: the file to read; empty for none
    std::string MetricsFile;   // --service: the metrics file; empty for none
    std::string Broadcast;     // UDP packets to this IPv4 address; empty for 255.255.255.255
    bool operator==(const CommandLine&) const = default;
};

struct CommandLineResult {
    CommandLine Line;
    std::string Error;  // empty when the words were understood; else a usage error
    // The exit code of a usage error: 3 for the status command, whose codes
    // monitoring reads (2 would be CRITICAL), else 2.
    int UsageExitCode = 2;
};

// `words` are the words after the program's name, exactly as received.
[[nodiscard]] CommandLineResult ParseCommandLine(std::span<const std::string> words);

// What --help prints: the grammar, the link argument and every option.
[[nodiscard]] std::string UsageText(const std::string& programName);
