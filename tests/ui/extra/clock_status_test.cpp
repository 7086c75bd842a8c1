#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QtTest>
#include <memory>

#include "core/settings.h"
#include "fakes.h"
#include "link/send_cycle.h"
#include "platform/memory_settings_store.h"
#include "sender_rig.h"
#include "ui/extra/frmClockStatus.h"

namespace {

// 09:26:53 UTC on 15 March 2024, as the fake clock gives it.
constexpr int64_t kPacketMs = 1710494813000;

// A sender on fakes reporting to a status model, with groups A {1, 2} and C {5}.
struct Rig : SenderRig {
    Rig() {
        SetGroup(0, {1, 2});
        SetGroup(2, {5});
        for (int16_t g = 0; g < kGroupCount; ++g) {
            tables.Groups[g].DisplayText = g == 0 ? "LOBBY" : "HALL 2";
            tables.Groups[g].Duration = 5400;
            tables.SendGroups[g] = tables.Groups[g];
        }
        sender->SetStatus(&status);
        sender->SetUp("COM3", boxes);
    }

    std::unique_ptr<frmClockStatus> Open() {
        auto window = std::make_unique<frmClockStatus>(status, settings, nullptr, [this] { return nowMs; });
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) qWarning("clock status window not exposed");
        return window;
    }

    ClockStatus status;
    MemorySettingsStore settings;
    int64_t nowMs = kPacketMs + 2500;
};

QTableWidget* Table(QWidget& window) {
    return window.findChild<QTableWidget*>(QStringLiteral("ClockTable"));
}

// The table's rows as "clock|group|age|...": what the operator reads.
QStringList Rows(QWidget& window, std::initializer_list<int> columns) {
    QTableWidget* table = Table(window);
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (const int column : columns) cells << table->item(row, column)->text();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

QString Cell(QWidget& window, int clock, int column) {
    QTableWidget* table = Table(window);
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, frmClockStatus::kClock)->text() == QString::number(clock)) {
            return table->item(row, column)->text();
        }
    }
    return QStringLiteral("(no row)");
}

using C = frmClockStatus;

}  // namespace

class ClockStatusWindowTest : public QObject {
    Q_OBJECT

private slots:
    void ShowsEachClockOfTheCycleWithItsLastPacket();
    void MarksAFailedWriteAndClearsTheMarkAfterRecovery();
    void RefreshesAtMostTwiceASecondAndNeverWhileHidden();
    void SortsByAnyColumnFromHeaderOrKeyboard();
    void RoundProgressAndEvents();
    void PlaceAndSizeRemembered();
    void StoredPlaceOffEveryScreenIsNotUsed();
    void ReadableByScreenReaders();
};

void ClockStatusWindowTest::ShowsEachClockOfTheCycleWithItsLastPacket() {
    Rig rig;
    auto window = rig.Open();
    QCOMPARE(Rows(*window, {C::kClock, C::kGroup, C::kAge, C::kWrite}),
             (QStringList{"1|A|not set yet|", "2|A|not set yet|", "5|C|not set yet|"}));

    rig.sender->Tick();
    rig.sender->Tick();
    rig.clocks.utc.Second = 54;
    rig.sender->Tick();
    window->Refresh();
    QCOMPARE(Rows(*window,
                  {C::kClock, C::kGroup, C::kAge, C::kSent, C::kCommand, C::kText, C::kDuration, C::kWrite}),
             (QStringList{
                 "1|A|2.5 s|2024-03-15 09:26:53.000|0|\"       LOBBY        \"|01:30:00|OK",
                 "2|A|2.5 s|2024-03-15 09:26:53.000|0|\"       LOBBY        \"|01:30:00|OK",
                 "5|C|1.5 s|2024-03-15 09:26:54.000|0|\"       HALL 2       \"|01:30:00|OK",
             }));
    QCOMPARE(Cell(*window, 5, C::kZone), QStringLiteral("(16) CLOCK OFF"));
    QCOMPARE(Cell(*window, 5, C::kDaylight), QStringLiteral("(0) none"));
}

