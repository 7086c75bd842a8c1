// The settings file on disk: written once per flush and only by a flush,
// readable by its owner only, failures reported and tried again, a read-only
// file never written, the old or the new file whatever moment a write is
// killed at, and a file that is not a regular file found before anything
// opens it. Run by root and by an ordinary user.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/settings_file.h"
#include "killed_write.h"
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

void WriteContents(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

ino_t Inode(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

mode_t Mode(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

using Values = std::vector<std::pair<std::string, std::string>>;

// An operator's whole store: 26 groups, the histories, and many more keys,
// so that writing it takes a while.
Values StoreOf(const std::string& text) {
    Values values;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const int first = (letter - 'A') * 3;
        values.emplace_back(std::string("Group-") + letter, std::to_string(first) + "-" +
                                                                std::to_string(first + 2) + "\t8\t30\t" +
                                                                text + " " + letter + "\t01:30:00");
    }
    values.emplace_back("ClockNumberHistory", "1-3\t4\t5-9");
    for (int i = 0; i < 1500; ++i)
        values.emplace_back("Bulk-" + std::to_string(i), text + std::string(60, 'x'));
    return values;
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
    void existingFileIsClosedToOthersAtStart_data();
    void existingFileIsClosedToOthersAtStart();
    void readOnlyFileIsNeverWritten();
    void killedWritesLeaveTheOldOrTheNewFile();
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
    QString ReadOnlyLogLine() const {
        return "The settings file " + StorePath() + " is read-only: changes will not be stored.";
    }
    std::optional<std::string> ReadOnlyText() const {
        return ("The settings file\r" + StorePath() + "\ris read-only.").toStdString();
    }
    QString m_configHome;
};

void QtSettingsStoreFaultsTest::init() {
    QFile::remove(m_configHome);
    QFile::setPermissions(m_configHome + "/VelmKronvex-M.conf", kOwnerOnly);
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

void QtSettingsStoreFaultsTest::existingFileIsClosedToOthersAtStart_data() {
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("readable by all") << 0644 << 0600 << false;
    QTest::newRow("writable by all") << 0666 << 0600 << false;
    QTest::newRow("group only") << 0640 << 0600 << false;
    QTest::newRow("owner's already") << 0600 << 0600 << false;
    QTest::newRow("read-only for all") << 0444 << 0400 << true;
    QTest::newRow("read-only, owner's already") << 0400 << 0400 << true;
}

// Reading alone closes the file to others: it holds the password hash. The
// owner's own permissions are never widened.
void QtSettingsStoreFaultsTest::existingFileIsClosedToOthersAtStart() {
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(bool, readOnly);
    WriteContents(StorePath(), "[Settings]\nTimeWarn=False\n");
    QCOMPARE(::chmod(QFile::encodeName(StorePath()).constData(), static_cast<mode_t>(before)), 0);
    if (readOnly) QTest::ignoreMessage(QtWarningMsg, qPrintable(ReadOnlyLogLine()));
    QtSettingsStore store;
    QCOMPARE(Mode(StorePath()), static_cast<mode_t>(after));
    QCOMPARE(store.Read("TimeWarn", "True"), std::string("False"));
    QCOMPARE(store.Flush(), std::nullopt);
    QCOMPARE(Mode(StorePath()), static_cast<mode_t>(after));
    QCOMPARE(Contents(StorePath()), QByteArray("[Settings]\nTimeWarn=False\n"));
    if (readOnly) QTest::ignoreMessage(QtWarningMsg, qPrintable(LogLine()));
    store.Write("Group", "B");
    // Written, a file keeps its mode; a read-only one is left alone.
    QCOMPARE(store.Flush(), readOnly ? ReadOnlyText() : std::nullopt);
    QCOMPARE(Mode(StorePath()), static_cast<mode_t>(after));
    QCOMPARE(Contents(StorePath()),
             QByteArray(readOnly ? "[Settings]\nTimeWarn=False\n" : "[Settings]\nGroup=B\nTimeWarn=False\n"));
}

// A file its owner made read-only is a store that refuses writes, for root
// too, whom the system would let write it: it is never made writable, never
// replaced, and the refusal is logged once at start.
void QtSettingsStoreFaultsTest::readOnlyFileIsNeverWritten() {
    const QByteArray kStored = "[Settings]\nGroup=C\nGroup-C=5\\t0\\t0\\tKEPT\\t0\n";
    WriteContents(StorePath(), kStored);
    QCOMPARE(::chmod(QFile::encodeName(StorePath()).constData(), 0400), 0);
    const ino_t inode = Inode(StorePath());
    QTest::ignoreMessage(QtWarningMsg, qPrintable(ReadOnlyLogLine()));
    QTest::failOnWarning(QRegularExpression("read-only"));
    {
        QtSettingsStore store;
        QCOMPARE(store.Read("Group-C", ""), std::string("5\t0\t0\tKEPT\t0"));
        store.Write("Group-C", "5\t0\t0\tCHANGED\t0");
        QCOMPARE(store.Flush(), ReadOnlyText());
        // What was written stays readable and pending, and is refused again.
        QCOMPARE(store.Read("Group-C", ""), std::string("5\t0\t0\tCHANGED\t0"));
        QCOMPARE(store.Flush(), ReadOnlyText());
        QTest::ignoreMessage(QtWarningMsg, qPrintable(LogLine()));
    }
    QCOMPARE(Contents(StorePath()), kStored);
    QCOMPARE(Inode(StorePath()), inode);
    QCOMPARE(Mode(StorePath()), mode_t(0400));
    QCOMPARE(QDir(m_configHome).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"VelmKronvex-M.conf"});

    // Made writable again by its owner, the file takes what is written.
    QCOMPARE(::chmod(QFile::encodeName(StorePath()).constData(), 0600), 0);
    QtSettingsStore store;
    store.Write("Group", "D");
    QCOMPARE(store.Flush(), std::nullopt);
    QCOMPARE(Contents(StorePath()), QByteArray("[Settings]\nGroup=D\nGroup-C=5\\t0\\t0\\tKEPT\\t0\n"));
}

// Writes in child processes, each killed after a random delay, hundreds of
// times: the file is always the old or the new one, whole.
void QtSettingsStoreFaultsTest::killedWritesLeaveTheOldOrTheNewFile() {
    const std::vector<Values> stores = {StoreOf("OLD"), StoreOf("NEW, LONGER TEXT")};
    const auto writeAll = [](const Values& values) {
        QtSettingsStore store;
        for (const auto& [key, value] : values) store.Write(key, value);
        return store.Flush();
    };
    std::vector<QByteArray> texts;
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(writeAll(stores[static_cast<size_t>(i % 2)]), std::nullopt);
        texts.push_back(Contents(StorePath()));
    }
    QVERIFY(texts[0] != texts[1]);
    // The kills fall before, during and after a write: the delays span half as
    // much again as a child process takes to start, write and end, measured
    // the same way, so a loaded machine stretches both alike.
    std::vector<qint64> childUs;
    for (int i = 0; i < 9; ++i) {
        QElapsedTimer timer;
        timer.start();
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            static_cast<void>(writeAll(stores[static_cast<size_t>(i % 2)]));
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        childUs.push_back(timer.nsecsElapsed() / 1000);
    }
    QCOMPARE(Contents(StorePath()), texts[0]);
    std::sort(childUs.begin(), childUs.end());
    const qint64 longestUs = childUs[childUs.size() / 2] * 3 / 2;

    std::mt19937 random(20240611);
    std::uniform_int_distribution<qint64> delay(0, longestUs);
    int killedMidway = 0;
    int replaced = 0;
    for (int run = 0; run < 300; ++run) {
        const QByteArray& before = texts[static_cast<size_t>(run % 2)];
        const QByteArray& after = texts[static_cast<size_t>((run + 1) % 2)];
        const std::optional<bool> killed = KillWriteAfter(static_cast<useconds_t>(delay(random)), [&] {
            static_cast<void>(writeAll(stores[static_cast<size_t>((run + 1) % 2)]));
        });
        QVERIFY(killed);
        if (*killed) ++killedMidway;
        const QByteArray now = Contents(StorePath());
        QVERIFY2(now == before || now == after,
                 qPrintable(QString("run %1: %2 bytes").arg(run).arg(now.size())));
        // And it reads as a whole store.
        const SettingsFileText read = SettingsFileText::Parse(now.toStdString());
        QCOMPARE(read.Keys().size(), stores[0].size());
        if (now == after) ++replaced;
        if (now != after) WriteContents(StorePath(), after);
        // A lock whose holder died before naming itself would hold for
        // QLockFile's stale time; the next writer of this test breaks it at once.
        QFile::remove(StorePath() + ".lock");
    }
    // Enough kills must land while a write runs, and enough writes finish, or the test proves nothing.
    QVERIFY2(killedMidway > 300 / 4, qPrintable(QString::number(killedMidway)));
    QVERIFY2(replaced > 300 / 10, qPrintable(QString::number(replaced)));
    QCOMPARE(writeAll(stores[0]), std::nullopt);
    QCOMPARE(Contents(StorePath()), texts[0]);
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
