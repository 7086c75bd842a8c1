/*
 * Exercises the clock status window against a sender running on a fake serial port and clock,
 * reporting into a ClockStatus model. Each Tick sends one clock's packet and records it; Refresh,
 * or the window's own timer while shown, redraws from the model. Packets carry the fake clock's
 * time, which a test may set by hand, while nowMs is the window's now and is moved forward to age
 * them. Helpers read the table back as text, by row in the order shown or by clock number, so each
 * check compares what an operator reads.
 */
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTableView>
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
    // Only groups A and C have clocks. Every group gets a text and 5400 s, shown as 01:30:00, and
    // SendGroups is a copy so the sender sends the same.
    Rig() {
        SetGroup(0, {1, 2});
        SetGroup(2, {5});
        for (int16_t g = 0; g < kGroupCount; ++g) {
            tables.Groups[g].DisplayText = g == 0 ? "LOBBY" : "HALL 2";
            tables.Groups[g].Duration = 5400;
            tables.SendGroups[g] = tables.Groups[g];
        }
        // The status is attached before SetUp, so the link's opening is the first event the window
        // lists.
        sender->SetStatus(&status);
        sender->SetUp("COM3", boxes);
    }

    // The window asks the lambda for now, so moving nowMs moves its time without any timer. A
    // window not exposed only warns; the test goes on.
    std::unique_ptr<frmClockStatus> Open() {
        auto window = std::make_unique<frmClockStatus>(status, settings, nullptr, [this] { return nowMs; });
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) qWarning("clock status window not exposed");
        return window;
    }

    ClockStatus status;
    MemorySettingsStore settings;
    // 2.5 s after the packets' time, so the ages read 2.5 s.
    int64_t nowMs = kPacketMs + 2500;
};

// ClockTable by default; GroupTimes for the per-group table.
QTableView* Table(QWidget& window, const char* name = "ClockTable") {
    return window.findChild<QTableView*>(QString::fromLatin1(name));
}

QString Text(const QTableView* table, int row, int column) {
    return table->model()->index(row, column).data().toString();
}