void ClockStatusWindowTest::MarksAFailedWriteAndClearsTheMarkAfterRecovery() {
    Rig rig;
    auto window = rig.Open();
    auto* linkState = window->findChild<QLabel*>(QStringLiteral("LinkState"));
    // Ticks as the sender's timer gives them, one every 333 ms.
    const auto tick = [&rig] {
        QTest::qWait(kTickMs);
        rig.sender->Tick();
    };
    QTest::qWait(C::kRefreshMs);
    rig.sender->Tick();  // clock 1, drawn at once
    QCOMPARE(Cell(*window, 1, C::kWrite), QStringLiteral("OK"));

    rig.serial.failWrite = "Input/output error";
    tick();  // clock 2 fails: too soon after the last refresh to be drawn
    tick();  // clock 5: drawn with this tick at the latest
    QCOMPARE(Cell(*window, 2, C::kWrite), QStringLiteral("FAILED: Input/output error"));
    QCOMPARE(Cell(*window, 5, C::kWrite), QStringLiteral("FAILED: Input/output error"));
    QCOMPARE(Cell(*window, 1, C::kWrite), QStringLiteral("OK"));
    QVERIFY(linkState->text().contains(QLatin1String("FAILING")));

    rig.serial.failWrite.reset();
    tick();  // clock 1
    tick();  // clock 2 gets through
    tick();
    QCOMPARE(Cell(*window, 2, C::kWrite), QStringLiteral("OK"));
    QCOMPARE(linkState->text(), QStringLiteral("Writes to the link succeed."));
}

void ClockStatusWindowTest::RefreshesAtMostTwiceASecondAndNeverWhileHidden() {
    Rig rig;
    auto window = rig.Open();
    QTest::qWait(C::kRefreshMs + 50);
    const int shown = window->RefreshCount();

    // The first change is drawn at once; the others of the interval wait.
    for (int i = 0; i < 20; ++i) rig.sender->Tick();
    QCOMPARE(window->RefreshCount(), shown + 1);
    // No tick follows them: the timer draws them after the interval and one tick.
    QTest::qWait(C::kRefreshMs + kTickMs + 100);
    QCOMPARE(window->RefreshCount(), shown + 2);
    QTest::qWait(C::kRefreshMs + kTickMs + 100);
    QCOMPARE(window->RefreshCount(), shown + 2);  // nothing changed: nothing drawn

    window->hide();
    const int hidden = window->RefreshCount();
    for (int i = 0; i < 20; ++i) rig.sender->Tick();
    QTest::qWait(C::kRefreshMs + kTickMs + 100);
    QCOMPARE(window->RefreshCount(), hidden);

    // Shown again: up to date at once.
    rig.serial.failWrite = "gone";
    rig.sender->Tick();
    QCOMPARE(window->RefreshCount(), hidden);
    window->show();
    QCOMPARE(window->RefreshCount(), hidden + 1);
    QVERIFY(Cell(*window, 1, C::kWrite).startsWith(QLatin1String("FAILED")) ||
            Cell(*window, 2, C::kWrite).startsWith(QLatin1String("FAILED")) ||
            Cell(*window, 5, C::kWrite).startsWith(QLatin1String("FAILED")));
}

void ClockStatusWindowTest::SortsByAnyColumnFromHeaderOrKeyboard() {
    Rig rig;
    rig.tables.SendGroups[3].Clocks[0] = -1;  // never reached: the sender's copy has no FirstClock for it
    rig.status.CountCycle(rig.tables.SendGroups);
    rig.sender->Tick();  // 1
    rig.nowMs += 1000;
    rig.sender->Tick();  // 2
    auto window = rig.Open();
    QCOMPARE(Rows(*window, {C::kClock}), (QStringList{"0", "1", "2", "5"}));

    QTableWidget* table = Table(*window);
    table->horizontalHeader()->setSortIndicator(C::kAge, Qt::AscendingOrder);
    // Clocks not set yet go after every clock that was.
    QCOMPARE(Rows(*window, {C::kClock, C::kAge}),
             (QStringList{"1|3.5 s", "2|3.5 s", "0|not set yet", "5|not set yet"}));
    auto* sortColumn = window->findChild<QComboBox*>(QStringLiteral("SortColumn"));
    QCOMPARE(sortColumn->currentText(), QStringLiteral("Age"));

    // From the keyboard: the Sort by box.
    sortColumn->setFocus();
    QTest::keyClick(sortColumn, Qt::Key_Up);  // Write
    QTest::keyClick(sortColumn, Qt::Key_Up);  // Group
    QCOMPARE(sortColumn->currentText(), QStringLiteral("Group"));
    QCOMPARE(Rows(*window, {C::kClock, C::kGroup}), (QStringList{"1|A", "2|A", "5|C", "0|D"}));

    // A refresh keeps the order.
    rig.sender->Tick();
    window->Refresh();
    QCOMPARE(Rows(*window, {C::kClock}), (QStringList{"1", "2", "5", "0"}));
}

