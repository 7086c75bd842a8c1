// The main window and the settings store: one flush per operation and one per
// confirmed move, a store that fails is reported, and durations the store
// cannot hold are refused.

#include <QTest>

#include "core/clock_text.h"
#include "main_window_rig.h"

namespace {

const std::string kDurationMessage = "INPUT ERROR IN DURATION\rEnter as HH:MM:SS";
const std::string kStoreFailure =
    "The settings file\r/home/op/.config/VelmKronvex-M.conf\rcould not be written.";

std::string ClocksOf(const GroupRecord& group) {
    return FormatClockList(group.Clocks);
}

}  // namespace

class ApplyStoreTest : public QObject {
    Q_OBJECT

private slots:
    void ApplyFlushesOnceAfterEveryKey();
    void ConfirmedMovesAreStoredBeforeTheNextQuestion();
    void CancelStoresTheMovesConfirmedBefore();
    void FailedStoreDuringMovesIsToldOnce();
    void FailedFlushAfterApplyIsReported();
    void SwitchingGroupsFlushesTheLetter();
    void DurationBeyondTheStoreIsRefusedByApply_data();
    void DurationBeyondTheStoreIsRefusedByApply();
    void DurationBeyondTheStoreIsRefusedOnLeaving_data();
    void DurationBeyondTheStoreIsRefusedOnLeaving();
};

void ApplyStoreTest::ApplyFlushesOnceAfterEveryKey() {
    MainWindowRig rig;
    rig.Open();
    rig.TypeInto(rig.Combo("GroupClockNumbers"), "3-4");
    rig.TypeInto(rig.Combo("TextDisplay"), "HALL");
    rig.Button("ApplyButton")->click();
    QCOMPARE(rig.settings.flushes, 1);
    // The group record and the history were both written, and the flush came after them.
    QCOMPARE(rig.settings.values["Group-A"], std::string("3-4\t0\t0\tHALL\t0"));
    QVERIFY(rig.Wrote("MainLeft"));
    QCOMPARE(rig.settings.flushedWrites, rig.settings.writes.size());
    QVERIFY(rig.boxes.shown.empty());
}

// A move the operator confirmed is stored before the next question: the clocks
// of the group that gave them up were told at once.
void ApplyStoreTest::ConfirmedMovesAreStoredBeforeTheNextQuestion() {
    MainWindowRig rig;
    rig.settings.values["Group"] = "C";
    rig.Store('A', "1\t0\t0\t\t0");
    rig.Store('B', "2\t0\t0\t\t0");
    rig.Open();
    std::vector<bool> allFlushedWhenAsked;
    rig.boxes.onShow = [&](const MessageRequest&) {
        allFlushedWhenAsked.push_back(rig.settings.flushedWrites == rig.settings.writes.size());
    };
    rig.boxes.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
    rig.TypeInto(rig.Combo("GroupClockNumbers"), "1-2");
    rig.Button("ApplyButton")->click();
    QCOMPARE(rig.boxes.shown.size(), size_t(2));
    QCOMPARE(allFlushedWhenAsked, (std::vector<bool>{true, true}));
    QCOMPARE(rig.settings.values["Group-A"], std::string("\t0\t0\t\t0"));
    QCOMPARE(rig.settings.values["Group-B"], std::string("\t0\t0\t\t0"));
    QCOMPARE(rig.settings.values["Group-C"], std::string("1-2\t0\t0\t\t0"));
    // One flush for each confirmed move, one for the rest of Apply.
    QCOMPARE(rig.settings.flushes, 3);
    QCOMPARE(rig.settings.flushedWrites, rig.settings.writes.size());
}

struct CancelCase {
    const char* name;
    std::deque<MessageAnswer> answers;
    std::string groupA;  // as stored afterwards
    int flushes;
};

// Cancel ends Apply; a move confirmed before it stays, and is stored.
void ApplyStoreTest::CancelStoresTheMovesConfirmedBefore() {
    const CancelCase kCases[] = {
        {"cancel at once", {MessageAnswer::Cancel}, "1\t0\t0\t\t0", 0},
        {"yes, then cancel", {MessageAnswer::Yes, MessageAnswer::Cancel}, "\t0\t0\t\t0", 2},
    };
    for (const CancelCase& c : kCases) {
        MainWindowRig rig;
        rig.settings.values["Group"] = "C";
        rig.Store('A', "1\t0\t0\t\t0");
        rig.Store('B', "2\t0\t0\t\t0");
        rig.Store('C', "3\t0\t0\t\t0");
        rig.Open();
        rig.boxes.answers = c.answers;
        rig.TypeInto(rig.Combo("GroupClockNumbers"), "1-3");
        rig.Button("ApplyButton")->click();
        QVERIFY2(rig.boxes.shown.size() == c.answers.size(), c.name);
        QVERIFY2(rig.settings.values["Group-A"] == c.groupA, c.name);
        QVERIFY2(rig.settings.values["Group-C"] == "3\t0\t0\t\t0", c.name);
        QVERIFY2(rig.settings.flushes == c.flushes, c.name);
        QVERIFY2(rig.settings.flushedWrites == rig.settings.writes.size(), c.name);
    }
}

