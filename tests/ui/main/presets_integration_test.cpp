// The presets dialog opened from the main window: Select puts the preset
// into the editing boxes and leaves the group changed.

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "main_window_rig.h"
#include "platform/qt/qt_file_system.h"
#include "platform/qt/qt_settings_store.h"
#include "presets/frmPresets.h"

namespace {

// A presets file of one line, in the folder given.
QString WritePresets(const QTemporaryDir& directory, const QByteArray& line) {
    const QString path = QDir(directory.path()).filePath("VelmKronvex-Presets.txt");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qWarning("presets file not written");
    file.write(line);
    return path;
}

// Clicks the main window's Presets button, which opens the real dialog on the
// file at `path`, and chooses Select there.
void SelectPreset(MainWindowRig& rig, SettingsStore& store, const QString& path) {
    QtFileSystem files;
    frmMain& window = *rig.window;
    window.SetPresetsAction([&] {
        frmPresets presets(&window, window.TimeZone(), window.Daylight(), window.TextDisplay(), store,
                           rig.boxes, files, PresetsPlace{path.toStdString(), {}, false}, [](QWidget*) {});
        presets.exec();
        return presets.Chosen();
    });
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        dialog->findChild<QPushButton*>("SelectButton")->click();
    });
    rig.Button("PresetsButton")->click();
}

}  // namespace

class PresetsIntegrationTest : public QObject {
    Q_OBJECT

private slots:
    void SelectMarksTheGroupChanged_data();
    void SelectMarksTheGroupChanged();
    void PresetTextWithTabCannotDamageTheGroup();
};

void PresetsIntegrationTest::SelectMarksTheGroupChanged_data() {
    QTest::addColumn<QString>("record");
    QTest::newRow("different values") << "1\t0\t0\tOLD\t0";
    QTest::newRow("the same values") << "1\t8\t30\tWELCOME\t0";
}

void PresetsIntegrationTest::SelectMarksTheGroupChanged() {
    QFETCH(QString, record);
    QTemporaryDir directory;
    const QString path = WritePresets(directory, "\"Lobby\",8,30,\"WELCOME\"\r\n");

    MainWindowRig rig;
    rig.Store('A', record.toStdString());
    frmMain& window = rig.Open();
    SelectPreset(rig, rig.settings, path);

    QCOMPARE(rig.Combo("TimeZone")->currentIndex(), 8);
    QCOMPARE(rig.Combo("Daylight")->currentIndex(), 30);
    QCOMPARE(rig.Combo("TextDisplay")->currentText(), QString("WELCOME"));
    QCOMPARE(rig.Items("TextDisplay").value(0), QString("WELCOME"));
    QVERIFY(rig.Button("ApplyButton")->isEnabled());
    QCOMPARE(window.focusWidget(), static_cast<QWidget*>(rig.Combo("GroupLetter")));
    // Nothing reaches the group until Apply.
    QCOMPARE(rig.tables.Groups[0].DisplayText, record.section('\t', 3, 3).toStdString());
}

// A hand-edited presets file may hold a TAB in a display text. Selected and
// applied, it must leave a whole group behind, checked after a restart from
// the settings file.
void PresetsIntegrationTest::PresetTextWithTabCannotDamageTheGroup() {
    QTemporaryDir directory;
    const QString path = WritePresets(directory, "\"Lobby\",8,30,\"WEL\tCOME\"\r\n");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(directory.path()));
    {
        QtSettingsStore store;
        store.Write("Group-A", "1\t0\t0\tOLD\t0");
        MainWindowRig rig;
        rig.fileStore = &store;
        rig.Open();
        SelectPreset(rig, store, path);
        QCOMPARE(rig.Combo("TextDisplay")->currentText(), QString("WEL COME"));
        QCOMPARE(rig.Items("TextDisplay").value(0), QString("WEL COME"));
        rig.Button("ApplyButton")->click();
        QCOMPARE(store.Read("Group-A", ""), std::string("1\t8\t30\tWEL COME\t0"));
    }
    QtSettingsStore store;
    MainWindowRig restarted;
    restarted.fileStore = &store;
    restarted.Open();
    QCOMPARE(restarted.tables.Groups[0].DisplayText, std::string("WEL COME"));
    QCOMPARE(restarted.tables.Groups[0].ZoneIndex, int16_t(8));
    QCOMPARE(restarted.tables.Groups[0].DaylightIndex, int16_t(30));
    const QStringList history = restarted.Items("TextDisplay");
    QVERIFY(history.size() <= 10);
    for (const QString& entry : history) QVERIFY2(!entry.contains('\t'), qPrintable(entry));
}

QTEST_MAIN(PresetsIntegrationTest)
#include "presets_integration_test.moc"
