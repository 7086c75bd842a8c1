// The time panel's tool tip and the log follow this computer's clock.
#include <QLabel>
#include <QtTest>

#include "tests/ui/main/main_window_rig.h"
#include "ui/extra/clock_health_watch.h"

namespace {

// Stands in for the system's clock health: each read returns next and counts itself, so a test
// sets what the next Poll sees.
class FakeClockHealth : public ClockHealthService {
public:
    ClockHealth ReadClockHealth() override {
        ++reads;
        return next;
    }
    ClockHealth next;
    int reads = 0;
};

// The tool tip shows 250 as "about 250 µs" and 8'000 as "at most 8.0 ms".
const ClockHealth kSynchronised{ClockSync::Synchronised, 250, 8'000};
const ClockHealth kNotSynchronised{ClockSync::NotSynchronised, {}, {}};

}  // namespace

class ClockHealthWatchTest : public QObject {
    Q_OBJECT
private slots:
    void TimePanelToolTipStatesTheClock();
    void LossOfTheTimeSourceIsLogged();
};

void ClockHealthWatchTest::TimePanelToolTipStatesTheClock() {
    MainWindowRig rig(false);
    rig.Open(false);
    auto* panel = rig.Find<QLabel>("Panel4");
    QVERIFY(panel);
    FakeClockHealth health;
    ClockHealthWatch watch(health, panel);
    // The watch reads once when built; next is still a default ClockHealth, which reads as not
    // known.
    QCOMPARE(health.reads, 1);
    QCOMPARE(panel->toolTip(), QStringLiteral("System time: whether it is synchronised is not known"));
    health.next = kSynchronised;
    watch.Poll();
    QCOMPARE(panel->toolTip(),
             QStringLiteral("System time: synchronised (error about 250 \u00b5s, at most 8.0 ms)"));
    health.next = kNotSynchronised;
    QTest::ignoreMessage(QtWarningMsg,
                         "this computer's clock lost its time source; the clocks are set from it");
    watch.Poll();
    QCOMPARE(panel->toolTip(), QStringLiteral("System time: NOT synchronised to a time source"));
}

void ClockHealthWatchTest::LossOfTheTimeSourceIsLogged() {
    QLabel panel;
    FakeClockHealth health;
    health.next = kNotSynchronised;
    // Any warning not ignored below fails the test, so only the two expected lines may be logged.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    ClockHealthWatch watch(health, &panel);  // not synchronised from the start: nothing to tell
    // Unknown states do not count as a change: not synchronised, unknown, then synchronised logs
    // the info line; synchronised, unknown, then not synchronised logs the warning.
    health.next = {};
    watch.Poll();  // unknown: nothing either
    health.next = kSynchronised;
    QTest::ignoreMessage(QtInfoMsg, "this computer's clock is synchronised to a time source again");
    watch.Poll();
    health.next = {};
    watch.Poll();
    health.next = kNotSynchronised;
    QTest::ignoreMessage(QtWarningMsg,
                         "this computer's clock lost its time source; the clocks are set from it");
    watch.Poll();
    watch.Poll();  // logged once
}

QTEST_MAIN(ClockHealthWatchTest)
#include "clock_health_watch_test.moc"
