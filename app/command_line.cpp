/*
 * Turns the words after the program's name into a CommandLine using one table of options. Each
 * entry gives the option's word, its value count, its usage text, whether it is an action, and an
 * Apply function that stores its values. ParseWords reads the leading words that match an entry
 * and refuses a second, different action. It joins the remaining words into the link argument,
 * then checks the combinations in ServiceOptionsFault. UsageText builds the help from the same
 * table, so the listing and the parser cannot drift apart, and ParseCommandLine picks the exit
 * code that a usage error gets.
 */
#include "command_line.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "core/app_info.h"
#include "link/link_setup.h"
#include "link/udp_address.h"

namespace {

// ValueCount is the number of words taken after Word. Values serves both as the usage column and
// as the "needs ..." text when too few words follow.
struct Option {
    const char* Word;
    const char* Values;  // shown after the word in the usage text; empty when it takes none
    const char* Help;
    int ValueCount;
    bool Action;  // an action excludes every other action
    // Takes the values into the line; a usage error when they cannot be taken.
    std::function<std::optional<std::string>(CommandLine&, std::span<const std::string>)> Apply;
};

// The shared Apply for the flag options: the member pointer picks which bool becomes true, and it
// ignores the values (there are none to take).
template <bool CommandLine::*Flag>
std::optional<std::string> Set(CommandLine& line, std::span<const std::string>) {
    line.*Flag = true;
    return std::nullopt;
}

// A value that names a file: an empty word is refused.
std::optional<std::string> TakeFile(std::string& field, const char* option, const std::string& value) {
    // Only emptiness is checked here, so "-" is stored as given; whatever reads the field decides
    // what "-" means.
    if (value.empty()) return std::string("option ") + option + " needs a FILE, not an empty word";
    field = value;
    return std::nullopt;
}

// The order here is both the order of the help listing and the order in which the actions are
// named in its "Only one of" sentence.
const std::array kOptions = {
    Option{"--help", "", "print this help and exit", 0, true, Set<&CommandLine::Help>},
    Option{"--version", "", "print the version and exit", 0, true, Set<&CommandLine::Version>},
    Option{"--service", "", "send without windows, with ARG as the link; no display needed", 0, true,
           Set<&CommandLine::Service>},
    Option{"--list-ports", "", "list the serial ports and what COM<n> opens; exit", 0, true,
           Set<&CommandLine::ListPorts>},
    Option{"--map-port", "COM<n> DEVICE", "make COM<n> open DEVICE (not on Windows); exit", 2, true,
           [](CommandLine& line, std::span<const std::string> values) -> std::optional<std::string> {
               // The count check in ParseWords guarantees two values here. Each --map-port
               // appends, so repeating the option maps several ports in the order given.
               line.MapPorts.emplace_back(values[0], values[1]);
               return std::nullopt;
           }},
    Option{"--log-file", "PATH",
           "also write the log lines to PATH (renamed to PATH.1 at the size limit; opened again on SIGHUP)",
           1, false,
           [](CommandLine& line, std::span<const std::string> values) -> std::optional<std::string> {
               // The same empty-word check as TakeFile, with a message that names PATH.
               if (values[0].empty()) return "option --log-file needs a PATH, not an empty word";
               line.LogFile = values[0];
               return std::nullopt;
           }},
    // Monitoring, provisioning and the system service.
    Option{"--status", "", "report how the service of ARG sends; exit 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN",
           0, true, Set<&CommandLine::Status>},
    Option{"--json", "", "with --status: print one JSON object", 0, false, Set<&CommandLine::Json>},
    Option{"--export-groups", "FILE",
           "write every group that has clocks to FILE (- for standard output); exit", 1, true,
           [](CommandLine& line, std::span<const std::string> values) {
               return TakeFile(line.ExportGroups, "--export-groups", values[0]);
           }},
    Option{"--import-groups", "FILE",
           "replace the groups that FILE lists, all or none (- for standard input); exit", 1, true,
           [](CommandLine& line, std::span<const std::string> values) {
               return TakeFile(line.ImportGroups, "--import-groups", values[0]);
           }},
    Option{"--system", "", "the system service of ARG (velmkronvex@ARG.service): its store and socket", 0,
           false, Set<&CommandLine::System>},
    Option{"--metrics-file", "PATH", "with --service: Prometheus metrics in PATH, every 15 s", 1, false,
           [](CommandLine& line, std::span<const std::string> values) {
               return TakeFile(line.MetricsFile, "--metrics-file", values[0]);
           }},
    Option{
        "--broadcast", "ADDRESS", "send the UDP packets to this IPv4 address, not 255.255.255.255", 1, false,
        [](CommandLine& line, std::span<const std::string> values) -> std::optional<std::string> {
            // ParseUdpAddress only validates the address; the original text, not the parsed value,
            // is what gets stored.
            if (!ParseUdpAddress(values[0]))
                return "--broadcast needs an IPv4 address such as 192.168.1.255: \"" + values[0] + "\"";
            line.Broadcast = values[0];
            return std::nullopt;
        }},
};

// Separates the words with single blanks: {"COM", "3"} gives "COM 3", and no words give an empty
// string.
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
    // The three actions that the window-free monitoring and provisioning commands add.
    const bool newAction = line.Status || !line.ExportGroups.empty() || !line.ImportGroups.empty();
    // The checks run in this order, so when several combinations are wrong only the first one is
    // reported.
    if (line.Json && !line.Status) return "--json goes with --status";
    if (!line.MetricsFile.empty() && !line.Service) return "--metrics-file goes with --service";
    const bool portCommand = line.ListPorts || !line.MapPorts.empty();
    // --broadcast is refused together with status, group or port commands. It is left alone with
    // the window and with --service.
    if (!line.Broadcast.empty() && (newAction || portCommand))
        return "--broadcast goes with the window and --service";
    const bool groups = !line.ExportGroups.empty() || !line.ImportGroups.empty();
    // A group command that is given a link argument needs --system, because without it the
    // argument would name nothing.
    if (groups && !line.System && !line.Argument.empty())
        return "a link argument goes with the group commands only after --system: \"" + line.Argument + "\"";
    // The argument is parsed here only for --system or --status; otherwise its validity is left to
    // whatever later uses it.
    if ((line.System || line.Status) && !line.Argument.empty() && !ParseLinkArgument(line.Argument))
        return "the link argument \"" + line.Argument + "\" is not recognized";
    // With --system the argument is required only for --service and the port commands; for example
    // "--system --status" with no argument passes this check.
    if (line.System && line.Argument.empty() && (line.Service || portCommand))
        return "--system needs the link argument of the system service, for example UDP5000";
    return "";
}

}  // namespace

