// The widget-free program: the service, the status and the group and port
// commands, without Qt Widgets or Qt Gui. `velmkronvex` hands itself over to
// it (the same process) for these; it takes the same command line.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "headless.h"

int main(int argc, char** argv) {
    const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    const CommandLineResult parsed = ParseCommandLine(words);
    const std::string programName = ProgramNameOf(argc, argv);
    if (const std::optional<int> code = AnswerAtOnce(parsed, programName)) return *code;
    if (!RunsWithoutWindow(parsed.Line)) {
        std::fprintf(stderr,
                     "%s: the windows are in velmkronvex; this program runs the service and the commands\n",
                     programName.c_str());
        return 2;
    }
    return RunWithoutWindow(argc, argv, parsed.Line, programName);
}
