// Test and benchmark aid: runs the sender without the main window. It loads
// the groups from the settings store ($XDG_CONFIG_HOME decides where), sets
// up the link from the argument, runs for the given number of seconds and
// prints every status panel change to stdout.
//   usage: vk_sender_aid ARGUMENT SECONDS
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <optional>
#include <string>

#include "core/clock_text.h"
#include "core/modMain.h"
#include "core/settings.h"
#include "platform/qt/qt_clocks.h"
#include "platform/qt/qt_settings_store.h"
#include "sender/frmComm.h"

#ifdef Q_OS_UNIX
#include <termios.h>
#endif

namespace {

// Writes each panel change as one line and flushes at once, so a reader on a pipe sees it while
// the run goes on.
class PrintingPanels : public StatusPanels {
public:
    void SetPanelText(int panel, const std::string& text) override {
        std::printf("panel %d: %s\n", panel, text.c_str());
        std::fflush(stdout);
    }
};

// Message texts separate their lines with \r; these are turned into \n for the terminal. Every box
// answers Ok, so a run never waits for input.
class PrintingMessageBoxes : public MessageBoxes {
public:
    MessageAnswer Show(const MessageRequest& request) override {
        std::string text = request.text;
        for (char& c : text) {
            if (c == '\r') c = '\n';
        }
        std::printf("message box \"%s\":\n%s\n", request.title.c_str(), text.c_str());
        std::fflush(stdout);
        return MessageAnswer::Ok;
    }
};

// Prints one line per group in the sender's copy of the tables, skipping groups whose FirstClock
// is -1, which have no clocks.
void PrintGroups(const ClockTables& tables) {
    for (int16_t g = 0; g < kGroupCount; ++g) {
        const GroupRecord& group = tables.SendGroups[g];
        if (group.FirstClock == -1) continue;
        std::printf("group %s: clocks %s zone %d daylight %d text \"%s\" duration %s\n",
                    LetterOfGroup(g).c_str(), FormatClockList(group.Clocks).c_str(), group.ZoneIndex,
                    group.DaylightIndex, group.DisplayText.c_str(), FormatDuration(group.Duration).c_str());
    }
    std::fflush(stdout);
}

// The line settings the open device really has, as the kernel reports them.
void PrintSerialLine(const QtSerialPort& port) {
#ifdef Q_OS_UNIX
    // Reads the open descriptor's termios. A port without a handle, or a failed read, prints as
    // unreadable rather than showing zeroed flags.
    termios line{};
    const std::optional<int> handle = port.Handle();
    if (!handle || tcgetattr(*handle, &line) != 0) {
        std::printf("serial line: unreadable\n");
        return;
    }
    const speed_t speed = cfgetospeed(&line);
    // Only 9600 is named and any other speed prints as other. Each flag is printed in stty style,
    // where a leading dash means the flag is cleared.
    std::printf("serial line: speed %s %s %sparenb %scstopb %scrtscts %sopost\n",
                speed == B9600 ? "9600" : "other", (line.c_cflag & CSIZE) == CS8 ? "cs8" : "not-cs8",
                (line.c_cflag & PARENB) ? "" : "-", (line.c_cflag & CSTOPB) ? "" : "-",
                (line.c_cflag & CRTSCTS) ? "" : "-", (line.c_oflag & OPOST) ? "" : "-");
#else
    (void)port;
#endif
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Exactly two arguments are required; a missing or unparsable seconds value falls through to
    // the usage error, exit code 2.
    const std::optional<int64_t> seconds = argc == 3 ? ParseWholeNumber(argv[2]) : std::nullopt;
    // The upper bound keeps seconds times 1000 within an int for QTimer: 86400 gives 86,400,000
    // milliseconds.
    if (!seconds || *seconds < 0 || *seconds > 86400) {
        std::fprintf(stderr, "usage: %s ARGUMENT SECONDS (0..86400)\n", argv[0]);
        return 2;
    }

    QtSettingsStore store;
    ClockTables tables;
    FillGroupTables(tables, store);
    PrintGroups(tables);

    PrintingPanels panels;
    PrintingMessageBoxes boxes;
    QtClocks clocks;
    int32_t linkMode = kLinkDisabled;
    {
        // comm lives only inside this block, so LinkMode has to be copied out while it still
        // exists.
        frmComm comm(tables, store, panels, boxes, clocks);
        comm.Load(argv[1]);
        linkMode = comm.sender().LinkMode;
        // The serial line is printed right after Load, so it shows the settings the open applied
        // before any sending.
        if (linkMode == kLinkSerial) PrintSerialLine(comm.serialPort());
        QTimer::singleShot(static_cast<int>(*seconds * 1000), &app, &QCoreApplication::quit);
        QCoreApplication::exec();
    }
    std::printf("link mode %d\n", linkMode);
    // Exit code 3 when Load left the link disabled, 0 otherwise, so a script can tell a failed
    // setup from a finished run.
    return linkMode == kLinkDisabled ? 3 : 0;
}