// The table's rows as "clock|group|age|...", in the order shown: what the operator reads.
QStringList Rows(QWidget& window, std::initializer_list<int> columns, const char* name = "ClockTable") {
    // Rows are read from the view's model, so their order is the sorted order shown.
    QTableView* table = Table(window, name);
    QStringList rows;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        QStringList cells;
        for (const int column : columns) cells << Text(table, row, column);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Finds the row by its Clock column; "(no row)" makes a missing clock fail the comparison
// readably.
QString Cell(QWidget& window, int clock, int column) {
    QTableView* table = Table(window);
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        if (Text(table, row, frmClockStatus::kClock) == QString::number(clock))
            return Text(table, row, column);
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
    void TimeEachGroupsClocksShouldShowNow();
    void ThisComputersClockAsTheSystemReportsIt();
    void TabLeavesATableInOnePressAndEscCloses();
    void ARefreshRedrawsOnlyWhatChangedAndShows();
    void AgesMoveOnWithoutTicks();
};

void ClockStatusWindowTest::ShowsEachClockOfTheCycleWithItsLastPacket() {
    Rig rig;
    auto window = rig.Open();
    QCOMPARE(Rows(*window, {C::kClock, C::kGroup, C::kAge, C::kWrite}),
             (QStringList{"1|A|not set yet|", "2|A|not set yet|", "5|C|not set yet|"}));

    // Three ticks send clocks 1, 2 and 5; the fake time moves to :54 before the third, so clock 5
    // reads 2.5 − 1 = 1.5 s.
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
    // A full interval since the last redraw lets the next change be drawn at once.
    QTest::qWait(C::kRefreshMs);
    rig.sender->Tick();  // clock 1, drawn at once
    QCOMPARE(Cell(*window, 1, C::kWrite), QStringLiteral("OK"));

    // Every write fails with this error until it is reset.
    rig.serial.failWrite = "Input/output error";
    tick();  // clock 2 fails: too soon after the last refresh to be drawn
    tick();  // clock 5: drawn with this tick at the latest
    QCOMPARE(Cell(*window, 2, C::kWrite), QStringLiteral("FAILED: Input/output error"));
    QCOMPARE(Cell(*window, 5, C::kWrite), QStringLiteral("FAILED: Input/output error"));
    QCOMPARE(Cell(*window, 1, C::kWrite), QStringLiteral("OK"));
    QVERIFY(linkState->text().contains(QLatin1String("FAILING")));

    rig.serial.failWrite.reset();
    // After the reset, ticks reach clocks 1, 2 and 5; the third tick makes sure clock 2's recovery
    // has been drawn.
    tick();  // clock 1
    tick();  // clock 2 gets through
    tick();
    QCOMPARE(Cell(*window, 2, C::kWrite), QStringLiteral("OK"));
    QCOMPARE(linkState->text(), QStringLiteral("Writes to the link succeed."));
}

void ClockStatusWindowTest::RefreshesAtMostTwiceASecondAndNeverWhileHidden() {
    Rig rig;
    auto window = rig.Open();
    // Waits out the interval that began when the window opened.
    QTest::qWait(C::kRefreshMs + 50);
    const int shown = window->RefreshCount();

    // The first change is drawn at once; the others of the interval wait.
    for (int i = 0; i < 20; ++i) rig.sender->Tick();
    // Twenty changes within one interval give one redraw.
    QCOMPARE(window->RefreshCount(), shown + 1);
    // No tick follows them: the timer draws them after the interval and one tick.
    QTest::qWait(C::kRefreshMs + kTickMs + 100);
    QCOMPARE(window->RefreshCount(), shown + 2);
    QTest::qWait(C::kRefreshMs + kTickMs + 100);
    QCOMPARE(window->RefreshCount(), shown + 2);  // nothing changed: nothing drawn

    // Hidden, twenty ticks and a full interval draw nothing.
    window->hide();
    const int hidden = window->RefreshCount();
    for (int i = 0; i < 20; ++i) rig.sender->Tick();
    QTest::qWait(C::kRefreshMs + kTickMs + 100);
    QCOMPARE(window->RefreshCount(), hidden);

    // Shown again: up to date at once.
    rig.serial.failWrite = "gone";
    // A failure while hidden is not drawn until show, which redraws at once.
    rig.sender->Tick();
    QCOMPARE(window->RefreshCount(), hidden);
    window->show();
    QCOMPARE(window->RefreshCount(), hidden + 1);
    // Which clock the failed tick reached depends on where the earlier ticks left the cycle, so
    // any of the three may show it.
    QVERIFY(Cell(*window, 1, C::kWrite).startsWith(QLatin1String("FAILED")) ||
            Cell(*window, 2, C::kWrite).startsWith(QLatin1String("FAILED")) ||
            Cell(*window, 5, C::kWrite).startsWith(QLatin1String("FAILED")));
}

void ClockStatusWindowTest::SortsByAnyColumnFromHeaderOrKeyboard() {
    Rig rig;
    rig.tables.SendGroups[3].Clocks[0] = -1;  // never reached: the sender's copy has no FirstClock for it
    // Recounting the cycle brings group D, with clock 0, into it: four rows.
    rig.status.CountCycle(rig.tables.SendGroups);
    rig.sender->Tick();  // 1
    // Both packets carry the fake time kPacketMs; nowMs is then 3.5 s past it, so both read 3.5 s.
    rig.nowMs += 1000;
    rig.sender->Tick();  // 2
    auto window = rig.Open();
    QCOMPARE(Rows(*window, {C::kClock}), (QStringList{"0", "1", "2", "5"}));

    QTableView* table = Table(*window);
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
    // By group: A, A, C, then D.
    QCOMPARE(Rows(*window, {C::kClock, C::kGroup}), (QStringList{"1|A", "2|A", "5|C", "0|D"}));

    // A refresh keeps the order.
    rig.sender->Tick();
    window->Refresh();
    QCOMPARE(Rows(*window, {C::kClock}), (QStringList{"1", "2", "5", "0"}));
}

// Three clocks at 333 ms make 999 ms, shown as 1.0 s.
void ClockStatusWindowTest::RoundProgressAndEvents() {
    Rig rig;
    auto window = rig.Open();
    auto* progress = window->findChild<QLabel*>(QStringLiteral("RoundProgress"));
    QCOMPARE(progress->text(),
             QStringLiteral(
                 "Round 1: 0 of 3 clocks set. A full round takes 1.0 s (3 × 333 ms). No full round yet."));
    // Clock 1 succeeds, 2 fails, 5 succeeds and ends round 1; the fourth tick starts round 2 with
    // one of three set.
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
        // Each pass adds a failure and a recovery, 300 events in all; the list keeps
        // kLinkEventCapacity of them, newest last.
        rig.serial.failWrite = "gone";
        rig.sender->Tick();
        rig.serial.failWrite.reset();
        rig.sender->Tick();
    }
    window->Refresh();
    QCOMPARE(events->count(), static_cast<int>(kLinkEventCapacity));
    QVERIFY(events->item(events->count() - 1)->text().endsWith(QLatin1String("after 1 failed")));
}

