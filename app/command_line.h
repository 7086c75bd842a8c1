#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

// The command line: options first, each an exact word followed by its value
// where it takes one; the first other word starts the link argument, which
// runs to the end of the line (several words joined by one blank). The
// actions (--help, --version, --service, --list-ports, --map-port) exclude
// each other; an option word that is not one, and -h, are usage errors.
struct CommandLine {
    bool Help = false;
    bool Version = false;
    bool Service = false;  // the sender alone, without windows
    bool ListPorts = false;
    std::vector<std::pair<std::string, std::string>> MapPorts;  // COM<n>, device; in the order given
    std::string Argument;
    std::string LogFile;  // --log-file: also write the log there; empty for none
    bool operator==(const CommandLine&) const = default;
};

struct CommandLineResult {
    CommandLine Line;
    std::string Error;  // empty when the words were understood; else a usage error (exit 2)
};

// `words` are the words after the program's name, exactly as received.
[[nodiscard]] CommandLineResult ParseCommandLine(std::span<const std::string> words);

// What --help prints: the grammar, the link argument and every option.
[[nodiscard]] std::string UsageText(const std::string& programName);
