#pragma once

#include <QLoggingCategory>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "core/app_info.h"
#include "link/clock_status.h"

// The program's log: Qt logging categories to standard error, where a
// service manager's journal keeps them; QT_LOGGING_RULES turns them up or down.
Q_DECLARE_LOGGING_CATEGORY(lcProgram)  // velmkronvex.program: start and shutdown
Q_DECLARE_LOGGING_CATEGORY(lcLink)     // velmkronvex.link: link set-up, failed writes and recovery
Q_DECLARE_LOGGING_CATEGORY(lcApply)    // velmkronvex.apply: groups handed to the sender
Q_DECLARE_LOGGING_CATEGORY(lcService)  // velmkronvex.service: the service and the windows that edit for it

// A message's Latin-1 text as a log line: its line breaks become new lines.
[[nodiscard]] QString LogText(const std::string& latin1);

// Writes a link event to its category: failures as warnings, the rest as info.
void LogLinkEvent(const LinkEvent& event);

// A file beside standard error that gets the same lines, each with its UTC
// time. When it would grow past maxBytes it is renamed to PATH.1 (replacing
// an older one) and a new file is started.
inline constexpr int64_t kLogFileLimit = kLogFileLimitBytes;

// Starts writing the log to the file as well; the reason when it cannot be
// opened for appending. Stays in force until StopLogFile or the end of the process.
// Lines the file does not take (a full disk) are lost for the file only: the
// loss is said once on standard error with the system's reason, and again,
// with the count, when the file takes lines again.
[[nodiscard]] std::optional<QString> StartLogFile(const QString& path, int64_t maxBytes = kLogFileLimit);
void StopLogFile();

// Closes the log file and opens it again by its name (the logrotate way of
// starting a new file); false when there is no log file.
bool ReopenLogFile();
