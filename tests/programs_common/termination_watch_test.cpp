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

QTEST_GUILESS_MAIN(TerminationTest)
#include "termination_watch_test.moc"
