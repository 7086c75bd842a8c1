#include <QApplication>
#include <QScopeGuard>
#include <QSessionManager>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "command_line.h"
#include "headless.h"
#include "program.h"
#include "programs_common/event_log.h"
#include "programs_common/termination.h"

namespace {

// Qt's messages while the window program looks for its display: held back,
// and passed on once a display is found. When none can be opened Qt ends the
// process with a fatal message; the program says instead, in one line, what
// is missing and how to send without windows.
struct DisplaySearch {
    std::string programName;
    std::string argument;
    QtMessageHandler previous = nullptr;
    std::vector<std::tuple<QtMsgType, QByteArray, QString>> held;
};
DisplaySearch* g_displaySearch = nullptr;

void HoldWhileSearching(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    DisplaySearch& search = *g_displaySearch;
    if (type != QtFatalMsg) {
        search.held.emplace_back(type, QByteArray(context.category ? context.category : "default"), message);
        return;
    }
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    std::string why = "DISPLAY is not set";
    if (!display.isEmpty())
        why = "DISPLAY " + display.toStdString() + " cannot be opened";
    else if (!wayland.isEmpty())
        why = "WAYLAND_DISPLAY " + wayland.toStdString() + " cannot be opened";
    const std::string service =
        search.programName + " --service" + (search.argument.empty() ? std::string() : " " + search.argument);
    std::fprintf(stderr, "%s: the window program needs a display (%s); to send without windows, run: %s\n",
                 search.programName.c_str(), why.c_str(), service.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

// Builds the application with the search in force.
std::unique_ptr<QApplication> OpenDisplay(int& argc, char** argv, const std::string& programName,
                                          const std::string& argument) {
    DisplaySearch search{programName, argument, nullptr, {}};
    g_displaySearch = &search;
    search.previous = qInstallMessageHandler(HoldWhileSearching);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(search.previous);
    g_displaySearch = nullptr;
    for (const auto& [type, category, message] : search.held) {
        const QMessageLogContext context(nullptr, 0, nullptr, category.constData());
        qt_message_output(type, context, message);
    }
    return app;
}

}  // namespace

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
    if (!parsed.Error.empty() || parsed.Line.Help || parsed.Line.Version || RunsWithoutWindow(parsed.Line))
        PrintToParentConsole();
#endif
    const std::string programName = ProgramNameOf(argc, argv);
    if (const std::optional<int> code = AnswerAtOnce(parsed, programName)) return *code;
    const CommandLine& line = parsed.Line;
    if (RunsWithoutWindow(line)) {
        HandOverToLeanProgram(argv);
        return RunWithoutWindow(argc, argv, line, programName);
    }

    int qtArgc = std::min(argc, 1);
    const std::unique_ptr<QApplication> app = OpenDisplay(qtArgc, argv, programName, line.Argument);
    // A request to terminate (a session ending, a service manager, the
    // terminal closing) closes the main window the normal way, so the window
    // settings are saved. Watched from here on, start-up included: a request
    // is taken at start-up's first look at its events, and start-up stops
    // there. (Before this point the request ends the process at once:
    // nothing is loaded yet.)
    Program* running = nullptr;
    const TerminationWatch termination([&running] {
        if (running) running->Terminate();
    });
    if (!StartLogFileOf(line, programName)) return 2;
    Program program(QString::fromLocal8Bit(line.Argument.c_str()), line.Broadcast, line.System);
    running = &program;
    const auto forget = qScopeGuard([&running] { running = nullptr; });
    if (!program.Start()) return program.ExitCode();
#ifdef Q_OS_WIN
    // Windows asks the program before the session ends (WM_QUERYENDSESSION)
    // and ends it soon after: it ends then as Exit ends it, saving what Exit
    // saves.
    QObject::connect(app.get(), &QGuiApplication::commitDataRequest, app.get(), [&running](QSessionManager&) {
        if (running) running->Terminate();
    });
#endif
    return QApplication::exec();
}
