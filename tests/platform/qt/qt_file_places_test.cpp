/*
 * Checks where ProgramFilePlaces puts the program folder, the user's data folder and the shared
 * data folders, by pointing the environment variables it reads at a temporary folder and comparing
 * the results. Each case runs only on its own platform and skips elsewhere. The same FilePlaces
 * value then goes to LocatePresets, with a real QtFileSystem probing the disk, and on Windows to
 * ShippedFilePlaces, so the cases also fix which folder each of those two picks.
 */
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

#include "platform/qt/qt_file_places.h"
#include "platform/qt/qt_file_system.h"

class QtFilePlacesTest : public QObject {
    Q_OBJECT

private slots:
    void FoldersComeFromTheProgramAndTheXdgVariables();
    void OnWindowsTheUsersFilesRoamAndEveryUsersAreInProgramData();
};

void QtFilePlacesTest::FoldersComeFromTheProgramAndTheXdgVariables() {
#ifdef Q_OS_UNIX
    QTemporaryDir root;
    const QDir dir(root.path());
    // The variables must be set before ProgramFilePlaces is called for its result to reflect them;
    // qputenv changes the whole test process's environment, and nothing here restores it.
    qputenv("XDG_DATA_HOME", dir.filePath("home").toLocal8Bit());
    // XDG_DATA_DIRS is a colon-separated list, and the comparison below expects its two entries
    // back in the same order, local before system.
    qputenv("XDG_DATA_DIRS", (dir.filePath("local") + ':' + dir.filePath("system")).toLocal8Bit());
    const FilePlaces places = ProgramFilePlaces();
    QCOMPARE(QString::fromStdString(places.programFolder), QCoreApplication::applicationDirPath());
    QCOMPARE(QString::fromStdString(places.userDataFolder), dir.filePath("home"));
    QCOMPARE(places.systemDataFolders, (std::vector<std::string>{dir.filePath("local").toStdString(),
                                                                 dir.filePath("system").toStdString()}));

    // The build tree has no presets file beside this test: the user's data folder holds it.
    QtFileSystem files;
    // LocatePresets probes the real disk, so a presets file in any folder searched before the
    // user's would change this answer.
    QCOMPARE(QString::fromStdString(LocatePresets(places, files).path),
             dir.filePath("home/VelmKronvex-M/VelmKronvex-Presets.txt"));
#else
    QSKIP("the XDG variables name the folders only on Unix");
#endif
}

void QtFilePlacesTest::OnWindowsTheUsersFilesRoamAndEveryUsersAreInProgramData() {
#ifdef Q_OS_WIN
    QTemporaryDir root;
    const QString roaming = QDir::toNativeSeparators(root.path() + QStringLiteral("/Roaming"));
    // Only APPDATA is redirected, so ProgramData keeps the machine's real value and the check
    // below reads it back from the environment.
    qputenv("APPDATA", roaming.toLocal8Bit());
    const FilePlaces places = ProgramFilePlaces();
    const QString program = QCoreApplication::applicationDirPath();
    QCOMPARE(QString::fromStdString(places.programFolder), program);
    QCOMPARE(QString::fromStdString(places.userDataFolder), roaming);
    // Every user's data folder; the program's own folder has a place of its own.
    const std::string everyUser =
        QDir::fromNativeSeparators(qEnvironmentVariable("ProgramData")).toStdString();
    // fromNativeSeparators turns backslashes into forward slashes, so this match expects
    // systemDataFolders in forward-slash form, while userDataFolder above is compared in native
    // form.
    QVERIFY(std::find(places.systemDataFolders.begin(), places.systemDataFolders.end(), everyUser) !=
            places.systemDataFolders.end());
    // startsWith tests a prefix, so a subfolder of the program folder fails here as well as the
    // program folder itself.
    for (const std::string& folder : places.systemDataFolders)
        QVERIFY2(!QString::fromStdString(folder).startsWith(program), folder.c_str());

    // No presets file beside this test: the roaming folder holds it.
    QtFileSystem files;
    // The expected path joins the native roaming folder and the rest of the path with forward
    // slashes.
    QCOMPARE(QString::fromStdString(LocatePresets(places, files).path),
             roaming + QStringLiteral("/VelmKronvex-M/VelmKronvex-Presets.txt"));
    // The help document, installed beside the program, is found there last.
    QCOMPARE(QString::fromStdString(ShippedFilePlaces(places, "velmkronvex.html").back()),
             program + QStringLiteral("/velmkronvex.html"));
#else
    QSKIP("the Windows folders");
#endif
}

// QTEST_GUILESS_MAIN makes a QCoreApplication before running the slots, and applicationDirPath
// needs one.
QTEST_GUILESS_MAIN(QtFilePlacesTest)
#include "qt_file_places_test.moc"
