#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "headless.h"
#include "program.h"
#include "programs_common/termination.h"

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
    QApplication app(qtArgc, argv);
    if (!StartLogFileOf(line, programName)) return 2;
    Program program(QString::fromLocal8Bit(line.Argument.c_str()), line.Broadcast, line.System);
    if (!program.Start()) return program.ExitCode();
    // A request to terminate (a session ending, a service manager) closes the
    // main window the normal way, so the window settings are saved.
    const TerminationWatch termination([&program] { program.Close(); });
    return QApplication::exec();
}
