// The settings file on disk: written once per flush and only by a flush,
// readable by its owner only, failures reported and tried again, and a file
// that is not a regular file found before anything opens it.

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <string>

#include "platform/qt/qt_settings_store.h"

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QFileDevice::Permissions OwnerGroupOther(const QString& path) {
    // ReadUser and its kin repeat the owner's bits for the current user.
    return QFileInfo(path).permissions() &
           ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

}  // namespace

class QtSettingsStoreFaultsTest : public QObject {
    Q_OBJECT

public:
    explicit QtSettingsStoreFaultsTest(QString configHome) : m_configHome(std::move(configHome)) {}

private slots:
    void init();
    void cleanup();
    void writesWaitForTheFlushAndLandOwnerOnly();
    void existingFileIsTightenedAtTheNextWrite();
    void failedFlushIsReportedAndTriedAgain();
    void malformedFileHidesNoWriteFault();
    void failureAtShutdownIsLogged();
    void placeThatIsNotARegularFile_data();
    void placeThatIsNotARegularFile();
    void placeCheckedIsTheStoresFile();

private:
    QString StorePath() const { return m_configHome + "/VelmKronvex-M.conf"; }
    // The configuration folder turned into a regular file: nothing can be written there.
    void BreakFolder() {
        QVERIFY(QDir(m_configHome).removeRecursively());
        QFile blocker(m_configHome);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    void MendFolder() {
        QVERIFY(QFile::remove(m_configHome));
        QVERIFY(QDir().mkpath(m_configHome));
    }
    QString LogLine() const {
        return "The settings file " + StorePath() + " could not be written. The changes were not stored.";
    }
    std::optional<std::string> FailureText() const {
        return ("The settings file\r" + StorePath() + "\rcould not be written.").toStdString();
    }
    QString m_configHome;
};

void QtSettingsStoreFaultsTest::init() {
    QFile::remove(m_configHome);
    QDir(m_configHome).removeRecursively();
    QVERIFY(QDir().mkpath(m_configHome));
}

void QtSettingsStoreFaultsTest::cleanup() {
    if (QFileInfo(m_configHome).isFile()) QFile::remove(m_configHome);
}

void QtSettingsStoreFaultsTest::writesWaitForTheFlushAndLandOwnerOnly() {
    QtSettingsStore store;
    store.Write("Group-A", "1-3\t8\t30\tLOBBY\t0");
    store.Write("Group", "A");
    // Events run, as in the program between two operations: still nothing on disk.
    QCoreApplication::processEvents();
    QVERIFY(!QFileInfo::exists(StorePath()));
    QCOMPARE(store.Flush(), std::nullopt);
    QCOMPARE(Contents(StorePath()), QByteArray("[Settings]\nGroup=A\nGroup-A=1-3\\t8\\t30\\tLOBBY\\t0\n"));
    QCOMPARE(OwnerGroupOther(StorePath()), kOwnerOnly);

    // A flush with nothing written leaves the file alone (QSettings replaces it by renaming).
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(StorePath()).constData(), &before), 0);
    QCOMPARE(store.Flush(), std::nullopt);
    struct stat after {};
    QCOMPARE(::stat(QFile::encodeName(StorePath()).constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
}

void QtSettingsStoreFaultsTest::existingFileIsTightenedAtTheNextWrite() {
    {
        QFile file(StorePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Settings]\nTimeWarn=False\n");
    }
    const auto wide =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(StorePath(), wide));
    QtSettingsStore store;
    QCOMPARE(store.Read("TimeWarn", "True"), std::string("False"));
    QCOMPARE(store.Flush(), std::nullopt);
    QCOMPARE(OwnerGroupOther(StorePath()), wide);  // reading alone changes nothing

    store.Write("Group", "B");
    QCOMPARE(store.Flush(), std::nullopt);
    QCOMPARE(OwnerGroupOther(StorePath()), kOwnerOnly);
    QCOMPARE(Contents(StorePath()), QByteArray("[Settings]\nGroup=B\nTimeWarn=False\n"));
}

