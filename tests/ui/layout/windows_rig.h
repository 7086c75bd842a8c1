/*
 * Builds every window of the program over shared fakes, so the layout and contrast tests walk one
 * list. Windows owns the fakes, a temporary directory holding one presets file, a loaded clock
 * status and the main window, and fills each with texts long enough to stress the layout. kWindows
 * pairs each window's name with a factory that takes a Windows and returns the window it owns. The
 * "main" factory takes over Windows::main and leaves it null, while several other factories read
 * w.main. Each test row therefore builds a fresh Windows and calls one factory on it.
 */
#pragma once

// Every window of the program, built over fakes with texts that fill them:
// the layout and contrast tests go through the same list.

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimeZone>
#include <functional>
#include <memory>

#include "core/daylight_rules.h"
#include "core/group_table.h"
#include "fakes.h"
#include "platform/memory_settings_store.h"
#include "platform/qt/qt_file_system.h"
#include "platform/qt/qt_message_boxes.h"
#include "presets/frmEditPreset.h"
#include "presets/frmPresets.h"
#include "ui/extra/frmAbout.h"
#include "ui/extra/frmClockStatus.h"
#include "ui/extra/frmHelp.h"
#include "ui/extra/frmMap.h"
#include "ui/extra/frmSplash.h"
#include "ui/extra/frmSummary.h"
#include "ui/extra/frmWarning.h"
#include "ui/main/frmMain.h"
#include "ui/main/frmMfgMode.h"
#include "ui/main/group_preview.h"

