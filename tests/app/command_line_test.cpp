#include "app/command_line.h"
#include "core/app_info.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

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
        {"options are exact words", {"--HELP"}, Line(false, false, "--HELP"), ""},
        {"no abbreviations", {"--hel"}, Line(false, false, "--hel"), ""},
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
        {"service among other options", {"--version", "--service", "x"}, Line(false, true, "x", true), ""},
        {"a log file", {"--log-file", "/tmp/vk.log", "UDP5000"}, LogTo("/tmp/vk.log", "UDP5000"), ""},
        {"a log file alone", {"--log-file", "a b.log"}, LogTo("a b.log", ""), ""},
        {"the last log file counts", {"--log-file", "1.log", "--log-file", "2.log"}, LogTo("2.log", ""), ""},
        {"a log file without its path",
         {"--log-file"},
         Line(false, false, ""),
         "option --log-file needs PATH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLineResult result = ParseCommandLine(c.words);
        EXPECT_EQ(result.Error, c.error);
        EXPECT_EQ(result.Line, c.expected);
    }
}

CommandLine Ports(bool list, std::vector<std::pair<std::string, std::string>> mappings) {
    CommandLine line;
    line.ListPorts = list;
    line.MapPorts = std::move(mappings);
    return line;
}

TEST(CommandLineTest, PortOptions) {
    const Case cases[] = {
        {"list", {"--list-ports"}, Ports(true, {}), ""},
        {"map", {"--map-port", "COM3", "/dev/pts/4"}, Ports(false, {{"COM3", "/dev/pts/4"}}), ""},
        {"values are taken as they are",
         {"--map-port", "com03", "--list-ports"},
         Ports(false, {{"com03", "--list-ports"}}),
         ""},
        {"two mappings, then the list",
         {"--map-port", "COM3", "/dev/pts/4", "--map-port", "COM4", "/dev/ttyUSB0", "--list-ports"},
         Ports(true, {{"COM3", "/dev/pts/4"}, {"COM4", "/dev/ttyUSB0"}}),
         ""},
        {"map without values", {"--map-port"}, Ports(false, {}), "option --map-port needs COM<n> DEVICE"},
        {"map without a device",
         {"--map-port", "COM3"},
         Ports(false, {}),
         "option --map-port needs COM<n> DEVICE"},
        {"list with a link argument",
         {"--list-ports", "COM3"},
         [] {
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
        EXPECT_EQ(result.Line, c.expected);
    }
}

TEST(CommandLineTest, MonitoringProvisioningAndSystemOptions) {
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
        int usageExitCode;
    };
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
             l.Status = true;
             l.Argument = "LPT1";
         }),
         "the link argument \"LPT1\" is not recognized",
         3},
        {"status and the service",
         {"--status", "--service"},
         with([](CommandLine& l) { l.Status = l.Service = true; }),
         "--service and --status exclude each other",
         3},
        {"status and an export",
         {"--status", "--export-groups", "g.txt"},
         with([](CommandLine& l) {
             l.Status = true;
             l.ExportGroups = "g.txt";
         }),
         "--status and --export-groups exclude each other",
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
             l.ImportGroups = "g.txt";
             l.System = true;
             l.Argument = "UDP5000";
         }),
         "",
         2},
        {"export and import at once",
         {"--export-groups", "a", "--import-groups", "b"},
         with([](CommandLine& l) {
             l.ExportGroups = "a";
             l.ImportGroups = "b";
         }),
         "--export-groups and --import-groups exclude each other",
         2},
        {"a link argument for the user's groups",
         {"--export-groups", "g.txt", "UDP5000"},
         with([](CommandLine& l) {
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
         with([](CommandLine& l) {
             l.Broadcast = "192.168.10";
             l.Argument = "UDP5000";
         }),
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
        {"a missing value after status",
         {"--status", "--log-file"},
         with([](CommandLine& l) { l.Status = true; }),
         "option --log-file needs PATH",
         3},
    };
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
    EXPECT_EQ(usage.rfind("Usage: velmkronvex [OPTION...] [ARG]\n", 0), 0u) << usage;
    for (const char* word : {"COM<n>", "UDP<port>", "  --help ", "  --version ", "  --list-ports ",
                             "  --map-port COM<n> DEVICE ", "  --log-file PATH ", "  --service ",
                             "  --status ", "  --json ", "  --export-groups FILE ", "  --import-groups FILE ",
                             "  --system ", "  --metrics-file PATH ", "  --broadcast ADDRESS "})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
}

TEST(CommandLineTest, VersionIsTheProgramTitleAndItsVersion) {
    EXPECT_EQ(VersionText(), "VelmKronvex-M 2.1\n");
}

}  // namespace