void QtSettingsStoreFaultsTest::failedFlushIsReportedAndTriedAgain() {
    QtSettingsStore store;
    store.Write("Group-C", "5\t0\t0\tFIRST\t0");
    BreakFolder();
    QCOMPARE(store.Flush(), FailureText());
    // What was written stays readable and pending; a second failure is told as well.
    QCOMPARE(store.Read("Group-C", ""), std::string("5\t0\t0\tFIRST\t0"));
    store.Write("Group", "C");
    QCOMPARE(store.Flush(), FailureText());

    MendFolder();
    QCOMPARE(store.Flush(), std::nullopt);
    QCOMPARE(Contents(StorePath()), QByteArray("[Settings]\nGroup=C\nGroup-C=5\\t0\\t0\\tFIRST\\t0\n"));
}

void QtSettingsStoreFaultsTest::malformedFileHidesNoWriteFault() {
    {
        QFile file(StorePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Settings\nTimeWarn=False\n[Settings]\nGroup=D\n");
    }
    QtSettingsStore store;
    QCOMPARE(store.Read("Group", "A"), std::string("D"));
    store.Write("MainLeft", "100");
    QCOMPARE(store.Flush(), std::nullopt);
    store.Write("MainLeft", "200");
    BreakFolder();
    QCOMPARE(store.Flush(), FailureText());
    MendFolder();
    QCOMPARE(store.Flush(), std::nullopt);
    QVERIFY(Contents(StorePath()).contains("MainLeft=200\n"));
}

void QtSettingsStoreFaultsTest::failureAtShutdownIsLogged() {
    auto store = std::make_unique<QtSettingsStore>();
    store->Write("ClockNumberHistory", "1-2");
    BreakFolder();
    QTest::ignoreMessage(QtWarningMsg, qPrintable(LogLine()));
    store.reset();
}

void QtSettingsStoreFaultsTest::placeThatIsNotARegularFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("fault");
    QTest::newRow("absent") << ""
                            << ""
                            << "";
    QTest::newRow("regular file") << "VelmKronvex-M.conf"
                                  << "file"
                                  << "";
    QTest::newRow("named pipe") << "VelmKronvex-M.conf"
                                << "fifo"
                                << "settings file %1";
    QTest::newRow("folder") << "VelmKronvex-M.conf"
                            << "folder"
                            << "settings file %1";
    QTest::newRow("link to a device") << "VelmKronvex-M.conf"
                                      << "device"
                                      << "settings file %1";
    QTest::newRow("named pipe as the lock file") << "VelmKronvex-M.conf.lock"
                                                 << "fifo"
                                                 << "settings lock file %1";
}

void QtSettingsStoreFaultsTest::placeThatIsNotARegularFile() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, fault);
    const QString path = m_configHome + '/' + name;
    if (kind == "file") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == "device") {
        QVERIFY(QFile::link("/dev/null", path));
    }
    const auto found = QtSettingsStore::FindPlaceFault();
    if (fault.isEmpty()) {
        QVERIFY(!found);
    } else {
        QVERIFY(found);
        QCOMPARE(found->Path, path.toStdString());
        QCOMPARE(found->Sentence(), ("The " + fault.arg(path) + " is not a regular file.").toStdString());
    }
}

void QtSettingsStoreFaultsTest::placeCheckedIsTheStoresFile() {
    QtSettingsStore store;
    QCOMPARE(store.FileName(), StorePath().toStdString());
}

int main(int argc, char** argv) {
    // Before the first QSettings: it keeps the configuration directory for
    // the whole process. A folder below the temporary one, so that it can be
    // replaced by a file.
    QTemporaryDir top;
    if (!top.isValid()) return 1;
    const QString configHome = top.path() + "/config";
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome));
    QCoreApplication app(argc, argv);
    QtSettingsStoreFaultsTest test(configHome);
    return QTest::qExec(&test, argc, argv);
}

#include "qt_settings_store_faults_test.moc"
