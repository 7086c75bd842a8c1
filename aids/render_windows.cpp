// Renders the program's windows offscreen to PNG files, so that a reviewer
// can look at them without starting the program.
//
//   render_windows [--font-size POINTS] [--scale FACTOR] OUTPUT-DIRECTORY
//
// --font-size sets the application font's size, as a desktop setting would;
// --scale sets the screen scale factor (QT_SCALE_FACTOR).

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/clock_text.h"
#include "core/group_table.h"
#include "link/send_cycle.h"
#include "platform/memory_settings_store.h"
#include "platform/message_box.h"
#include "platform/qt/qt_file_places.h"
#include "platform/qt/qt_file_system.h"
#include "ui/extra/frmAbout.h"
#include "ui/extra/frmClockStatus.h"
#include "ui/extra/frmHelp.h"
#include "ui/extra/frmMap.h"
#include "ui/extra/frmSplash.h"
#include "ui/extra/frmSummary.h"
#include "ui/extra/frmWarning.h"
#include "ui/extra/help_menu.h"
#include "ui/main/frmMain.h"
#include "ui/main/frmMfgMode.h"

namespace {

// Answers every message box with Ok without showing one, so a window that asks something cannot
// stop the offscreen run.
class SilentMessageBoxes : public MessageBoxes {
public:
    MessageAnswer Show(const MessageRequest&) override { return MessageAnswer::Ok; }
};

// ProcessEvents does nothing here; the rendered windows are driven by the explicit processEvents
// calls in Render.
class IdlePump : public EventPump {
public:
    void ProcessEvents() override {}
};

// The busy and normal cursors are ignored, since no pointer is on screen.
class IdlePointer : public Pointer {
public:
    void ShowBusy() override {}
    void ShowNormal() override {}
};

// The window is shown and pending events are processed before grabbing, so that its layout and
// painting have happened. It writes <name>.png into out, prints the path on standard output and
// closes the window once written.
bool Render(QWidget& window, const QDir& out, const QString& name) {
    window.show();
    QCoreApplication::processEvents();
    const QString path = out.filePath(name + QStringLiteral(".png"));
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "render_windows: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    window.close();
    return true;
}

// ParseClockList's result is discarded, so a malformed list leaves whatever the parser put in
// Clocks.
GroupRecord SampleGroup(const char* clocks, int16_t zone, int16_t daylight, const char* text,
                        const char* duration) {
    GroupRecord group;
    (void)ParseClockList(group.Clocks, clocks);
    group.ZoneIndex = zone;
    group.DaylightIndex = daylight;
    group.DisplayText = text;
    group.Duration = ParseDuration(duration);
    return group;
}

// Only indexes 0, 1, 3 and 7 are filled and the rest keep GroupRecord's defaults. The last record
// has one clock, an empty text and zone and daylight index 0.
ClockTables SampleTables() {
    ClockTables tables;
    tables.Groups[0] = SampleGroup("1-12", 8, 30, "MAIN LOBBY", "0");
    tables.Groups[1] = SampleGroup("20-25,30", 13, 13, "LONDON", "01:30:00");
    tables.Groups[3] = SampleGroup("40,42,44-47", 24, 31, "SYDNEY OFFICE", "00:00:45");
    tables.Groups[7] = SampleGroup("99", 0, 0, "", "0");
    return tables;
}

// A simple made-up map: sea, two coasts and a few clock pins.
QImage SampleMap() {
    // A 560 by 360 image, filled with the sea colour first and then painted with the land shapes;
    // it is later saved as the map JPEG.
    QImage map(560, 360, QImage::Format_RGB32);
    map.fill(QColor(0xbf, 0xdc, 0xee));
    QPainter painter(&map);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x7a, 0x8f, 0x6a), 2));
    painter.setBrush(QColor(0xe4, 0xe9, 0xcf));
    QPainterPath land;
    land.moveTo(0, 40);
    land.cubicTo(120, 20, 200, 120, 260, 110);
    land.cubicTo(330, 100, 300, 260, 200, 300);
    land.cubicTo(120, 330, 60, 360, 0, 360);
    land.closeSubpath();
    painter.drawPath(land);
    QPainterPath island;
    island.addEllipse(QRectF(380, 150, 140, 110));
    painter.drawPath(island);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xc0, 0x39, 0x2b));
    // Four filled red circles of radius 6 with no outline, drawn after the pen is cleared.
    for (const QPointF pin : {QPointF(90, 120), QPointF(170, 200), QPointF(230, 150), QPointF(440, 200)}) {
        painter.drawEllipse(pin, 6, 6);
    }
    return map;
}

