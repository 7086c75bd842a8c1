#include "app/command_line.h"
#include "core/app_info.h"

#include <gtest/gtest.h>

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
        const CommandLineResult result = ParseCommandLine(c.words);
        EXPECT_EQ(result.Error, c.error);
        // A usage error ends the program before anything is opened: the line does not matter.
        if (c.error.empty()) {
            EXPECT_EQ(result.Line, c.expected);
        }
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

TEST(CommandLineTest, UsageNamesTheProgramTheArgumentAndEveryOption) {
    const std::string usage = UsageText("velmkronvex");
    EXPECT_EQ(usage.rfind("Usage: velmkronvex [OPTION...] [ARG]\n", 0), 0u) << usage;
    for (const char* word : {"COM<n>", "UDP<port>", "  --help ", "  --version ", "  --list-ports ",
                             "  --map-port COM<n> DEVICE ", "  --log-file PATH ", "  --service "})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    EXPECT_NE(
        usage.find("\nOnly one of --help, --version, --service, --list-ports and --map-port may be given.\n"),
        std::string::npos)
        << usage;
}

TEST(CommandLineTest, VersionIsTheProgramTitleAndItsVersion) {
    EXPECT_EQ(VersionText(), "VelmKronvex-M 2.1\n");
}

}  // namespace