// The place is stored on close, each number 15 times the pixel value: 120→1800, 90→1350,
// 700→10500, 400→6000.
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
    // Closed at the same place, nothing is written again.
    QCOMPARE(rig.settings.writes.size(), writes);  // unchanged: not written again
}

void ClockStatusWindowTest::StoredPlaceOffEveryScreenIsNotUsed() {
    Rig rig;
    // A place off every screen is dropped, but its size is kept: 10500/15 by 6000/15 is 700 by
    // 400.
    rig.settings.values[keys::kClockStatusPlace] = "-900000,-900000,10500,6000";
    auto window = rig.Open();
    QVERIFY(window->geometry().left() > -1000);
    QCOMPARE(window->size(), QSize(700, 400));

    // A value that does not parse leaves the window at its design size, wider than 700.
    rig.settings.values[keys::kClockStatusPlace] = "nonsense";
    auto other = rig.Open();
    QVERIFY(other->width() > 700);  // the design size
}

void ClockStatusWindowTest::ReadableByScreenReaders() {
    Rig rig;
    auto window = rig.Open();
    QCOMPARE(window->windowTitle(), QStringLiteral("Clock Status"));
    QTableView* table = Table(*window);
    QCOMPARE(table->accessibleName(), QStringLiteral("Clocks in the cycle"));
    QStringList headers;
    for (int column = 0; column < table->model()->columnCount(); ++column)
        headers << table->model()->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"Clock", "Group", "Write", "Age", "Sent (UTC)", "Command", "Text",
                                   "Duration", "Zone", "Daylight Savings"}));
    // Each of these needs an accessible name for a screen reader.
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

void ClockStatusWindowTest::TimeEachGroupsClocksShouldShowNow() {
    Rig rig;
    rig.tables.SendGroups[0].ZoneIndex = 8;       // UTC-5
    rig.tables.SendGroups[0].DaylightIndex = 30;  // the US rule since 2007
    rig.status.CountCycle(rig.tables.SendGroups);
    auto window = rig.Open();
    // The checks below address columns 0 to 5 by number; the assertion stops the build if the
    // model's column count changes.
    constexpr int G = GroupTimesModel::kColumns;
    static_assert(G == 6);
    // 09:26:55.5 UTC on 15 March 2024: New York has been on daylight saving since 10 March.
    QCOMPARE(Rows(*window, {0, 1, 2, 3}, "GroupTimes"),
             (QStringList{"A|05:26:55  Fri 15 Mar 2024|UTC-4, daylight saving|2",
                          "C|nothing: the clocks are switched off||1"}));
    QCOMPARE(
        Rows(*window, {4, 5}, "GroupTimes"),
        (QStringList{"(27) UTC-5 (Romeo) EST Eastern Standard Time|(30) 2nd Sunday in Mar. 0159-0300 to 1st "
                     "Sunday in Nov. 0159-0100",
                     "(16) CLOCK OFF|(0) none"}));
    // One second on reads 05:26:56.
    rig.nowMs += 1000;
    window->Refresh();
    QCOMPARE(Rows(*window, {1}, "GroupTimes").front(), QStringLiteral("05:26:56  Fri 15 Mar 2024"));

    // A group handed over with other codes: its row follows.
    rig.tables.SendGroups[0].ZoneIndex = 13;  // UTC+0
    rig.tables.SendGroups[0].DaylightIndex = 20;
    // The hand-off tells the model that group A's codes changed; at UTC+0 on standard time the row
    // reads 09:26:56.
    rig.status.RecordHandOff(rig.tables.SendGroups, 0, kPacketMs);
    window->Refresh();
    QCOMPARE(Rows(*window, {0, 1, 2}, "GroupTimes").front(),
             QStringLiteral("A|09:26:56  Fri 15 Mar 2024|UTC+0, standard time"));
}

