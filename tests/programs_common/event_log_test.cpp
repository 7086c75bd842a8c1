/*
 * Tests the event log: link events sent to Qt logging categories at warning or info level, filter
 * rules that silence a category, a log file that mirrors each line with a UTC timestamp, renaming
 * the file to a ".1" name at a size limit, reopening after the file is moved, and, on Linux,
 * reporting lines lost to a failing device. Each test installs Listen as the Qt message handler in
 * place of standard error and restores the previous handler before checking. cleanup stops any log
 * file so no test writes into another's file.
 */
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QtTest>

#include "programs_common/event_log.h"

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#endif

namespace {

// One captured message: its level, its category name and its text.
struct Heard {
    QtMsgType type;
    QString category;
    QString message;
};
// Filled by Listen; init empties it before each test.
QList<Heard> g_heard;

void Listen(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    g_heard.append({type, QString::fromLatin1(context.category), message});
}

// Returns the file's non-empty lines, or an empty list when the file cannot be opened, so a
// missing file counts as zero lines.
QStringList FileLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

class EventLogTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        g_heard.clear();
        // Empty rules undo a filter left by an earlier test, such as the one set in
        // QtRulesTurnCategoriesOff.
        QLoggingCategory::setFilterRules({});
    }
    // Runs even after a failed check, so a file left open cannot take the next test's lines.
    void cleanup() { StopLogFile(); }

    void EventsGoToTheirCategories() {
        const QtMessageHandler previous = qInstallMessageHandler(Listen);
        LogLinkEvent({0, LinkEventKind::SetUp, "UDP link: broadcasts to 255.255.255.255 port 5000"});
        LogLinkEvent({0, LinkEventKind::SetUpFailed, "Sending disabled: no port"});
        LogLinkEvent({0, LinkEventKind::WriteFailed, "Write to clock 2 failed: gone"});
        LogLinkEvent({0, LinkEventKind::WriteRecovered, "Writes succeed again from clock 3, after 4 failed"});
        LogLinkEvent({0, LinkEventKind::HandOff, "Group B handed to the sender, command 220"});
        // Restored before any QCOMPARE, since a failing comparison returns at once and would leave
        // Listen installed.
        qInstallMessageHandler(previous);

        QCOMPARE(g_heard.size(), 5);
        // The two failures are warnings and the rest are info; only HandOff goes to the apply
        // category.
        const QList<std::pair<QtMsgType, QString>> expected = {
            {QtInfoMsg, "velmkronvex.link"},    {QtWarningMsg, "velmkronvex.link"},
            {QtWarningMsg, "velmkronvex.link"}, {QtInfoMsg, "velmkronvex.link"},
            {QtInfoMsg, "velmkronvex.apply"},
        };
        for (int i = 0; i < g_heard.size(); ++i) {
            QCOMPARE(g_heard[i].type, expected[i].first);
            QCOMPARE(g_heard[i].category, expected[i].second);
        }
        QCOMPARE(g_heard[4].message, QStringLiteral("Group B handed to the sender, command 220"));
    }

    void QtRulesTurnCategoriesOff() {
        // Only info for apply is off: the HandOff line is dropped while the WriteFailed warning in
        // link still arrives, which gives exactly one message.
        QLoggingCategory::setFilterRules(QStringLiteral("velmkronvex.apply.info=false"));
        const QtMessageHandler previous = qInstallMessageHandler(Listen);
        LogLinkEvent({0, LinkEventKind::HandOff, "Group B handed to the sender"});
        LogLinkEvent({0, LinkEventKind::WriteFailed, "Write to clock 2 failed: gone"});
        qInstallMessageHandler(previous);
        QCOMPARE(g_heard.size(), 1);
        QCOMPARE(g_heard[0].category, QStringLiteral("velmkronvex.link"));
    }

    void FileGetsTheSameLinesWithTheirTime() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vk.log"));
        const QtMessageHandler previous = qInstallMessageHandler(Listen);  // stands for standard error
        // StartLogFile returns no value on success and a reason on failure, so the negation checks
        // that the file opened.
        QVERIFY(!StartLogFile(path));
        LogLinkEvent({0, LinkEventKind::WriteFailed, "Write to clock 2 failed: gone"});
        qCInfo(lcProgram) << "Shut down";
        StopLogFile();
        qInstallMessageHandler(previous);

        QCOMPARE(g_heard.size(), 2);  // standard error still gets every line
        const QStringList lines = FileLines(path);
        QCOMPARE(lines.size(), 2);
        // At the start of each line: year-month-day, T, hours:minutes:seconds with three digits of
        // milliseconds, Z, then a space.
        const QRegularExpression stamp(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z "));
        QVERIFY2(stamp.match(lines[0]).hasMatch(), qPrintable(lines[0]));
        QVERIFY(lines[0].endsWith(QLatin1String(" warning velmkronvex.link: Write to clock 2 failed: gone")));
        QVERIFY(lines[1].endsWith(QLatin1String(" info velmkronvex.program: Shut down")));
    }

    void FileRenamedAtItsSizeLimit() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vk.log"));
        const QString older = path + QStringLiteral(".1");
        {
            // A file under the renamed name that exists before the start must be replaced, not
            // kept; its line would break the run-of-lines check below.
            QFile stale(older);
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write("from an earlier run\n");
        }
        const QtMessageHandler previous = qInstallMessageHandler(Listen);
        // A 400 byte limit; twenty lines with timestamps and categories pass it, so at least one
        // rename takes place.
        QVERIFY(!StartLogFile(path, 400));
        for (int i = 0; i < 20; ++i)
            qCInfo(lcLink).noquote() << QStringLiteral("line %1").arg(i, 2, 10, QLatin1Char('0'));
        StopLogFile();
        qInstallMessageHandler(previous);

        QVERIFY(QFile(path).size() <= 400);
        QVERIFY(QFile(older).size() <= 400);
        const QStringList newest = FileLines(path);
        const QStringList before = FileLines(older);
        QVERIFY(!newest.isEmpty() && !before.isEmpty());
        QVERIFY(newest.last().endsWith(QLatin1String("line 19")));
        // The two files hold the last lines without a gap.
        const QStringList kept = before + newest;
        const int first = 20 - static_cast<int>(kept.size());
        for (int i = 0; i < kept.size(); ++i) {
            QVERIFY2(kept[i].endsWith(QStringLiteral("line %1").arg(first + i, 2, 10, QLatin1Char('0'))),
                     qPrintable(kept[i]));
        }
    }

    // The logrotate way: the file is moved away, a hang-up opens a new one by the name.
    void ReopenStartsANewFile() {
#ifdef Q_OS_WIN
        // QSKIP returns from the test on Windows.
        QSKIP("a log file moved aside while it is open, then a hang-up, is a Unix matter");
#endif
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vk.log"));
        const QtMessageHandler previous = qInstallMessageHandler(Listen);
        // With no log file open, reopening reports false.
        QVERIFY(!ReopenLogFile());
        QVERIFY(!StartLogFile(path));
        qCInfo(lcProgram) << "before";
        // The open handle follows the renamed file, so "moved" still goes to the .1 file after
        // "before".
        QVERIFY(QFile::rename(path, path + QStringLiteral(".1")));
        qCInfo(lcProgram) << "moved";
        QVERIFY(ReopenLogFile());
        qCInfo(lcProgram) << "after";
        StopLogFile();
        qInstallMessageHandler(previous);
        const QStringList moved = FileLines(path + QStringLiteral(".1"));
        const QStringList fresh = FileLines(path);
        QCOMPARE(moved.size(), 2);
        QVERIFY(moved[1].endsWith(QLatin1String(" moved")));
        QCOMPARE(fresh.size(), 1);
        QVERIFY(fresh[0].endsWith(QLatin1String(" info velmkronvex.program: after")));
    }

