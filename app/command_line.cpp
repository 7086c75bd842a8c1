#include "command_line.h"

#include <array>
#include <functional>

#include "core/app_info.h"
#include "link/link_setup.h"
#include "link/udp_address.h"

namespace {

struct Option {
    const char* Word;
    const char* Values;  // shown after the word in the usage text; empty when it takes none
    const char* Help;
    int ValueCount;
    std::function<void(CommandLine&, std::span<const std::string>)> Apply;
};

const std::array kOptions = {
    Option{"--help", "", "print this help and exit", 0, [](CommandLine& line, auto) { line.Help = true; }},
    Option{"--version", "", "print the version and exit", 0,
           [](CommandLine& line, auto) { line.Version = true; }},
    Option{"--service", "", "send without windows, with ARG as the link; no display needed", 0,
           [](CommandLine& line, auto) { line.Service = true; }},
    Option{"--list-ports", "", "list the serial ports and what COM<n> opens; exit", 0,
           [](CommandLine& line, auto) { line.ListPorts = true; }},
    Option{"--map-port", "COM<n> DEVICE", "make COM<n> open DEVICE (not on Windows); exit", 2,
           [](CommandLine& line, std::span<const std::string> values) {
               line.MapPorts.emplace_back(values[0], values[1]);
           }},
    Option{"--log-file", "PATH", "also write the log lines to PATH (renamed to PATH.1 at the size limit)", 1,
           [](CommandLine& line, std::span<const std::string> values) { line.LogFile = values[0]; }},
    // Monitoring, provisioning and the system service. Actions: --status,
    // --export-groups, --import-groups.
    Option{"--status", "", "report how the service of ARG sends; exit 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN",
           0, [](CommandLine& line, auto) { line.Status = true; }},
    Option{"--json", "", "with --status: print one JSON object", 0,
           [](CommandLine& line, auto) { line.Json = true; }},
    Option{"--export-groups", "FILE", "write every group that has clocks to FILE; exit", 1,
           [](CommandLine& line, std::span<const std::string> values) { line.ExportGroups = values[0]; }},
    Option{"--import-groups", "FILE", "replace the groups that FILE lists, all or none; exit", 1,
           [](CommandLine& line, std::span<const std::string> values) { line.ImportGroups = values[0]; }},
    Option{"--system", "", "the system service of ARG (velmkronvex@ARG.service): its store and socket", 0,
           [](CommandLine& line, auto) { line.System = true; }},
    Option{"--metrics-file", "PATH", "with --service: Prometheus metrics in PATH, every 15 s", 1,
           [](CommandLine& line, std::span<const std::string> values) { line.MetricsFile = values[0]; }},
    Option{"--broadcast", "ADDRESS", "send the UDP packets to this IPv4 address, not 255.255.255.255", 1,
           [](CommandLine& line, std::span<const std::string> values) { line.Broadcast = values[0]; }},
};

std::string JoinWords(std::span<const std::string> words) {
    std::string joined;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0) joined += ' ';
        joined += words[i];
    }
    return joined;
}

// The combinations of the monitoring, provisioning and system options; empty when they fit.
std::string ServiceOptionsFault(const CommandLine& line) {
    const std::pair<bool, const char*> actions[] = {
        {line.Help, "--help"},
        {line.Version, "--version"},
        {line.ListPorts, "--list-ports"},
        {!line.MapPorts.empty(), "--map-port"},
        {line.Service, "--service"},
        {line.Status, "--status"},
        {!line.ExportGroups.empty(), "--export-groups"},
        {!line.ImportGroups.empty(), "--import-groups"},
    };
    const bool newAction = line.Status || !line.ExportGroups.empty() || !line.ImportGroups.empty();
    const char* first = nullptr;
    for (const auto& [given, word] : actions) {
        if (!given) continue;
        if (first && newAction) return std::string(first) + " and " + word + " exclude each other";
        if (!first) first = word;
    }
    if (line.Json && !line.Status) return "--json goes with --status";
    if (!line.MetricsFile.empty() && !line.Service) return "--metrics-file goes with --service";
    const bool portCommand = line.ListPorts || !line.MapPorts.empty();
    if (!line.Broadcast.empty()) {
        if (newAction || portCommand) return "--broadcast goes with the window and --service";
        if (!ParseUdpAddress(line.Broadcast))
            return "--broadcast needs an IPv4 address such as 192.168.1.255: \"" + line.Broadcast + "\"";
    }
    const bool groups = !line.ExportGroups.empty() || !line.ImportGroups.empty();
    if (groups && !line.System && !line.Argument.empty())
        return "a link argument goes with the group commands only after --system: \"" + line.Argument + "\"";
    if ((line.System || line.Status) && !line.Argument.empty() && !ParseLinkArgument(line.Argument))
        return "the link argument \"" + line.Argument + "\" is not recognized";
    if (line.System && line.Argument.empty() && (line.Service || portCommand))
        return "--system needs the link argument of the system service, for example UDP5000";
    return "";
}

}  // namespace

CommandLineResult ParseCommandLine(std::span<const std::string> words) {
    CommandLineResult result;
    size_t at = 0;
    while (at < words.size()) {
        const Option* option = nullptr;
        for (const Option& candidate : kOptions)
            if (words[at] == candidate.Word) option = &candidate;
        if (!option) break;
        const size_t valueCount = static_cast<size_t>(option->ValueCount);
        if (words.size() - at - 1 < valueCount) {
            result.Error = std::string("option ") + option->Word + " needs " + option->Values;
            if (result.Line.Status) result.UsageExitCode = 3;
            return result;
        }
        option->Apply(result.Line, words.subspan(at + 1, valueCount));
        at += 1 + valueCount;
    }
    result.Line.Argument = JoinWords(words.subspan(at));
    if (result.Line.Status) result.UsageExitCode = 3;
    // These only print or store and exit: a link argument would be ignored.
    if ((result.Line.ListPorts || !result.Line.MapPorts.empty()) && !result.Line.Argument.empty() &&
        !result.Line.System) {
        result.Error = std::string(result.Line.ListPorts ? "--list-ports" : "--map-port") +
                       " takes no link argument: \"" + result.Line.Argument + "\"";
    }
    if (result.Error.empty()) result.Error = ServiceOptionsFault(result.Line);
    return result;
}

std::string UsageText(const std::string& programName) {
    std::string text = "Usage: " + programName + " [OPTION...] [ARG]\n" +
                       "Keeps a network of numbered wall clocks on time.\n"
                       "\n"
                       "ARG chooses the link: COM<n> for serial port n (COM1 when there is none)\n"
                       "or UDP<port> for UDP broadcasts to that port, for example UDP5000.\n"
                       "\n"
                       "Options:\n";
    for (const Option& option : kOptions) {
        std::string left = std::string("  ") + option.Word;
        if (*option.Values) left += std::string(" ") + option.Values;
        if (left.size() < 28) left.resize(28, ' ');
        text += left + option.Help + "\n";
    }
    text +=
        "\nThe log goes to standard error; QT_LOGGING_RULES turns its categories (velmkronvex.*) up or "
        "down.\n"
        "The size limit of the log file is " +
        std::to_string(kLogFileLimitBytes / 1024) + " KiB.\n";
    return text;
}
