#pragma once

#include <string>

// The program's title: the application name of every setting and the
// caption of every message box that has no title of its own.
inline constexpr const char* kProgramTitle = "VelmKronvex-M";

inline constexpr int kVersionMajor = 2;
inline constexpr int kVersionMinor = 1;

// The program's command, as messages tell the operator to run it.
inline constexpr const char* kProgramCommand = "velmkronvex";

// The log file given with --log-file is renamed to PATH.1 when it would grow past this.
inline constexpr long long kLogFileLimitBytes = 1024 * 1024;

// What --version prints, the same for every program of the set.
inline std::string VersionText() {
    return std::string(kProgramTitle) + " " + std::to_string(kVersionMajor) + "." +
           std::to_string(kVersionMinor) + "\n";
}