void ClockStatusWindowTest::ThisComputersClockAsTheSystemReportsIt() {
    Rig rig;
    auto window = rig.Open();
    auto* sync = window->findChild<QLabel*>(QStringLiteral("ClockSync"));
    QCOMPARE(sync->text(), QStringLiteral("System time: whether it is synchronised is not known"));
    // The bound of 12000 is shown as "12 ms".
    rig.status.RecordClockHealth({ClockSync::Synchronised, 500, 12000});
    window->Refresh();
    QCOMPARE(sync->text(),
             QStringLiteral("System time: synchronised (error about 500 \u00b5s, at most 12 ms)"));
    rig.status.RecordClockHealth({ClockSync::NotSynchronised, std::nullopt, std::nullopt});
    window->Refresh();
    QCOMPARE(sync->text(), QStringLiteral("System time: NOT synchronised to a time source"));
}

void ClockStatusWindowTest::TabLeavesATableInOnePressAndEscCloses() {
    Rig rig;
    for (int tick = 0; tick < 3; ++tick) rig.sender->Tick();
    auto window = rig.Open();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTableView* table = Table(*window);
    table->setFocus();
    // A current index is needed for Down to move to row 1.
    table->setCurrentIndex(table->model()->index(0, 0));
    // The arrows move inside the table.
    QTest::keyClick(table, Qt::Key_Down);
    QCOMPARE(table->currentIndex().row(), 1);
    QCOMPARE(QApplication::focusWidget(), table);
    QTest::keyClick(table, Qt::Key_Tab);
    // One Tab leaves the table instead of moving across its cells.
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("EventList"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), table);
    QTest::keyClick(table, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("SortColumn"));

    // Escape closes the window, leaving it hidden.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!window->isVisible());
}

// The rows of the table the proxy said changed, as clock numbers; ages apart.
struct Changes {
    QStringList rows;
    QStringList ages;
};

// Each dataChanged signal covers a range of cells. Ranges limited to the Age column count as ages
// and all others as rows, each listed by the clock number the table shows now.
Changes Spied(const QSignalSpy& spy, const QTableView* table) {
    Changes changes;
    for (const QList<QVariant>& signal : spy) {
        const auto from = signal[0].value<QModelIndex>();
        const auto to = signal[1].value<QModelIndex>();
        for (int row = from.row(); row <= to.row(); ++row) {
            const QString clock = Text(table, row, frmClockStatus::kClock);
            if (from.column() == frmClockStatus::kAge && to.column() == frmClockStatus::kAge) {
                changes.ages << clock;
            } else {
                changes.rows << clock;
            }
        }
    }
    return changes;
}

