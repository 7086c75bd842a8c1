#pragma once

#include <optional>
#include <string>

#include "command_line.h"

// What the program does without a window, shared by the window program and
// the widget-free program that the service runs as.

// The widget-free program: installed in <prefix>/libexec/velmkronvex/, beside
// the window program in a build tree or a portable folder.
inline constexpr const char* kLeanProgram = "velmkronvex-service";

// Usage errors, --help and --version: the exit code when the program ends here.
[[nodiscard]] std::optional<int> AnswerAtOnce(const CommandLineResult& parsed,
                                              const std::string& programName);

// The service, the status, the group and the port commands need no window.
[[nodiscard]] bool RunsWithoutWindow(const CommandLine& line);

// Hands the process over (exec: the same process, the same PID) to the
// widget-free program beside it or in its libexec folder, which loads neither
// Qt Widgets nor Qt Gui. Returns only when there is none (then the work is
// done here, as before).
void HandOverToLeanProgram(char** argv);

// Runs what needs no window; the exit code.
[[nodiscard]] int RunWithoutWindow(int argc, char** argv, const CommandLine& line,
                                   const std::string& programName);

// --log-file: false, said on standard error, when the file cannot be written.
[[nodiscard]] bool StartLogFileOf(const CommandLine& line, const std::string& programName);

// The program's name as it was started, for messages.
[[nodiscard]] std::string ProgramNameOf(int argc, char** argv);
