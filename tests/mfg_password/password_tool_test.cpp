/*
 * Drives RunPasswordTool through a table of cases and then checks help and version on their own.
 * Each case sets the command-line words, what the terminal test answers, the lines that can be
 * read and what the store returns. Each case then compares the exit code, what reached the store,
 * the error stream and the quiet flag of every read. The terminal test, the line reader and both
 * streams are passed to the tool in a PasswordToolIo, and the store is a separate callback. A
 * row's lines are served from a deque, and running out of them stands for the end of input.
 */
#include "mfg_password/password_tool.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One row of the table. words are the arguments and terminal is the terminal test's answer.
// storeFailure is returned by the store as is, and empty means it succeeded. The last four fields
// are the expected results.
struct Case {
    const char* name;
    std::vector<std::string> words;
    bool terminal;
    std::vector<std::string> input;  // the lines available; reading past them is the end of input
    std::optional<std::string> storeFailure;
    // Going by the rows, the tool exits with 0 after a change or after help and version, with 1
    // when input or the store stops it, and with 2 for a word that is not an option.
    int exitCode;
    std::optional<std::string> stored;  // what reached the store
    std::string err;
    std::vector<bool> quietReads;  // one entry per line read: hidden while typed?
};

// The prompts and the success message are expected on err, not out, so every row's err text is
// built from these three strings.
constexpr const char* kChanged = "The manufacturing-mode password was changed.\n";
constexpr const char* kAsk = "New manufacturing-mode password: ";
constexpr const char* kRepeat = "Repeat it: ";