void ClockStatusWindowTest::ARefreshRedrawsOnlyWhatChangedAndShows() {
    Rig rig;
    // Group B alone, with every clock.
    for (int16_t g = 0; g < kGroupCount; ++g) {
        // Group index 1 gets -1 in every clock entry and every other group 0; FindFirstClock then
        // recomputes each group's first clock before the cycle is counted.
        rig.tables.SendGroups[g].Clocks.fill(static_cast<int16_t>(g == 1 ? -1 : 0));
        FindFirstClock(rig.tables.SendGroups, g);
    }
    rig.status.CountCycle(rig.tables.SendGroups);
    auto window = rig.Open();
    // 500 pixels tall, so some rows lie below the viewport; lastShown under 40 proves it.
    window->resize(window->width(), 500);
    QTableView* table = Table(*window);
    QTRY_VERIFY(table->rowAt(table->viewport()->height() - 1) > 0);
    const int lastShown = table->rowAt(table->viewport()->height() - 1);
    QVERIFY(lastShown < 40);
    QSignalSpy spy(table->model(), &QAbstractItemModel::dataChanged);
    const auto refresh = [&] {
        spy.clear();
        window->Refresh();
        QTest::qWait(10);  // painted: each age drawn as it now reads
        return Spied(spy, table);
    };

    // Clock 0 of A gets a packet: its row alone.
    rig.sender->Tick();
    Changes changes = refresh();
    QCOMPARE(changes.rows, QStringList{"0"});
    // The new packet may also signal that row's age cell.
    QVERIFY(changes.ages.isEmpty() || changes.ages == QStringList{"0"});

    // Time passes: the age of the one clock set, where it shows.
    rig.nowMs += 5000;
    // Only the clock with a packet has an age that changes; the others still read "not set yet".
    changes = refresh();
    QCOMPARE(changes.rows, QStringList());
    QCOMPARE(changes.ages, QStringList{"0"});
    changes = refresh();  // nothing reads differently
    QCOMPARE(changes.ages, QStringList());

    // Every clock set; time passes: the ages of the rows on screen only.
    for (int tick = 0; tick < 105; ++tick) rig.sender->Tick();
    refresh();
    rig.nowMs += 60000;
    changes = refresh();
    QCOMPARE(changes.rows, QStringList());
    // One age signal for each row on screen, rows 0 to lastShown.
    QCOMPARE(changes.ages.size(), lastShown + 1);
    QCOMPARE(changes.ages.front(), QStringLiteral("0"));

    // Scrolled to the end: those rows, and they show their ages as they are now.
    table->scrollToBottom();
    // Scrolled to the bottom, the age signals cover the rows now shown, clock 99 among them, and
    // not row 0.
    rig.nowMs += 60000;
    changes = refresh();
    QVERIFY(changes.ages.contains(QStringLiteral("99")));
    QVERIFY(!changes.ages.contains(QStringLiteral("0")));
}

// The link down, no ticks: the ages and the round's "ago" still move on, once a second.
void ClockStatusWindowTest::AgesMoveOnWithoutTicks() {
    Rig rig;
    for (int tick = 0; tick < 3; ++tick) rig.sender->Tick();
    auto window = rig.Open();
    auto* progress = window->findChild<QLabel*>(QStringLiteral("RoundProgress"));
    // Three ticks end round 1; 2.5 s have passed since.
    QVERIFY(progress->text().endsWith(QLatin1String(", 2.5 s ago.")));
    QTest::qWait(200);  // drawn as they read now
    QSignalSpy ages(Table(*window)->model(), &QAbstractItemModel::dataChanged);
    // Now 62.5 s after the round ended, shown as "1 min 02 s".
    rig.nowMs += 60000;
    // Within the second the window ticks on, not at every other one.
    QTRY_VERIFY_WITH_TIMEOUT(progress->text().endsWith(QLatin1String(", 1 min 02 s ago.")),
                             C::kTimesMs * 3 / 2);
    // A timeout of one and a half periods lets the window's own once-a-second timer redraw, while
    // a redraw only every other second would miss it.
    QTRY_COMPARE_WITH_TIMEOUT(Spied(ages, Table(*window)).ages, (QStringList{"1", "2", "5"}),
                              C::kTimesMs * 3 / 2);
}

QTEST_MAIN(ClockStatusWindowTest)
#include "clock_status_test.moc"
