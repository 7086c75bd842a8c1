#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/qt/qt_file_places.h"
#include "platform/qt/qt_file_system.h"

class QtFilePlacesTest : public QObject {
    Q_OBJECT

private slots:
    void FoldersComeFromTheProgramAndTheXdgVariables();
};

void QtFilePlacesTest::FoldersComeFromTheProgramAndTheXdgVariables() {
#ifdef Q_OS_UNIX
    QTemporaryDir root;
    const QDir dir(root.path());
    qputenv("XDG_DATA_HOME", dir.filePath("home").toLocal8Bit());
    qputenv("XDG_DATA_DIRS", (dir.filePath("local") + ':' + dir.filePath("system")).toLocal8Bit());
    const FilePlaces places = ProgramFilePlaces();
    QCOMPARE(QString::fromStdString(places.programFolder), QCoreApplication::applicationDirPath());
    QCOMPARE(QString::fromStdString(places.userDataFolder), dir.filePath("home"));
    QCOMPARE(places.systemDataFolders, (std::vector<std::string>{dir.filePath("local").toStdString(),
                                                                 dir.filePath("system").toStdString()}));

    // The build tree has no presets file beside this test: the user's data folder holds it.
    QtFileSystem files;
    QCOMPARE(QString::fromStdString(LocatePresets(places, files).path),
             dir.filePath("home/VelmKronvex-M/VelmKronvex-Presets.txt"));
#else
    QSKIP("the XDG variables name the folders only on Unix");
#endif
}

QTEST_GUILESS_MAIN(QtFilePlacesTest)
#include "qt_file_places_test.moc"
