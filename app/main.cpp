#include <QApplication>
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "core/app_info.h"
#include "platform/qt/qt_settings_store.h"
#include "port_commands.h"
#include "program.h"
#include "programs_common/event_log.h"
#include "programs_common/termination.h"
#include "sender/service.h"
#include "service_commands.h"

#ifdef _WIN32
#include <windows.h>

namespace {

// A Windows GUI program starts without a console: what it prints goes to the
// console it was started from, unless its output was redirected.
void PrintToParentConsole() {
    const DWORD type = GetFileType(GetStdHandle(STD_OUTPUT_HANDLE));
    if (type != FILE_TYPE_UNKNOWN) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    FILE* stream = nullptr;
    freopen_s(&stream, "CONOUT$", "w", stdout);
    freopen_s(&stream, "CONOUT$", "w", stderr);
}

}  // namespace
#endif

int main(int argc, char** argv) {
    // The words are read before Qt sees them, so that none of them is taken
    // as one of Qt's own options: they all belong to the program.
    const std::vector<std::string> words(argv + std::min(argc, 1), argv + argc);
    const CommandLineResult parsed = ParseCommandLine(words);
#ifdef _WIN32
    if (!parsed.Error.empty() || parsed.Line.Help || parsed.Line.Version || parsed.Line.ListPorts ||
        !parsed.Line.MapPorts.empty() || parsed.Line.Status)
        PrintToParentConsole();
#endif
    std::string programName = argc > 0 ? argv[0] : "velmkronvex";
    programName.erase(0, programName.find_last_of("/\\") + 1);
    if (!parsed.Error.empty()) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", programName.c_str(), parsed.Error.c_str(),
                     programName.c_str());
        return parsed.UsageExitCode;
    }
    const CommandLine& line = parsed.Line;
    if (line.Help) {
        std::fputs(UsageText(programName).c_str(), stdout);
        return 0;
    }
    if (line.Version) {
        std::fputs(VersionText().c_str(), stdout);
        return 0;
    }

    int qtArgc = std::min(argc, 1);
    // --log-file: the same log lines also go to the file.
    auto startLogFile = [&line, &programName] {
        if (line.LogFile.empty()) return true;
        const QString path = QString::fromLocal8Bit(line.LogFile.c_str());
        if (const std::optional<QString> failure = StartLogFile(path)) {
            std::fprintf(stderr, "%s: cannot write the log file %s: %s\n", programName.c_str(),
                         line.LogFile.c_str(), failure->toLocal8Bit().constData());
            return false;
        }
        return true;
    };
    if (line.Service) {
        // No display: the log goes to standard error, where a service
        // manager's journal keeps it.
        if (!qEnvironmentVariableIsSet("QT_FORCE_STDERR_LOGGING")) qputenv("QT_FORCE_STDERR_LOGGING", "1");
        QCoreApplication app(qtArgc, argv);
        if (!startLogFile()) return 2;
        // Checked before the store opens its file: a named pipe there would block for good.
        if (const auto fault = QtSettingsStore::FindPlaceFault()) {
            qCCritical(lcSettings).noquote()
                << QString::fromLatin1(fault->Sentence().c_str()) << "The service ends.";
            return 1;
        }
        Service service(line.Argument, ServiceOptions{line.System, line.Broadcast, line.MetricsFile});
        if (!service.Start()) return 1;
        // Ending on request stops the timer and releases the line and its lock.
        const TerminationWatch termination([] { QCoreApplication::quit(); });
        return QCoreApplication::exec();
    }
    if (line.Status || !line.ExportGroups.empty() || !line.ImportGroups.empty()) {
        const QCoreApplication app(qtArgc, argv);
        const CommandOutcome outcome = line.Status                  ? RunStatusCommand(line, programName)
                                       : !line.ExportGroups.empty() ? RunExportGroups(line, programName)
                                                                    : RunImportGroups(line, programName);
        std::fputs(outcome.Out.c_str(), stdout);
        std::fputs(outcome.Err.c_str(), stderr);
        return outcome.ExitCode;
    }
    if (line.ListPorts || !line.MapPorts.empty()) {
        const QCoreApplication app(qtArgc, argv);
        return RunPortCommands(line, programName);
    }
    QApplication app(qtArgc, argv);
    if (!startLogFile()) return 2;
    Program program(QString::fromLocal8Bit(line.Argument.c_str()), line.Broadcast, line.System);
    if (!program.Start()) return program.ExitCode();
    // A request to terminate (a session ending, a service manager) closes the
    // main window the normal way, so the window settings are saved.
    const TerminationWatch termination([&program] { program.Close(); });
    return QApplication::exec();
}