namespace {

// Reads options until the first word that is not an exact option word. The rest of the words
// become the link argument, and the first fault found becomes result.Error.
CommandLineResult ParseWords(std::span<const std::string> words) {
    CommandLineResult result;
    // Holds the first action's word so that a later, different action can be named in the error.
    std::string action;  // the first action given
    size_t at = 0;
    while (at < words.size()) {
        const Option* option = nullptr;
        for (const Option& candidate : kOptions)
            if (words[at] == candidate.Word) option = &candidate;
        if (!option) break;
        const size_t valueCount = static_cast<size_t>(option->ValueCount);
        // Here at < words.size(), so the subtraction cannot wrap. For example, ["--map-port",
        // "COM1"] gives 2 - 0 - 1 = 1 < 2, which yields "option --map-port needs COM<n> DEVICE".
        if (words.size() - at - 1 < valueCount) {
            result.Error = std::string("option ") + option->Word + " needs " + option->Values;
            return result;
        }
        if (option->Action) {
            // The same action again (--map-port for several ports) is still one action.
            if (!action.empty() && action != option->Word) {
                result.Error = action + " and " + option->Word + " cannot be combined";
                return result;
            }
            action = option->Word;
        }
        // Apply receives exactly valueCount words, which is never more than are left.
        if (std::optional<std::string> refused =
                option->Apply(result.Line, words.subspan(at + 1, valueCount))) {
            result.Error = std::move(*refused);
            return result;
        }
        at += 1 + valueCount;
    }
    // A "--" word that matched nothing, or "-h", is an error. Other words such as "-x" or a lone
    // "-" become part of the argument.
    if (at < words.size() && (words[at].starts_with("--") || words[at] == "-h")) {
        result.Error = "unknown option " + words[at];
        return result;
    }
    // Every word left over joins the argument: "UDP 5000" becomes "UDP 5000" as one string.
    result.Line.Argument = JoinWords(words.subspan(at));
    // These only print or store and exit: a link argument would be ignored.
    if ((result.Line.ListPorts || !result.Line.MapPorts.empty()) && !result.Line.Argument.empty() &&
        !result.Line.System) {
        result.Error = std::string(result.Line.ListPorts ? "--list-ports" : "--map-port") +
                       " takes no link argument: \"" + result.Line.Argument + "\"";
    }
    // The combination checks run only when no earlier error was found, so result.Error holds one
    // message at most.
    if (result.Error.empty()) result.Error = ServiceOptionsFault(result.Line);
    return result;
}

}  // namespace

CommandLineResult ParseCommandLine(std::span<const std::string> words) {
    CommandLineResult result = ParseWords(words);
    // Monitoring reads 2 as CRITICAL: a status request it does not understand is UNKNOWN.
    if (std::find(words.begin(), words.end(), "--status") != words.end()) result.UsageExitCode = 3;
    return result;
}

// The first line holds the grammar, then comes one line per option from kOptions, then the rule on
// actions and the log notes.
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
        // Pads the left column to 28 characters: "  --map-port COM<n> DEVICE" is 26 characters and
        // gets two more blanks. A longer column would not be cut.
        if (left.size() < 28) left.resize(28, ' ');
        text += left + option.Help + "\n";
    }
    std::vector<std::string> actions;
    for (const Option& option : kOptions)
        if (option.Action) actions.emplace_back(option.Word);
    text += "\nOnly one of ";
    for (size_t i = 0; i < actions.size(); ++i)
        text += actions[i] + (i + 2 < actions.size() ? ", " : i + 2 == actions.size() ? " and " : "");
    text += " may be given.\n";
    text +=
        "The log goes to standard error; QT_LOGGING_RULES turns its categories (velmkronvex.*) up or "
        "down.\n"
        "The size limit of the log file is " +
        std::to_string(kLogFileLimitBytes / 1024) + " KiB.\n";
    return text;
}