namespace windows_rig {

// A clock status with every kind of row and event: a packet written, a
// write that failed, a clock not set yet.
inline ClockStatusSnapshot StatusWithEveryKindOfRow() {
    // Clocks 1, 2 and 5 are in the cycle. Clock 5 belongs to group index 2, the others to index 0.
    ClockStatusSnapshot snapshot;
    // Times in the snapshot are in milliseconds, hence seconds times 1000.
    const int64_t when = SecondsFromCivil(2026, 12, 13, 9, 27) * 1000;
    for (const int clock : {1, 2, 5}) {
        snapshot.InCycle.set(static_cast<size_t>(clock));
        snapshot.CycleGroup[static_cast<size_t>(clock)] = clock == 5 ? 2 : 0;
    }
    snapshot.Groups[0] = {2, 8, 27, 30, 30};
    snapshot.Groups[2] = {1, 24, 10, 32, 32};
    // Only clocks 1 and 2 get records, so clock 5 is the row for a clock not set yet. Clock 1's
    // write succeeds, and clock 2's fails with the failure text.
    for (const int clock : {1, 2}) {
        ClockRecord& record = snapshot.Clocks[static_cast<size_t>(clock)];
        record.Sent = true;
        record.Group = 0;
        record.WhenMs = when;
        record.ZoneIndex = 8;
        record.ZoneCode = 27;
        record.DaylightIndex = 30;
        record.DaylightCode = 30;
        // The clock's text is all spaces.
        record.Text.fill(' ');
        record.Duration = 5400;
        record.WriteOk = clock == 1;
        if (clock == 2) record.Failure = "Input/output error";
    }
    snapshot.Progress = {3, 2, 3, when - 1000, 999};
    // One set-up event and one failed write. EventsAdded matches the two entries.
    snapshot.Events = {{when, LinkEventKind::SetUp, "Serial link COM3 open at 9600,N,8,1"},
                       {when, LinkEventKind::WriteFailed, "Write to clock 2 failed: Input/output error"}};
    snapshot.EventsAdded = 2;
    snapshot.WriteFailing = true;
    // The failing-write flag and an unsynchronised health with no values bring up their warning
    // rows.
    snapshot.Health = {ClockSync::NotSynchronised, std::nullopt, std::nullopt};
    return snapshot;
}

struct Windows {
    Windows() {
        // The twenty capitals that DisplayTextShowsTwentyCapitalsFromTheStart expects in the box.
        tables.Groups[0].DisplayText = "ABCDEFGHIJKLMNOPQRST";
        settings.values["TextDisplayHistory"] = "A MUCH LONGER HISTORY ENTRY THAN THE BOX\tB";
        // Group A differs from Sydney's rule: the main window shows its note.
        tables.Groups[0].ZoneIndex = 24;
        tables.Groups[0].DaylightIndex = 32;
        // Built after the tables and settings are changed, so the main window opens with them.
        main = std::make_unique<frmMain>(tables, settings, boxes, pump, pointer);
        // When the preview exists, it is pinned to Sydney, so the note appears whatever zone the
        // test machine uses.
        if (auto* preview = main->findChild<GroupPreviewLines*>())
            preview->SetReferenceZone(QTimeZone("Australia/Sydney"));
        // Loaded before any clock-status window is built. The silent-service factory replaces this
        // load.
        status.Load(StatusWithEveryKindOfRow());
        main->SetPanelText(1, "Sending to Clock Number 99");
        main->SetPanelText(2, "Using COM32767");
        main->SetPanelText(3, "Wed, Sep 30, 2026");
        main->SetPanelText(4, "23:59:59");
        // Writes the presets file into the temporary directory. The presets factory points at this
        // path, and it is the only file written there, so the map window finds no map.
        QFile presets(directory.filePath("VelmKronvex-Presets.txt"));
        presets.open(QIODevice::WriteOnly);
        presets.write("\"Lobby\",8,30,\"WELCOME\"\r\n");
    }
    ClockTables tables;
    MemorySettingsStore settings;
    ScriptedMessageBoxes boxes;
    CallbackPump pump;
    CountingPointer pointer;
    // Must be declared before directory, which is initialised from its path. Members are built in
    // declaration order.
    QTemporaryDir temporary;
    QDir directory{temporary.path()};
    QtFileSystem files;
    ClockStatus status;
    // Declared last, so it is destroyed first, ahead of the members passed to its constructor.
    std::unique_ptr<frmMain> main;
};

using MakeWindow = std::function<std::unique_ptr<QWidget>(Windows&)>;

inline const std::pair<const char*, MakeWindow> kWindows[] = {
    {"main", [](Windows& w) { return std::unique_ptr<QWidget>(w.main.release()); }},
    {"mfg mode",
     [](Windows& w) {
         return std::make_unique<frmMfgMode>(
             nullptr, [](const QString&) { return false; }, w.boxes);
     }},
    {"presets",
     [](Windows& w) {
         return std::make_unique<frmPresets>(
             nullptr, w.main->TimeZone(), w.main->Daylight(), w.main->TextDisplay(), w.settings, w.boxes,
             w.files, PresetsPlace{w.directory.filePath("VelmKronvex-Presets.txt").toStdString(), {}, false},
             [](QWidget*) {});
     }},
    {"edit preset",
     [](Windows& w) {
         // Static so the edit outlives this call. It is reassigned on every call, so each window
         // starts from the same values.
         static PresetEdit edit;
         edit = PresetEdit{"Lobby", 8, 30, "WELCOME", 40, false};
         return std::make_unique<frmEditPreset>(nullptr, edit, w.main->TimeZone(), w.main->Daylight(),
                                                w.main->TextDisplay(), w.boxes);
     }},
    {"splash", [](Windows&) { return std::make_unique<frmSplash>(); }},
    {"about", [](Windows&) { return std::make_unique<frmAbout>(); }},
    {"warning", [](Windows& w) { return std::make_unique<frmWarning>(w.settings); }},
    {"summary", [](Windows& w) { return std::make_unique<frmSummary>(w.tables.Groups); }},
    {"map missing",
     [](Windows& w) {
         return std::make_unique<frmMap>(FilePlaces{w.directory.path().toStdString(), {}, {}});
     }},
    {"help", [](Windows&) { return std::make_unique<frmHelp>(QStringLiteral(VK_HELP_DOCUMENT)); }},
    {"clock status", [](Windows& w) { return std::make_unique<frmClockStatus>(w.status, w.settings); }},
    // A window that edits for a service that stopped answering: its warning line shows.
    {"clock status of a silent service",
     [](Windows& w) {
         // A copy of the usual snapshot with a silent remote sender added, loaded into the shared
         // status before the window is built.
         ClockStatusSnapshot snapshot = StatusWithEveryKindOfRow();
         snapshot.Remote = {RemoteSender::State::Silent,
                            "COM3 (/dev/ttyUSB0)",
                            "sending",
                            "",
                            SecondsFromCivil(2026, 12, 13, 9, 27) * 1000,
                            "it is not running"};
         w.status.Load(snapshot);
         return std::make_unique<frmClockStatus>(w.status, w.settings);
     }},
    {"message box",
     [](Windows&) {
         auto box = std::make_unique<QMessageBox>();
         // The text holds two lines split by '\r'. The answer given as the default is Cancel.
         PrepareMessageBox(*box,
                           {"Clock Number 1 is currently in Group A\rDo you want to MOVE it to Group B?",
                            MessageButtons::YesNoCancel, MessageIcon::Question, MessageAnswer::Cancel, ""});
         return box;
     }},
};

}  // namespace windows_rig
