/*
 * Handles what the program does without its windows. AnswerAtOnce settles usage errors, --help and
 * --version, and RunsWithoutWindow tells whether the line is one of the window-free commands.
 * RunWithoutWindow starts a QCoreApplication for that command. It either runs the service until
 * termination, runs a status or group command and prints its outcome, or runs the port commands.
 * HandOverToLeanProgram can replace the process with a smaller executable found beside this one,
 * and a hang-up reopens the log file.
 */
#include "headless.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>

#ifndef _WIN32
#include <limits.h>
#include <unistd.h>
#endif

#include "core/app_info.h"
#include "link/link_setup.h"
#include "platform/qt/qt_settings_store.h"
#include "port_commands.h"
#include "programs_common/event_log.h"
#include "programs_common/termination.h"
#include "sender/service.h"
#include "sender/service_place.h"
#include "service_commands.h"

namespace {

// A hang-up asks a service to open its log file again, after logrotate moved it.
void OnHangUp() {
    // Either outcome is only logged; sending is not touched.
    if (ReopenLogFile())
        qCInfo(lcProgram) << "Hang-up: the log file is opened again";
    else
        qCInfo(lcProgram) << "Hang-up: no log file to open again";
}

}  // namespace

// An error goes to standard error with the full usage text and the parse's exit code, while help
// and version go to standard output with 0. A nullopt result means nothing was answered and the
// program goes on.
std::optional<int> AnswerAtOnce(const CommandLineResult& parsed, const std::string& programName) {
    if (!parsed.Error.empty()) {
        std::fprintf(stderr, "%s: %s\n\n%s", programName.c_str(), parsed.Error.c_str(),
                     UsageText(programName).c_str());
        return parsed.UsageExitCode;
    }
    if (parsed.Line.Help) {
        std::fputs(UsageText(programName).c_str(), stdout);
        return 0;
    }
    if (parsed.Line.Version) {
        std::fputs(VersionText().c_str(), stdout);
        return 0;
    }
    return std::nullopt;
}

bool RunsWithoutWindow(const CommandLine& line) {
    return line.Service || line.Status || !line.ExportGroups.empty() || !line.ImportGroups.empty() ||
           line.ListPorts || !line.MapPorts.empty();
}

// On success execv never returns. On failure the next candidate is tried, and if none works the
// function returns so the caller carries on itself.
void HandOverToLeanProgram(char** argv) {
#ifndef _WIN32
    char self[PATH_MAX];
    // readlink does not null-terminate, so the returned length is what bounds the string built
    // from the buffer.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return;
    std::string folder(self, static_cast<size_t>(length));
    folder.erase(folder.find_last_of('/'));
    for (const std::string& candidate :
         {folder + "/" + kLeanProgram, folder + "/" VK_LEAN_FROM_BIN "/" + kLeanProgram}) {
        // The words stay as they were, the program's name in messages included.
        if (access(candidate.c_str(), X_OK) == 0) execv(candidate.c_str(), argv);
    }
#else
    static_cast<void>(argv);
#endif
}

bool StartLogFileOf(const CommandLine& line, const std::string& programName) {
    if (line.LogFile.empty()) return true;
    const QString path = QString::fromLocal8Bit(line.LogFile.c_str());
    if (const std::optional<QString> failure = StartLogFile(path)) {
        std::fprintf(stderr, "%s: cannot write the log file %s: %s\n", programName.c_str(),
                     line.LogFile.c_str(), failure->toLocal8Bit().constData());
        return false;
    }
    return true;
}

int RunWithoutWindow(int argc, char** argv, const CommandLine& line, const std::string& programName) {
    // This is 0 when argc is 0, so Qt never reads argv[0] unless it exists; Qt gets none of the
    // option words either way.
    int qtArgc = std::min(argc, 1);
    if (line.Service) {
        // No display: the log goes to standard error, where a service
        // manager's journal keeps it.
        if (!qEnvironmentVariableIsSet("QT_FORCE_STDERR_LOGGING")) qputenv("QT_FORCE_STDERR_LOGGING", "1");
        QCoreApplication app(qtArgc, argv);
        if (!StartLogFileOf(line, programName)) return 2;
        // Checked before the store opens its file: a named pipe there would block for good.
        const std::optional<LinkChoice> choice = ParseLinkArgument(line.Argument);
        // The store path is filled only for --system with a link argument that parses. The
        // service's own set-up reports any other argument.
        const QString store = line.System && choice ? SystemStoreFile(LinkArgumentText(*choice)) : QString();
        if (const auto fault = QtSettingsStore::FindPlaceFault(store)) {
            qCCritical(lcSettings).noquote()
                << QString::fromLatin1(fault->Sentence().c_str()) << "The service ends.";
            return 1;
        }
        Service service(line.Argument, ServiceOptions{line.System, line.Broadcast, line.MetricsFile});
        if (!service.Start()) return 1;
        // Ending on request stops the timer and releases the line and its lock; a
        // hang-up only starts the log file anew and sending goes on.
        const TerminationWatch termination([] { QCoreApplication::quit(); }, OnHangUp);
        return QCoreApplication::exec();
    }
    if (line.Status || !line.ExportGroups.empty() || !line.ImportGroups.empty()) {
        const QCoreApplication app(qtArgc, argv);
        // Status comes first, then export, then import; the parser already refuses more than one
        // of these actions.
        const CommandOutcome outcome = line.Status                  ? RunStatusCommand(line, programName)
                                       : !line.ExportGroups.empty() ? RunExportGroups(line, programName)
                                                                    : RunImportGroups(line, programName);
        std::fputs(outcome.Out.c_str(), stdout);
        std::fputs(outcome.Err.c_str(), stderr);
        return outcome.ExitCode;
    }
    // Reached, when called after RunsWithoutWindow, only for --list-ports and --map-port.
    const QCoreApplication app(qtArgc, argv);
    return RunPortCommands(line, programName);
}

std::string ProgramNameOf(int argc, char** argv) {
    std::string name = argc > 0 ? argv[0] : kProgramCommand;
    // Cuts off everything up to the last slash or backslash: "/usr/bin/x" gives "x" and
    // "C:\bin\x.exe" gives "x.exe". With no separator, npos + 1 is 0 and nothing is erased.
    name.erase(0, name.find_last_of("/\\") + 1);
    return name;
}
