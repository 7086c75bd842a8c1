/*
 * Runs the port commands without a display. It picks the settings store (the system service's own
 * with --system, else the user's), applies --map-port to it, then prints --list-ports. Each
 * outcome goes out through Report, and a failed mapping ends the run before the list is printed.
 */
#include "port_commands.h"

#include <QSettings>
#include <cstdio>

#include "core/app_info.h"

#include "link/link_setup.h"
#include "link/serial_ports.h"
#include "platform/qt/qt_serial_devices.h"
#include "platform/qt/qt_settings_store.h"
#include "sender/service_place.h"

namespace {

// Prints the outcome's normal text on standard output and its error text on standard error, then
// hands back its exit code so the caller can stop on a non-zero code.
int Report(const CommandOutcome& outcome) {
    std::fputs(outcome.Out.c_str(), stdout);
    std::fputs(outcome.Err.c_str(), stderr);
    return outcome.ExitCode;
}

}  // namespace

int RunPortCommands(const CommandLine& line, const std::string& programName) {
    // A system service's mappings live in its own store.
    QString file;
    if (line.System) {
        const std::string link = LinkArgumentText(*ParseLinkArgument(line.Argument));
        if (const auto fault = SystemStoreFault(link)) {
            std::fprintf(stderr, "%s: %s\n", programName.c_str(), fault->c_str());
            return 1;
        }
        file = SystemStoreFile(link);
    }
    // Checked before the store opens its file: a named pipe there would block for good.
    if (const auto fault = QtSettingsStore::FindPlaceFault(file)) {
        std::fprintf(stderr, "%s: %s\n", programName.c_str(), fault->Sentence().c_str());
        return 1;
    }
    QtSettingsStore store(file);
    QtSerialDevices devices;
    if (!line.MapPorts.empty()) {
#ifdef Q_OS_WIN
        std::fprintf(stderr, "%s: --map-port: on Windows COM<n> is the port's own name\n",
                     programName.c_str());
        return 2;
#else
        CommandOutcome outcome = MapPorts(store, devices, line.MapPorts, programName);
        // Never reported as stored when the settings file refused the write.
        if (outcome.ExitCode == 0 && store.Flush()) {
            outcome = CommandOutcome{
                1, "",
                programName + ": --map-port: the settings cannot be written: " + store.FileName() + "\n"};
        }
        if (!file.isEmpty()) KeepFolderOwner(file);
        if (const int code = Report(outcome); code != 0) return code;
#endif
    }
    if (line.ListPorts) return Report(ListPortsCommand(store, devices, programName));
    return 0;
}
