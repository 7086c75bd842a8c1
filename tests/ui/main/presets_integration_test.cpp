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
#include "presets/frmPresets.h"

class PresetsIntegrationTest : public QObject {
    Q_OBJECT

private slots:
    void SelectMarksTheGroupChanged_data();
    void SelectMarksTheGroupChanged();
};

void PresetsIntegrationTest::SelectMarksTheGroupChanged_data() {
    QTest::addColumn<QString>("record");
    QTest::newRow("different values") << "1\t0\t0\tOLD\t0";
    QTest::newRow("the same values") << "1\t8\t30\tWELCOME\t0";
}

void PresetsIntegrationTest::SelectMarksTheGroupChanged() {
    QFETCH(QString, record);
    QTemporaryDir directory;
    const QString path = QDir(directory.path()).filePath("VelmKronvex-Presets.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\"Lobby\",8,30,\"WELCOME\"\r\n");
    file.close();

    MainWindowRig rig;
    QtFileSystem files;
    rig.Store('A', record.toStdString());
    frmMain& window = rig.Open();
    window.SetPresetsAction([&] {
        frmPresets presets(&window, window.TimeZone(), window.Daylight(), window.TextDisplay(), rig.settings,
                           rig.boxes, files, PresetsPlace{path.toStdString(), {}, false}, [](QWidget*) {});
        return presets.exec() == QDialog::Accepted;
    });
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        dialog->findChild<QPushButton*>("SelectButton")->click();
    });
    rig.Button("PresetsButton")->click();

    QCOMPARE(rig.Combo("TimeZone")->currentIndex(), 8);
    QCOMPARE(rig.Combo("Daylight")->currentIndex(), 30);
    QCOMPARE(rig.Combo("TextDisplay")->currentText(), QString("WELCOME"));
    QCOMPARE(rig.Items("TextDisplay").value(0), QString("WELCOME"));
    QVERIFY(rig.Button("ApplyButton")->isEnabled());
    QCOMPARE(window.focusWidget(), static_cast<QWidget*>(rig.Combo("GroupLetter")));
    // Nothing reaches the group until Apply.
    QCOMPARE(rig.tables.Groups[0].DisplayText, record.section('\t', 3, 3).toStdString());
}

QTEST_MAIN(PresetsIntegrationTest)
#include "presets_integration_test.moc"