// A store that fails while moves are confirmed is told once, when Apply ends.
void ApplyStoreTest::FailedStoreDuringMovesIsToldOnce() {
    const std::deque<MessageAnswer> kAnswers[] = {{MessageAnswer::Yes, MessageAnswer::Yes},
                                                  {MessageAnswer::Yes, MessageAnswer::Cancel}};
    for (const std::deque<MessageAnswer>& answers : kAnswers) {
        MainWindowRig rig;
        rig.settings.values["Group"] = "C";
        rig.Store('A', "1\t0\t0\t\t0");
        rig.Store('B', "2\t0\t0\t\t0");
        rig.Open();
        rig.settings.failFlush = kStoreFailure;
        rig.boxes.answers = answers;
        rig.TypeInto(rig.Combo("GroupClockNumbers"), "1-2");
        rig.Button("ApplyButton")->click();
        QCOMPARE(rig.boxes.shown.size(), size_t(3));
        QCOMPARE(rig.boxes.shown[2].text, "The change was not stored in the settings.\r" + kStoreFailure);
    }
}

void ApplyStoreTest::FailedFlushAfterApplyIsReported() {
    MainWindowRig rig;
    rig.settings.failFlush = kStoreFailure;
    rig.Open();
    rig.TypeInto(rig.Combo("GroupClockNumbers"), "7");
    rig.Button("ApplyButton")->click();
    // The group is applied and handed over all the same; the operator is told it was not stored.
    QCOMPARE(ClocksOf(rig.tables.Groups[0]), std::string("7"));
    QCOMPARE(ClocksOf(rig.tables.SendGroups[0]), std::string("7"));
    QCOMPARE(rig.SentClocks(), std::vector<int>({7}));
    QCOMPARE(rig.boxes.shown.size(), size_t(1));
    const MessageRequest expected{"The change was not stored in the settings.\r" + kStoreFailure,
                                  MessageButtons::Ok, MessageIcon::Exclamation, MessageAnswer::Ok, ""};
    QVERIFY(rig.boxes.shown[0] == expected);
    QVERIFY(!rig.Button("ApplyButton")->isEnabled());
}

void ApplyStoreTest::SwitchingGroupsFlushesTheLetter() {
    MainWindowRig rig;
    rig.Open();
    QComboBox* letter = rig.Combo("GroupLetter");
    letter->setFocus();
    QTest::keyClick(letter, Qt::Key_Down);
    QCOMPARE(rig.settings.values["Group"], std::string("B"));
    QCOMPARE(rig.settings.flushes, 1);
    QCOMPARE(rig.settings.flushedWrites, rig.settings.writes.size());

    // A failing store shows nothing on a switch: the letter stays pending and
    // the next Apply or the shutdown reports the failure.
    rig.settings.failFlush = kStoreFailure;
    QTest::keyClick(letter, Qt::Key_Down);
    QCOMPARE(rig.settings.values["Group"], std::string("C"));
    QVERIFY(rig.boxes.shown.empty());
}

void ApplyStoreTest::DurationBeyondTheStoreIsRefusedByApply_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("canonical");
    QTest::newRow("32767 hours and the rest") << "32767:59:59" << false << "32767:59:59";
    // The digit that would carry a number past 32767 is dropped: this is 3276 hours.
    QTest::newRow("32768 hours as typed") << "32768:00:00" << false << "3276:00:00";
    QTest::newRow("minutes that carry past 32767 hours") << "32767:60:00" << true << "";
    QTest::newRow("seconds that carry past 32767 hours") << "32767:59:60" << true << "";
    QTest::newRow("every field at its limit") << "32767:32767:32767" << true << "";
}

void ApplyStoreTest::DurationBeyondTheStoreIsRefusedByApply() {
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    QFETCH(QString, canonical);
    MainWindowRig rig;
    rig.Store('A', "1\t0\t0\tOLD\t0");
    rig.Open();
    rig.TypeInto(rig.Duration(), typed);
    // Enter in the box applies without leaving it: Apply's own check decides.
    QTest::keyClick(rig.Duration(), Qt::Key_Return);
    if (refused) {
        QCOMPARE(rig.boxes.shown.size(), size_t(1));
        QCOMPARE(rig.boxes.shown[0].text, kDurationMessage);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rig.Duration()));
        QCOMPARE(rig.tables.Groups[0].Duration, 0);
        QVERIFY(rig.settings.writes.empty());
        QVERIFY(rig.udp.datagrams.empty());
    } else {
        QVERIFY(rig.boxes.shown.empty());
        QCOMPARE(rig.settings.values["Group-A"], "1\t0\t0\tOLD\t" + canonical.toStdString());
        // What was stored reads back as what was applied.
        GroupTable reloaded{};
        LoadGroup(rig.settings, reloaded, 0);
        QCOMPARE(reloaded[0].Duration, rig.tables.Groups[0].Duration);
    }
}

void ApplyStoreTest::DurationBeyondTheStoreIsRefusedOnLeaving_data() {
    DurationBeyondTheStoreIsRefusedByApply_data();
}

void ApplyStoreTest::DurationBeyondTheStoreIsRefusedOnLeaving() {
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    QFETCH(QString, canonical);
    MainWindowRig rig;
    rig.Open();
    rig.TypeInto(rig.Duration(), typed);
    rig.Combo("TimeZone")->setFocus();
    if (refused) {
        QCOMPARE(rig.boxes.shown.size(), size_t(1));
        QCOMPARE(rig.boxes.shown[0].text, kDurationMessage);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rig.Duration()));
    } else {
        QVERIFY(rig.boxes.shown.empty());
        QCOMPARE(rig.Duration()->text(), canonical);
    }
}

QTEST_MAIN(ApplyStoreTest)
#include "apply_store_test.moc"
