#include "command_line.h"

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "core/app_info.h"

namespace {

struct Option {
    const char* Word;
    const char* Values;  // shown after the word in the usage text; empty when it takes none
    const char* Help;
    int ValueCount;
    bool Action;  // an action excludes every other action
    // Takes the values into the line; a usage error when they cannot be taken.
    std::function<std::optional<std::string>(CommandLine&, std::span<const std::string>)> Apply;
};

template <bool CommandLine::*Flag>
std::optional<std::string> Set(CommandLine& line, std::span<const std::string>) {
    line.*Flag = true;
    return std::nullopt;
}

const std::array kOptions = {
    Option{"--help", "", "print this help and exit", 0, true, Set<&CommandLine::Help>},
    Option{"--version", "", "print the version and exit", 0, true, Set<&CommandLine::Version>},
    Option{"--service", "", "send without windows, with ARG as the link; no display needed", 0, true,
           Set<&CommandLine::Service>},
    Option{"--list-ports", "", "list the serial ports and what COM<n> opens; exit", 0, true,
           Set<&CommandLine::ListPorts>},
    Option{"--map-port", "COM<n> DEVICE", "make COM<n> open DEVICE (not on Windows); exit", 2, true,
           [](CommandLine& line, std::span<const std::string> values) -> std::optional<std::string> {
               line.MapPorts.emplace_back(values[0], values[1]);
               return std::nullopt;
           }},
    Option{"--log-file", "PATH",
           "also write the log lines to PATH (renamed to PATH.1 at the size limit; opened again on SIGHUP)",
           1, false,
           [](CommandLine& line, std::span<const std::string> values) -> std::optional<std::string> {
               if (values[0].empty()) return "option --log-file needs a PATH, not an empty word";
               line.LogFile = values[0];
               return std::nullopt;
           }},
};

std::string JoinWords(std::span<const std::string> words) {
    std::string joined;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0) joined += ' ';
        joined += words[i];
    }
    return joined;
}

}  // namespace

CommandLineResult ParseCommandLine(std::span<const std::string> words) {
    CommandLineResult result;
    std::string action;  // the first action given
    size_t at = 0;
    while (at < words.size()) {
        const Option* option = nullptr;
        for (const Option& candidate : kOptions)
            if (words[at] == candidate.Word) option = &candidate;
        if (!option) break;
        const size_t valueCount = static_cast<size_t>(option->ValueCount);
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
        if (std::optional<std::string> refused =
                option->Apply(result.Line, words.subspan(at + 1, valueCount))) {
            result.Error = std::move(*refused);
            return result;
        }
        at += 1 + valueCount;
    }
    if (at < words.size() && (words[at].starts_with("--") || words[at] == "-h")) {
        result.Error = "unknown option " + words[at];
        return result;
    }
    result.Line.Argument = JoinWords(words.subspan(at));
    // These only print or store and exit: a link argument would be ignored.
    if ((result.Line.ListPorts || !result.Line.MapPorts.empty()) && !result.Line.Argument.empty()) {
        result.Error = std::string(result.Line.ListPorts ? "--list-ports" : "--map-port") +
                       " takes no link argument: \"" + result.Line.Argument + "\"";
    }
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