void ClockStatusWindowTest::RoundProgressAndEvents() {
    Rig rig;
    auto window = rig.Open();
    auto* progress = window->findChild<QLabel*>(QStringLiteral("RoundProgress"));
    QCOMPARE(progress->text(),
             QStringLiteral(
                 "Round 1: 0 of 3 clocks set. A full round takes 1.0 s (3 × 333 ms). No full round yet."));
    rig.sender->Tick();
    rig.serial.failWrite = "gone";
    rig.sender->Tick();
    rig.serial.failWrite.reset();
    rig.sender->Tick();
    rig.sender->Tick();
    window->Refresh();
    QCOMPARE(progress->text(),
             QStringLiteral("Round 2: 1 of 3 clocks set. A full round takes 1.0 s (3 × 333 ms). "
                            "Last full round ended 2024-03-15 09:26:53.000 UTC, 2.5 s ago."));

    auto* events = window->findChild<QListWidget*>(QStringLiteral("EventList"));
    QStringList lines;
    for (int i = 0; i < events->count(); ++i) lines << events->item(i)->text();
    QCOMPARE(lines, (QStringList{
                        "2024-03-15 09:26:53.000 UTC  Serial link COM3 open at 9600,N,8,1",
                        "2024-03-15 09:26:53.000 UTC  Write to clock 2 failed: gone",
                        "2024-03-15 09:26:53.000 UTC  Writes succeed again from clock 5, after 1 failed",
                    }));

    // Only the newest ones are kept.
    for (int i = 0; i < 150; ++i) {
        rig.serial.failWrite = "gone";
        rig.sender->Tick();
        rig.serial.failWrite.reset();
        rig.sender->Tick();
    }
    window->Refresh();
    QCOMPARE(events->count(), static_cast<int>(kLinkEventCapacity));
    QVERIFY(events->item(events->count() - 1)->text().endsWith(QLatin1String("after 1 failed")));
}

void ClockStatusWindowTest::PlaceAndSizeRemembered() {
    Rig rig;
    {
        auto window = rig.Open();
        QVERIFY(!rig.settings.Has(keys::kClockStatusPlace));
        window->setGeometry(120, 90, 700, 400);
        window->close();
    }
    QCOMPARE(rig.settings.values[keys::kClockStatusPlace], std::string("1800,1350,10500,6000"));

    auto again = rig.Open();
    QCOMPARE(again->geometry(), QRect(120, 90, 700, 400));
    const size_t writes = rig.settings.writes.size();
    again->close();
    QCOMPARE(rig.settings.writes.size(), writes);  // unchanged: not written again
}

void ClockStatusWindowTest::StoredPlaceOffEveryScreenIsNotUsed() {
    Rig rig;
    rig.settings.values[keys::kClockStatusPlace] = "-900000,-900000,10500,6000";
    auto window = rig.Open();
    QVERIFY(window->geometry().left() > -1000);
    QCOMPARE(window->size(), QSize(700, 400));

    rig.settings.values[keys::kClockStatusPlace] = "nonsense";
    auto other = rig.Open();
    QVERIFY(other->width() > 700);  // the design size
}

void ClockStatusWindowTest::ReadableByScreenReaders() {
    Rig rig;
    auto window = rig.Open();
    QCOMPARE(window->windowTitle(), QStringLiteral("Clock Status"));
    QTableWidget* table = Table(*window);
    QCOMPARE(table->accessibleName(), QStringLiteral("Clocks in the cycle"));
    QStringList headers;
    for (int column = 0; column < table->columnCount(); ++column)
        headers << table->horizontalHeaderItem(column)->text();
    QCOMPARE(headers, (QStringList{"Clock", "Group", "Write", "Age", "Sent (UTC)", "Command", "Text",
                                   "Duration", "Zone", "Daylight Savings"}));
    for (const char* name : {"EventList", "SortColumn", "RoundProgress", "LinkState"}) {
        auto* widget = window->findChild<QWidget*>(QString::fromLatin1(name));
        QVERIFY2(widget && !widget->accessibleName().isEmpty(), name);
    }
    // Every list has a label that leads the keyboard to it.
    QList<QWidget*> buddies;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (label->buddy()) buddies << label->buddy();
    }
    QVERIFY(buddies.contains(table));
    QVERIFY(buddies.contains(window->findChild<QWidget*>(QStringLiteral("EventList"))));
    QVERIFY(buddies.contains(window->findChild<QWidget*>(QStringLiteral("SortColumn"))));
}

QTEST_MAIN(ClockStatusWindowTest)
#include "clock_status_test.moc"
