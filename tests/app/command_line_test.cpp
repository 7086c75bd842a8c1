#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLineResult result = ParseCommandLine(c.words);
        EXPECT_EQ(result.Error, c.error);
        EXPECT_EQ(result.Line, c.expected);
    }
}

TEST(CommandLineTest, UsageNamesTheProgramTheArgumentAndEveryOption) {
    const std::string usage = UsageText("velmkronvex");
    EXPECT_EQ(usage.rfind("Usage: velmkronvex [OPTION...] [ARG]\n", 0), 0u) << usage;
    for (const char* word : {"COM<n>", "UDP<port>", "  --help ", "  --version ", "  --service "})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
}

TEST(CommandLineTest, VersionIsTheProgramTitleAndItsVersion) {
    EXPECT_EQ(VersionText(), "VelmKronvex-M 2.1\n");
}

}  // namespace
