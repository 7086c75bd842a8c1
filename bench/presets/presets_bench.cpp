// Opening the presets dialog on a presets file of 5,000 presets, offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

#include "core/zone_tables.h"
#include "fakes.h"
#include "platform/memory_settings_store.h"
#include "platform/qt/qt_file_system.h"
#include "presets/frmPresets.h"
#include "presets/presets_store.h"

namespace {

constexpr int kPresetCount = 5000;

QString WriteLargeFile(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("VelmKronvex-Presets.txt"));
    QFile file(path);
    // Aborts the whole program if the file cannot be written.
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    for (int i = 0; i < kPresetCount; ++i) {
        // Names in no particular order, so that the alphabetical list has work to do.
        const int n = (i * 7919) % kPresetCount;
        // One line per preset: a quoted name, the zone index, the daylight index, a quoted text
        // and a CRLF ending; the indices wrap with % so they stay within the tables.
        const QByteArray line = "\"Building " + QByteArray::number(n) + " Floor " +
                                QByteArray::number(i % 37) + "\"," + QByteArray::number(i % kZoneCount) +
                                ',' + QByteArray::number(i % kDaylightCount) + ",\"TEXT " +
                                QByteArray::number(i) + "\"\r\n";
        file.write(line);
    }
    return path;
}

void OpenPresetsDialog(benchmark::State& state) {
    // The temporary directory, and the file in it, is removed when this function returns.
    QTemporaryDir dir;
    const QString path = WriteLargeFile(dir);
    QWidget owner;
    QComboBox zone(&owner), daylight(&owner), text(&owner);
    for (int i = 0; i < kZoneCount; ++i) zone.addItem(QString::fromLatin1(ZoneLabel(i)));
    for (int i = 0; i < kDaylightCount; ++i) daylight.addItem(QString::fromLatin1(DaylightLabel(i)));
    text.setEditable(true);
    MemorySettingsStore settings;
    ScriptedMessageBoxes messages;
    QtFileSystem files;
    int listed = 0;
    for (auto _ : state) {
        // A new dialog is built each iteration, so each pass opens it from scratch, and it is
        // destroyed at the end of the pass.
        frmPresets dialog(&owner, &zone, &daylight, &text, settings, messages, files,
                          PresetsPlace{path.toStdString(), {}, false}, {});
        dialog.show();
        // Lets the shown dialog's pending events run before its list is counted.
        QCoreApplication::processEvents();
        listed = dialog.findChild<QComboBox*>(QStringLiteral("PresetName"))->count();
        benchmark::DoNotOptimize(listed);
    }
    // Only the last pass's count is checked: every one of the 5000 distinct names must be listed,
    // with no message box shown.
    if (listed != kPresetCount || !messages.shown.empty())
        state.SkipWithError("the dialog did not list every preset");
    state.counters["presets"] = listed;
}
BENCHMARK(OpenPresetsDialog)->Unit(benchmark::kMillisecond)->Iterations(10);

// The store alone: reading the file, the drop rules and the alphabetical list.
void LoadStore(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string path = WriteLargeFile(dir).toStdString();
    QtFileSystem files;
    for (auto _ : state) {
        PresetStore store(files, PresetsPlace{path, {}, false});
        store.Load();
        benchmark::DoNotOptimize(store.ListCount());
    }
}
BENCHMARK(LoadStore)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The platform is offscreen unless the caller chose one, and it must be set before
    // QApplication is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
