// The termination watch: a request to end the process reaches the action on
// the program's own thread, once per request, while a watch lives.
#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include "programs_common/termination.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#endif

namespace {

// What a user or the system does to end the program: Ctrl-C at its console
// on Windows, SIGTERM elsewhere.
void AskToEnd() {
#ifdef Q_OS_WIN
    // Only this process is attached to its console, so only it hears the Ctrl-C.
    QVERIFY(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
#else
    QCOMPARE(::raise(SIGTERM), 0);
#endif
}

}  // namespace

class TerminationTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void requestRunsTheActionOnTheProgramsThread();
    void aLaterWatchTakesOver();
#ifndef Q_OS_WIN
    void eachSignalReachesItsAction_data();
    void eachSignalReachesItsAction();
#endif
};

void TerminationTest::initTestCase() {
#ifdef Q_OS_WIN
    // A console of this process's own.
    FreeConsole();
    QVERIFY(AllocConsole());
#endif
}

void TerminationTest::requestRunsTheActionOnTheProgramsThread() {
    int runs = 0;
    QThread* thread = nullptr;
    const TerminationWatch watch([&] {
        ++runs;
        thread = QThread::currentThread();
    });
    AskToEnd();
    QTRY_COMPARE(runs, 1);
    QCOMPARE(thread, QCoreApplication::instance()->thread());
    AskToEnd();
    AskToEnd();
    QTRY_COMPARE(runs, 3);
    QTest::qWait(200);
    QCOMPARE(runs, 3);
}

void TerminationTest::aLaterWatchTakesOver() {
    int first = 0;
    int second = 0;
    {
        const TerminationWatch watch([&] { ++first; });
    }
    const TerminationWatch watch([&] { ++second; });
    AskToEnd();
    QTRY_COMPARE(second, 1);
    QCOMPARE(first, 0);
}

#ifndef Q_OS_WIN
// SIGHUP (the terminal closed) ends a program as SIGTERM does, unless the
// program takes it as a hang-up (a service opens its log file again).
void TerminationTest::eachSignalReachesItsAction_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("withHangUp");
    QTest::addColumn<int>("ends");
    QTest::addColumn<int>("hangUps");
    QTest::newRow("SIGTERM") << SIGTERM << true << 1 << 0;
    QTest::newRow("SIGINT") << SIGINT << true << 1 << 0;
    QTest::newRow("SIGHUP to a window program") << SIGHUP << false << 1 << 0;
    QTest::newRow("SIGHUP to a service") << SIGHUP << true << 0 << 1;
}

void TerminationTest::eachSignalReachesItsAction() {
    QFETCH(int, signal);
    QFETCH(bool, withHangUp);
    QFETCH(int, ends);
    QFETCH(int, hangUps);
    int ended = 0;
    int hungUp = 0;
    const TerminationWatch watch(
        [&] { ++ended; }, withHangUp ? std::function<void()>([&] { ++hungUp; }) : std::function<void()>());
    QCOMPARE(::raise(signal), 0);
    QTRY_COMPARE(ended + hungUp, 1);
    QTest::qWait(100);
    QCOMPARE(ended, ends);
    QCOMPARE(hungUp, hangUps);
}
#endif

QTEST_GUILESS_MAIN(TerminationTest)
#include "termination_watch_test.moc"
