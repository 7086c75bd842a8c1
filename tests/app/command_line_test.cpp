/*
 * Checks ParseCommandLine, UsageText and VersionText. Each table row gives the words after the
 * program name, the CommandLine the parser should build and the usage error it should report, and
 * a loop runs every row under SCOPED_TRACE so a failure names its row. The first two tables
 * compare the line only when no error is expected. The third also compares the partly filled line
 * and the usage exit code. The helpers Line, LogTo and Ports start from a default CommandLine and
 * set only the fields a row names, so every other field must stay at its default for the
 * comparison to pass.
 */
#include "app/command_line.h"
#include "core/app_info.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// An empty error means the words must parse without a usage error.
struct Case {
    const char* name;
    std::vector<std::string> words;
    CommandLine expected;
    std::string error;
};

CommandLine Line(bool help, bool version, std::string argument, bool service = false) {
    CommandLine line;
    line.Service = service;
    line.Help = help;
    line.Version = version;
    line.Argument = std::move(argument);
    return line;
}

CommandLine LogTo(std::string path, std::string argument) {
    CommandLine line = Line(false, false, std::move(argument));
    line.LogFile = std::move(path);
    return line;
}

TEST(CommandLineTest, OptionsComeFirstAndTheRestIsTheArgument) {
    // The rows show the rules: options are read only up to the first word that is no option, and
    // the rest are joined with one blank, unchanged ("COM", "3" gives "COM 3"). Option names match
    // exactly, and words with a single dash belong to the argument. The same action twice counts
    // once, while two different actions fail with both names in the order given. The last
    // --log-file counts.
    const Case cases[] = {
        {"nothing", {}, Line(false, false, ""), ""},
        {"the argument alone", {"UDP5000"}, Line(false, false, "UDP5000"), ""},
        {"words joined by one blank", {"COM", "3"}, Line(false, false, "COM 3"), ""},
        {"blanks inside a word kept", {" com3 "}, Line(false, false, " com3 "), ""},
        {"help", {"--help"}, Line(true, false, ""), ""},
        {"version", {"--version"}, Line(false, true, ""), ""},
        {"an option before the argument", {"--version", "UDP5000"}, Line(false, true, "UDP5000"), ""},
        {"an option after the argument is part of it",
         {"UDP5000", "--help"},
         Line(false, false, "UDP5000 --help"),
         ""},
        {"options are exact words", {"--HELP"}, {}, "unknown option --HELP"},
        {"no abbreviations", {"--hel"}, {}, "unknown option --hel"},
        {"a word that is no option", {"--bogus"}, {}, "unknown option --bogus"},
        {"a word that is no option before the argument",
         {"--bogus", "UDP5000"},
         {},
         "unknown option --bogus"},
        {"a word that is no option after an option",
         {"--log-file", "a.log", "--bogus"},
         {},
         "unknown option --bogus"},
        {"two dashes alone", {"--"}, {}, "unknown option --"},
        {"-h is no short form of --help", {"-h"}, {}, "unknown option -h"},
        {"Qt's own options belong to the argument", {"-reverse"}, Line(false, false, "-reverse"), ""},
        {"Qt's style option and its value", {"-style", "fusion"}, Line(false, false, "-style fusion"), ""},
        {"a single dash form is not an option", {"-help"}, Line(false, false, "-help"), ""},
        {"service with its link", {"--service", "UDP5000"}, Line(false, false, "UDP5000", true), ""},
        {"service without a link", {"--service"}, Line(false, false, "", true), ""},
        {"service link of two words", {"--service", "COM", "7"}, Line(false, false, "COM 7", true), ""},
        {"service after the argument is part of it",
         {"UDP5000", "--service"},
         Line(false, false, "UDP5000 --service"),
         ""},
        {"service and version",
         {"--version", "--service", "x"},
         {},
         "--version and --service cannot be combined"},
        {"service and list",
         {"--service", "--list-ports"},
         {},
         "--service and --list-ports cannot be combined"},
        {"list and service",
         {"--list-ports", "--service"},
         {},
         "--list-ports and --service cannot be combined"},
        {"help and version", {"--help", "--version"}, {}, "--help and --version cannot be combined"},
        {"an action twice is one action", {"--help", "--help"}, Line(true, false, ""), ""},
        {"service with a log file",
         {"--log-file", "a.log", "--service", "UDP5000"},
         [] {
             CommandLine line = LogTo("a.log", "UDP5000");
             line.Service = true;
             return line;
         }(),
         ""},
        {"a log file", {"--log-file", "/tmp/vk.log", "UDP5000"}, LogTo("/tmp/vk.log", "UDP5000"), ""},
        {"a log file alone", {"--log-file", "a b.log"}, LogTo("a b.log", ""), ""},
        {"the last log file counts", {"--log-file", "1.log", "--log-file", "2.log"}, LogTo("2.log", ""), ""},
        {"a log file without its path",
         {"--log-file"},
         Line(false, false, ""),
         "option --log-file needs PATH"},
        {"an empty log file path",
         {"--log-file", "", "UDP5000"},
         {},
         "option --log-file needs a PATH, not an empty word"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The words hold no program name: an empty list parses to the default line.
        const CommandLineResult result = ParseCommandLine(c.words);
        EXPECT_EQ(result.Error, c.error);
        // A usage error ends the program before anything is opened: the line does not matter.
        if (c.error.empty()) {
            EXPECT_EQ(result.Line, c.expected);
        }
    }
}

// Only the list flag and the mappings are set; the argument stays empty.
CommandLine Ports(bool list, std::vector<std::pair<std::string, std::string>> mappings) {
    CommandLine line;
    line.ListPorts = list;
    line.MapPorts = std::move(mappings);
    return line;
}

TEST(CommandLineTest, PortOptions) {
    // --map-port takes the next two words whatever they look like, so "--list-ports" can become a
    // device. A mapping and the list exclude each other. Words left over after these actions
    // become an argument, which is refused and quoted in the error.
    const Case cases[] = {
        {"list", {"--list-ports"}, Ports(true, {}), ""},
        {"map", {"--map-port", "COM3", "/dev/pts/4"}, Ports(false, {{"COM3", "/dev/pts/4"}}), ""},
        {"values are taken as they are",
         {"--map-port", "com03", "--list-ports"},
         Ports(false, {{"com03", "--list-ports"}}),
         ""},
        {"two mappings",
         {"--map-port", "COM3", "/dev/pts/4", "--map-port", "COM4", "/dev/ttyUSB0"},
         Ports(false, {{"COM3", "/dev/pts/4"}, {"COM4", "/dev/ttyUSB0"}}),
         ""},
        {"a mapping and the list",
         {"--map-port", "COM3", "/dev/pts/4", "--list-ports"},
         {},
         "--map-port and --list-ports cannot be combined"},
        {"the list and a mapping",
         {"--list-ports", "--map-port", "COM3", "/dev/pts/4"},
         {},
         "--list-ports and --map-port cannot be combined"},
        {"map without values", {"--map-port"}, Ports(false, {}), "option --map-port needs COM<n> DEVICE"},
        {"map without a device",
         {"--map-port", "COM3"},
         Ports(false, {}),
         "option --map-port needs COM<n> DEVICE"},
        {"list with a link argument",
         {"--list-ports", "COM3"},
         [] {
             // The argument is filled in, although the loop skips the line whenever an error is
             // expected.
             CommandLine line = Ports(true, {});
             line.Argument = "COM3";
             return line;
         }(),
         "--list-ports takes no link argument: \"COM3\""},
        {"map with a link argument",
         {"--map-port", "COM3", "/dev/pts/4", "COM3"},
         [] {
             CommandLine line = Ports(false, {{"COM3", "/dev/pts/4"}});
             line.Argument = "COM3";
             return line;
         }(),
         "--map-port takes no link argument: \"COM3\""},
        {"after the argument it is part of it",
         {"COM3", "--list-ports"},
         Line(false, false, "COM3 --list-ports"),
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLineResult result = ParseCommandLine(c.words);
        EXPECT_EQ(result.Error, c.error);
        // A usage error ends the program before anything is opened: the line does not matter.
        if (c.error.empty()) {
            EXPECT_EQ(result.Line, c.expected);
        }
    }
}

TEST(CommandLineTest, MonitoringProvisioningAndSystemOptions) {
    // Starts from a default line and applies the row's setter, so each row states only the fields
    // it expects set.
    const auto with = [](std::function<void(CommandLine&)> set) {
        CommandLine line;
        set(line);
        return line;
    };
    struct ServiceCase {
        const char* name;
        std::vector<std::string> words;
        CommandLine expected;
        std::string error;
        // In these rows it is 3 wherever --status was read, even before a failing option, and 2
        // otherwise, as for --json alone.
        int usageExitCode;
    };
    // The rows show that parsing stops at the first conflict and keeps what it read before it:
    // "--export-groups a --import-groups b" keeps "a" and drops "b". A malformed broadcast or an
    // empty file name leaves the default line.
    const ServiceCase cases[] = {
        {"status of any service", {"--status"}, with([](CommandLine& l) { l.Status = true; }), "", 3},
        {"status as JSON of a link",
         {"--status", "--json", "udp5000"},
         with([](CommandLine& l) {
             l.Status = l.Json = true;
             l.Argument = "udp5000";
         }),
         "",
         3},
        {"status of a system service",
         {"--system", "--status", "COM1"},
         with([](CommandLine& l) {
             l.Status = l.System = true;
             l.Argument = "COM1";
         }),
         "",
         3},
        {"status of a link not recognized",
         {"--status", "LPT1"},
         with([](CommandLine& l) {
             // A link that is not recognized is still stored in Argument alongside the error.
             l.Status = true;
             l.Argument = "LPT1";
         }),
         "the link argument \"LPT1\" is not recognized",
         3},
        {"status and the service",
         {"--status", "--service"},
         with([](CommandLine& l) { l.Status = true; }),
         "--status and --service cannot be combined",
         3},
        {"status and an export",
         {"--status", "--export-groups", "g.txt"},
         with([](CommandLine& l) { l.Status = true; }),
         "--status and --export-groups cannot be combined",
         3},
        {"JSON without status",
         {"--json"},
         with([](CommandLine& l) { l.Json = true; }),
         "--json goes with --status",
         2},
        {"export of the user's groups",
         {"--export-groups", "g.txt"},
         with([](CommandLine& l) { l.ExportGroups = "g.txt"; }),
         "",
         2},
        {"import into a system service",
         {"--import-groups", "g.txt", "--system", "UDP5000"},
         with([](CommandLine& l) {
             // --system may come after the import's file, and the link follows all options.
             l.ImportGroups = "g.txt";
             l.System = true;
             l.Argument = "UDP5000";
         }),
         "",
         2},
        {"export and import at once",
         {"--export-groups", "a", "--import-groups", "b"},
         with([](CommandLine& l) { l.ExportGroups = "a"; }),
         "--export-groups and --import-groups cannot be combined",
         2},
        {"a link argument for the user's groups",
         {"--export-groups", "g.txt", "UDP5000"},
         with([](CommandLine& l) {
             // Without --system a group command refuses a link, yet the parsed line keeps it.
             l.ExportGroups = "g.txt";
             l.Argument = "UDP5000";
         }),
         "a link argument goes with the group commands only after --system: \"UDP5000\"",
         2},
        {"a system service without its link",
         {"--system", "--service"},
         with([](CommandLine& l) { l.System = l.Service = true; }),
         "--system needs the link argument of the system service, for example UDP5000",
         2},
        {"the port list of a system service without its link",
         {"--system", "--list-ports"},
         with([](CommandLine& l) { l.System = l.ListPorts = true; }),
         "--system needs the link argument of the system service, for example UDP5000",
         2},
        {"a mapping in a system service's store",
         {"--system", "--map-port", "COM1", "/dev/ttyUSB0", "COM1"},
         with([](CommandLine& l) {
             // Under --system a mapping needs the link argument, unlike a plain --map-port.
             l.System = true;
             l.MapPorts = {{"COM1", "/dev/ttyUSB0"}};
             l.Argument = "COM1";
         }),
         "",
         2},
        {"metrics of the service",
         {"--service", "--metrics-file", "/var/lib/prometheus/node-exporter/vk.prom", "UDP5000"},
         with([](CommandLine& l) {
             l.Service = true;
             l.MetricsFile = "/var/lib/prometheus/node-exporter/vk.prom";
             l.Argument = "UDP5000";
         }),
         "",
         2},
        {"metrics without the service",
         {"--metrics-file", "m.prom"},
         with([](CommandLine& l) { l.MetricsFile = "m.prom"; }),
         "--metrics-file goes with --service",
         2},
        {"a broadcast address for the window",
         {"--broadcast", "192.168.10.255", "UDP5000"},
         with([](CommandLine& l) {
             l.Broadcast = "192.168.10.255";
             l.Argument = "UDP5000";
         }),
         "",
         2},
        {"a broadcast address that is none",
         {"--broadcast", "192.168.10", "UDP5000"},
         CommandLine{},
         "--broadcast needs an IPv4 address such as 192.168.1.255: \"192.168.10\"",
         2},
        {"a broadcast address for an export",
         {"--export-groups", "g.txt", "--broadcast", "10.0.0.255"},
         with([](CommandLine& l) {
             l.ExportGroups = "g.txt";
             l.Broadcast = "10.0.0.255";
         }),
         "--broadcast goes with the window and --service",
         2},
        {"an empty file name",
         {"--export-groups", ""},
         CommandLine{},
         "option --export-groups needs a FILE, not an empty word",
         2},
        {"a missing value after status",
         {"--status", "--log-file"},
         with([](CommandLine& l) { l.Status = true; }),
         "option --log-file needs PATH",
         3},
    };
    // Unlike the earlier loops, this one compares the line and the exit code even when an error is
    // expected.
    for (const ServiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLineResult result = ParseCommandLine(c.words);
        EXPECT_EQ(result.Error, c.error);
        EXPECT_EQ(result.Line, c.expected);
        EXPECT_EQ(result.UsageExitCode, c.usageExitCode);
    }
}

TEST(CommandLineTest, UsageNamesTheProgramTheArgumentAndEveryOption) {
    const std::string usage = UsageText("velmkronvex");
    // rfind starting at position 0 can match only at the start, so this tests that the usage text
    // begins with the line.
    EXPECT_EQ(usage.rfind("Usage: velmkronvex [OPTION...] [ARG]\n", 0), 0u) << usage;
    // The leading and trailing blanks make each option match its own help line rather than a
    // mention in prose.
    for (const char* word : {"COM<n>", "UDP<port>", "  --help ", "  --version ", "  --list-ports ",
                             "  --map-port COM<n> DEVICE ", "  --log-file PATH ", "  --service ",
                             "  --status ", "  --json ", "  --export-groups FILE ", "  --import-groups FILE ",
                             "  --system ", "  --metrics-file PATH ", "  --broadcast ADDRESS "})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    // The closing sentence must list the actions that exclude each other, in this order.
    EXPECT_NE(usage.find("\nOnly one of --help, --version, --service, --list-ports, --map-port, --status, "
                         "--export-groups and "
                         "--import-groups may be given.\n"),
              std::string::npos)
        << usage;
}

TEST(CommandLineTest, VersionIsTheProgramTitleAndItsVersion) {
    // The version text ends with a newline.
    EXPECT_EQ(VersionText(), "VelmKronvex-M 2.1\n");
}

}  // namespace