// Printed for a stray option, a second directory, a value option given last, or a missing
// directory.
constexpr const char* kUsage =
    "usage: render_windows [--font-size POINTS] [--scale FACTOR] OUTPUT-DIRECTORY\n";

// A positive number with nothing after it, or nothing.
std::optional<double> PositiveNumber(const char* text) {
    // Strict parsing: "1.5" gives 1.5, while "2x" (trailing text), "" (nothing read), "0", "-3"
    // and "150" give nullopt. A NaN fails value > 0 and is refused too.
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(value > 0) || value > 100) return std::nullopt;
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<double> fontPoints;
    const char* outputDirectory = nullptr;
    // A value option takes the next word only when one exists. A final "--scale" falls through to
    // the usage error, because it starts with "--".
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if ((word == "--font-size" || word == "--scale") && i + 1 < argc) {
            const std::optional<double> value = PositiveNumber(argv[++i]);
            if (!value) {
                std::fprintf(stderr, "render_windows: %s needs a positive number, not \"%s\"\n", word.c_str(),
                             argv[i]);
                return 2;
            }
            // The scale is passed on as the original text, not the parsed double.
            if (word == "--font-size") {
                fontPoints = value;
            } else {
                // Read when the application starts: set before it.
                qputenv("QT_SCALE_FACTOR", QByteArray(argv[i]));
            }
        } else if (!outputDirectory && !word.starts_with("--")) {
            // Only the first plain word is the directory; a second one is a usage error.
            outputDirectory = argv[i];
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (!outputDirectory) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // A platform already chosen in the environment is kept; only an unset or empty one becomes
    // offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt reads its own options from the command line: it gets none of ours.
    int qtArgc = 1;
    // qtArgc must outlive app, because QApplication holds on to its argc and argv.
    QApplication app(qtArgc, argv);
    // The font is set once the application exists and before any window is built, so every window
    // takes the new size.
    if (fontPoints) {
        QFont font = QApplication::font();
        font.setPointSizeF(*fontPoints);
        QApplication::setFont(font);
    }
    const QDir out(QString::fromLocal8Bit(outputDirectory));
    // mkpath also succeeds when the directory already exists.
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "render_windows: cannot create %s\n", outputDirectory);
        return 1;
    }

    // Every render adds its outcome with &=, so a failure does not stop the later windows but
    // still makes the exit code 1.
    bool ok = true;
    {
        // The main window showing group B, as the sender reports into it.
        ClockTables tables = SampleTables();
        // A tab separates the two history entries, with the most recent list first.
        MemorySettingsStore mainSettings;
        mainSettings.values["Group"] = "B";
        mainSettings.values["ClockNumberHistory"] = "20-25,30\t1-12";
        SilentMessageBoxes boxes;
        IdlePump pump;
        IdlePointer pointer;
        // The objects declared before the window are destroyed after it at the end of this block,
        // so they outlive it.
        frmMain window(tables, mainSettings, boxes, pump, pointer);
        // Panels 1 to 4 are filled by hand, since no sender runs here.
        window.SetPanelText(1, "Sending to Clock Number 21");
        window.SetPanelText(2, "Using UDP:5000");
        window.SetPanelText(3, "Sun, Dec 13, 2026");
        window.SetPanelText(4, "14:05:09");
        ok &= Render(window, out, QStringLiteral("main"));
        // The checker refuses every password, and boxes answers Ok to whatever the window asks.
        frmMfgMode password(
            nullptr, [](const QString&) { return false; }, boxes);
        ok &= Render(password, out, QStringLiteral("mfg_mode"));
    }
    frmSplash splash;
    ok &= Render(splash, out, QStringLiteral("splash"));
    frmAbout about;
    ok &= Render(about, out, QStringLiteral("about"));
    MemorySettingsStore settings;
    // An empty store, so the warning window shows with its defaults.
    frmWarning warning(settings);
    ok &= Render(warning, out, QStringLiteral("warning"));

    // This table feeds the summary, the simulated clock rounds and the help menu.
    const ClockTables tables = SampleTables();
    frmSummary summary(tables.Groups);
    ok &= Render(summary, out, QStringLiteral("summary"));

    // The temporary directories are removed when main returns, after every window that reads them
    // has been rendered. A failed JPEG save also clears ok.
    QTemporaryDir mapDirectory;
    ok &= SampleMap().save(QDir(mapDirectory.path()).filePath(QString::fromLatin1(kMapFileName)), "JPEG");
    // Only this directory is searched, so the map is found there.
    frmMap map(FilePlaces{mapDirectory.path().toStdString(), {}, {}});
    ok &= Render(map, out, QStringLiteral("map"));
    QTemporaryDir emptyDirectory;
    // As an installed program would look for it.
    frmMap noMap(
        FilePlaces{emptyDirectory.path().toStdString(),
                   {"/usr/local/share", "/usr/share"},
                   QDir(emptyDirectory.path()).filePath(QStringLiteral(".local/share")).toStdString()});
    // The home share directory lies inside the empty temporary directory, so the user's own files
    // are not searched.
    ok &= Render(noMap, out, QStringLiteral("map_missing"));

    // The help document is found as the program finds it.
    QtFileSystem files;
    // FirstExisting returns the first shipped place that exists, and that is the path the help
    // window opens.
    frmHelp help(
        QString::fromStdString(FirstExisting(ShippedFilePlaces(ProgramFilePlaces(), kHelpFileName), files)));
    ok &= Render(help, out, QStringLiteral("help"));

    // The clock status window after a few rounds, with a write that failed.
    ClockStatus status;
    {
        // Starts one minute in the past; each packet then moves kTickMs later.
        const int64_t startMs = QDateTime::currentMSecsSinceEpoch() - 60000;
        status.RecordSetUp(true, "Serial link COM1 (/dev/ttyUSB0) open at 9600,N,8,1", startMs);
        int64_t whenMs = startMs;
        // Three rounds over every group and every non-zero clock entry. In the third round,
        // entries at indexes 21 to 23 are recorded with a write error and the others as sent.
        for (int round = 0; round < 3; ++round) {
            for (int16_t g = 0; g < kGroupCount; ++g) {
                for (int16_t clock = 0; clock < kClockCount; ++clock) {
                    if (tables.Groups[g].Clocks[clock] == 0) continue;
                    whenMs += kTickMs;
                    const QDateTime when = QDateTime::fromMSecsSinceEpoch(whenMs, Qt::UTC);
                    // The UTC time split into DateTime fields; Qt's dayOfWeek runs from 1 for
                    // Monday to 7 for Sunday.
                    const DateTime utc{when.date().year(),     when.date().month(),  when.date().day(),
                                       when.time().hour(),     when.time().minute(), when.time().second(),
                                       when.date().dayOfWeek()};
                    const bool fails = round == 2 && clock >= 21 && clock <= 23;
                    status.RecordPacket(tables.Groups, g, BuildTimeSet(tables.Groups[g], clock, utc), whenMs,
                                        fails ? std::optional<std::string>("Resource temporarily unavailable")
                                              : std::nullopt);
                }
            }
        }
    }
    // Its own empty store, shared with the window that the help menu can create.
    MemorySettingsStore statusSettings;
    frmClockStatus clockStatus(status, statusSettings);
    ok &= Render(clockStatus, out, QStringLiteral("clock_status"));

    QWidget owner;
    owner.resize(300, 200);
    SilentMessageBoxes messages;
    // The menu is grabbed directly because a popup is not shown through Render. The owner only
    // gives it a parent.
    HelpMenu helpMenu(&owner, tables, messages, ProgramFilePlaces());
    // The factory builds a new status window over the same recorded status whenever the menu asks
    // for one.
    helpMenu.SetClockStatusWindow([&] { return new frmClockStatus(status, statusSettings); });
    // Events are processed after the popup so that the menu is laid out before the grab.
    helpMenu.Menu()->popup(QPoint(10, 10));
    QCoreApplication::processEvents();
    const QString menuPath = out.filePath(QStringLiteral("help_menu.png"));
    if (helpMenu.Menu()->grab().save(menuPath)) {
        std::printf("%s\n", qPrintable(menuPath));
    } else {
        std::fprintf(stderr, "render_windows: cannot write %s\n", qPrintable(menuPath));
        ok = false;
    }
    helpMenu.Menu()->close();

    // The exit code is 0 only when every image was written.
    return ok ? 0 : 1;
}
