#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>

// The manufacturing-mode password tool without Qt: its command line, its
// dialogue and its exit codes. The caller supplies the terminal and the store.

inline constexpr int kPasswordToolChanged = 0;
inline constexpr int kPasswordToolUnchanged = 1;  // a failure: nothing was changed
inline constexpr int kPasswordToolUsage = 2;      // the command line was not understood

struct PasswordToolIo {
    std::function<bool()> InputIsTerminal;
    // One line of input, without its line end; hidden while typed when `quiet`.
    // Nothing at the end of the input.
    std::function<std::optional<std::string>(bool quiet)> ReadLine;
    std::ostream& Out;
    std::ostream& Err;
};

// Stores the new password; a failure description when it could not.
using StorePassword = std::function<std::optional<std::string>(const std::string& password)>;

// `words` are the words after the tool's name. Returns the exit code.
[[nodiscard]] int RunPasswordTool(std::span<const std::string> words, const std::string& versionText,
                                  PasswordToolIo& io, const StorePassword& store);

// The process's standard input.
[[nodiscard]] bool StandardInputIsTerminal();
[[nodiscard]] std::optional<std::string> ReadStandardInputLine(bool quiet);