#ifdef Q_OS_LINUX
    // A device that takes nothing: the loss is said once, with the reason, and
    // again with the count once the file takes lines; the file marks the gap.
    void LostLinesAreSaidOnceAndCounted() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vk.log"));
        const QString kept = dir.filePath(QStringLiteral("kept.log"));
        // The log path is a symlink to /dev/full, where every write fails with "No space left on
        // device".
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), path));
        const QString said = dir.filePath(QStringLiteral("stderr"));
        std::fflush(stderr);
        // File descriptor 2 is saved and pointed at a file, to catch what the log writes to
        // standard error by itself, outside any Qt handler.
        const int savedStderr = ::dup(2);
        const int sink = ::open(QFile::encodeName(said).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        QVERIFY(sink >= 0);
        ::dup2(sink, 2);
        ::close(sink);

        const QtMessageHandler previous = qInstallMessageHandler(Listen);
        QVERIFY(!StartLogFile(path));
        for (int i = 0; i < 3; ++i) qCInfo(lcProgram) << "lost" << i;
        // The symlink now points at kept.log, which does not yet exist, so the reopen creates it
        // and writes succeed.
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::link(kept, path));
        QVERIFY(ReopenLogFile());
        qCInfo(lcProgram) << "kept";
        qCInfo(lcProgram) << "kept too";
        StopLogFile();
        qInstallMessageHandler(previous);
        std::fflush(stderr);
        ::dup2(savedStderr, 2);
        ::close(savedStderr);

        // Three lost and two kept lines all still reached the handler.
        QCOMPARE(g_heard.size(), 5);  // standard error's handler lost nothing
        QFile saidFile(said);
        QVERIFY(saidFile.open(QIODevice::ReadOnly));
        QCOMPARE(
            QString::fromLocal8Bit(saidFile.readAll()),
            QStringLiteral("velmkronvex: log lines are lost: cannot write the log file %1: No space left on "
                           "device\nvelmkronvex: the log file %1 is written again; 3 lines were lost\n")
                .arg(path));
        // First the warning that marks the gap with its count and reason, then the two kept lines.
        const QStringList lines = FileLines(kept);
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[0].endsWith(QLatin1String(
                     " warning velmkronvex.program: 3 log lines were lost: No space left on device")),
                 qPrintable(lines[0]));
        QVERIFY(lines[1].endsWith(QLatin1String(" kept")));
        QVERIFY(lines[2].endsWith(QLatin1String(" kept too")));
    }
#endif

    void FileThatCannotBeOpenedIsReported() {
        QTemporaryDir dir;
        // The missing parent folders make the open fail, and the result carries a non-empty
        // reason.
        const std::optional<QString> failure =
            StartLogFile(dir.filePath(QStringLiteral("no/such/folder/vk.log")));
        QVERIFY(failure.has_value());
        QVERIFY(!failure->isEmpty());
    }
};

QTEST_GUILESS_MAIN(EventLogTest)
#include "event_log_test.moc"