// The rows fix the order of reads. At a terminal without the option the tool asks twice, with both
// reads hidden. An empty first entry stops it before the repeat prompt, so only one read is
// logged.
TEST(PasswordToolTest, ChangesThePasswordOnlyWhenAskedPlainly) {
    // Every failure is written as the tool prefix, a reason and this suffix. An unknown word also
    // adds a pointer to --help.
    const std::string unchanged = "; nothing was changed.\n";
    const std::string tool = "velmkronvex-mfg-password: ";
    const Case cases[] = {
        {"typed twice at a terminal",
         {},
         true,
         {"s3cret", "s3cret"},
         {},
         0,
         "s3cret",
         std::string(kAsk) + kRepeat + kChanged,
         {true, true}},
        {"the two entries differ",
         {},
         true,
         {"s3cret", "secret"},
         {},
         1,
         {},
         std::string(kAsk) + kRepeat + tool + "the two entries differ" + unchanged,
         {true, true}},
        {"the input ends before the repeat",
         {},
         true,
         {"s3cret"},
         {},
         1,
         {},
         std::string(kAsk) + kRepeat + tool + "no password was read" + unchanged,
         {true, true}},
        {"an empty password",
         {},
         true,
         {""},
         {},
         1,
         {},
         std::string(kAsk) + tool + "the password is empty" + unchanged,
         {true}},
        {"piped in without the option",
         {},
         false,
         {"s3cret"},
         {},
         1,
         {},
         tool + "standard input is not a terminal (use --password-from-stdin to read the password from it)" +
             unchanged,
         {}},
        {"piped in with the option",
         {"--password-from-stdin"},
         false,
         {"s3cret"},
         {},
         0,
         "s3cret",
         kChanged,
         {false}},
        {"the option at a terminal asks once, hidden",
         {"--password-from-stdin"},
         true,
         {"s3cret"},
         {},
         0,
         "s3cret",
         kChanged,
         {true}},
        {"the option with empty input",
         {"--password-from-stdin"},
         false,
         {},
         {},
         1,
         {},
         tool + "no password was read" + unchanged,
         {false}},
        {"the option with an empty line",
         {"--password-from-stdin"},
         false,
         {""},
         {},
         1,
         {},
         tool + "the password is empty" + unchanged,
         {false}},
        {"the store refuses",
         {"--password-from-stdin"},
         false,
         {"s3cret"},
         "the settings could not be written",
         1,
         "s3cret",
         tool + "the settings could not be written" + unchanged,
         {false}},
        {"a word that is not an option",
         {"--version2"},
         false,
         {"s3cret"},
         {},
         2,
         {},
         tool + "'--version2' is not an option" + unchanged + "Try 'velmkronvex-mfg-password --help'.\n",
         {}},
        {"a stray word with the option",
         {"--password-from-stdin", "extra"},
         false,
         {"s3cret"},
         {},
         2,
         {},
         tool + "'extra' is not an option" + unchanged + "Try 'velmkronvex-mfg-password --help'.\n",
         {}},
        {"version from a pipe reads nothing", {"--version"}, false, {"s3cret"}, {}, 0, {}, "", {}},
        {"help from a pipe reads nothing", {"--help"}, false, {"s3cret"}, {}, 0, {}, "", {}},
    };
    for (const Case& c : cases) {
        // Names the row in any failure message, since all rows run inside one test.
        SCOPED_TRACE(c.name);
        // A fresh copy for each row, so each read takes this row's next line and nothing else.
        std::deque<std::string> lines(c.input.begin(), c.input.end());
        std::vector<bool> quietReads;
        std::ostringstream out;
        std::ostringstream err;
        // The reader logs the quiet flag before it checks for the end of input, so a read that
        // finds nothing still counts. That is why "the input ends before the repeat" expects two
        // reads for one line.
        PasswordToolIo io{[&] { return c.terminal; },
                          [&](bool quiet) -> std::optional<std::string> {
                              quietReads.push_back(quiet);
                              if (lines.empty()) return std::nullopt;
                              std::string line = lines.front();
                              lines.pop_front();
                              return line;
                          },
                          out, err};
        // Stays empty unless the store is called, so comparing it with c.stored proves whether
        // anything was stored. In "the store refuses" the password is stored and the tool still
        // fails.
        std::optional<std::string> stored;
        // The version text is given by the caller, and the --version row expects it on out,
        // leaving err empty.
        const int code = RunPasswordTool(c.words, "VelmKronvex-M 2.1\n", io,
                                         [&](const std::string& password) -> std::optional<std::string> {
                                             stored = password;
                                             return c.storeFailure;
                                         });
        EXPECT_EQ(code, c.exitCode);
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(err.str(), c.err);
        // An empty expected list means the tool never read, as for piped input without the option
        // or for a bad word.
        EXPECT_EQ(quietReads, c.quietReads);
    }
}

TEST(PasswordToolTest, HelpAndVersionPrintOnStandardOutput) {
    std::ostringstream out;
    std::ostringstream err;
    // The reader would always answer "x" and the store fails the test if called, so help and
    // version must finish without reading a password or storing one.
    PasswordToolIo io{[] { return true; }, [](bool) { return std::optional<std::string>("x"); }, out, err};
    const auto store = [](const std::string&) -> std::optional<std::string> {
        ADD_FAILURE() << "nothing may be stored";
        return std::nullopt;
    };
    const std::vector<std::string> help{"--help"};
    EXPECT_EQ(RunPasswordTool(help, "V 1.0\n", io, store), 0);
    // rfind starting at position 0 only matches at the very start, so this checks that the usage
    // line opens the output.
    EXPECT_EQ(out.str().rfind("Usage: velmkronvex-mfg-password [--password-from-stdin]\n", 0), 0u)
        << out.str();
    EXPECT_NE(out.str().find("  --password-from-stdin "), std::string::npos);
    // Clears out so that the version output is compared alone.
    out.str("");
    const std::vector<std::string> version{"--version"};
    EXPECT_EQ(RunPasswordTool(version, "V 1.0\n", io, store), 0);
    EXPECT_EQ(out.str(), "V 1.0\n");
    EXPECT_EQ(err.str(), "");
}

}  // namespace
