/*
 * Drives the main window through a MainWindowRig to check Apply, Cancel and the manufacturing-mode
 * function keys. Each test builds its own rig, stores group records, opens the window, then types,
 * clicks or presses keys and checks the scripted message boxes, the settings writes, the group
 * tables and the UDP datagrams. Answers in rig.boxes.answers are used by the questions in the
 * order they are asked. rig.pump.onProcess runs while Apply or a function key waits for the sender
 * to take a group, so tests inject clicks and keys there and advance the sender with Tick. The
 * modal password dialog is answered from a zero-delay timer, because the key press that opens it
 * does not return until it closes.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/clock_text.h"
#include "main_window_rig.h"
#include "ui/main/frmMfgMode.h"
#include "ui/main/mfg_password.h"

namespace {

// A group record with no clocks and no text, in the tab-separated form the settings hold: clock
// list, time zone index, a second number, display text and duration.
const std::string kEmptyRecord = "\t0\t0\t\t0";

// Turns a group's Clocks back into list text so tests compare strings; the tests expect a
// normalised list, so clocks 1, 2 and 3 typed as "3,1-2" read back as "1-3".
std::string ClocksOf(const GroupRecord& group) {
    return FormatClockList(group.Clocks);
}

// Answers the password dialog once it is open, with each text in turn; the
// last answer is given with OK, or with Cancel when cancel is set.
void AnswerPasswordDialog(QStringList texts, bool cancel = false, QStringList* seenBoxTexts = nullptr) {
    // Queued with zero delay so it runs inside the modal dialog's own event loop; code placed
    // after PressKey would only run once the dialog had already closed.
    QTimer::singleShot(0, [texts, cancel, seenBoxTexts] {
        // Only finds the dialog if the timer fires while it is open; otherwise a warning is
        // logged, nothing is answered and the test's later checks fail instead.
        auto* dialog = qobject_cast<frmMfgMode*>(QApplication::activeModalWidget());
        if (!dialog) {
            qWarning("password dialog not open");
            return;
        }
        auto* password = dialog->findChild<QLineEdit*>("Password");
        for (const QString& text : texts) {
            // Records what the box holds before each text is typed, so a test can see that a
            // refused entry stays in the box: four tries see "", then each earlier wrong text in
            // turn.
            if (seenBoxTexts) *seenBoxTexts << password->text();
            password->setText(text);
            dialog->findChild<QPushButton*>("OKButton")->click();
            // A correct text closes the dialog, so the remaining texts and any Cancel are skipped.
            if (!dialog->isVisible()) return;
        }
        // Without this click, the dialog would stay open after the last refused text and the key
        // press that opened it would never return.
        if (cancel) dialog->findChild<QPushButton*>("CancelButton")->click();
    });
}

// A key pressed in the main window, where its focus is.
void PressKey(MainWindowRig& rig, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Falls back to the window itself when no child has focus, so the key still reaches the
    // window's key handling.
    QWidget* target = rig.window->focusWidget() ? rig.window->focusWidget() : rig.window.get();
    QTest::keyClick(target, key, modifiers);
}

}  // namespace

// Every slot builds its own MainWindowRig, so no state carries between tests; each _data slot
// feeds rows to the slot of the same name.
class ApplyMfgTest : public QObject {
    Q_OBJECT

private slots:
    void MovingClocksYesThenNo();
    void MovingClocksYesThenCancel();
    void FailedCheckChangesNothing_data();
    void FailedCheckChangesNothing();
    void RewrittenListAsksNothingAndIsHandedOver();
    void ApplyServesTheGroupNext();
    void ApplyOfGroupAWithoutStoredLetterWritesNoLetter();
    void CancelRestoresShownRecord();
    void FirstKeyUnlocksThenSends();
    void WrongPasswordsAreRefused();
    void FactoryResetAsksEveryTime();
    void OtherModifierCombinationsDoNothing_data();
    void OtherModifierCombinationsDoNothing();
    void KeyWithPendingEditsSendsAppliedSettings();
    void PasswordFromSetting();
    void NothingStartsWhileAHandOffWaits();
    void KeysDuringAFunctionKeyWaitAreNotHandledAgain_data();
    void KeysDuringAFunctionKeyWaitAreNotHandledAgain();
    void CancelWaitsForTheHandOff_data();
    void CancelWaitsForTheHandOff();
    void ClickOnApplyAfterAFailedValidationDoesNotApply();
    void EnterInPaddedTextLeavesTheWindowClean();
    void ExitDuringApplyClosesAfterIt();
    void PasswordShowsAnAsteriskPerCharacter();
};

void ApplyMfgTest::MovingClocksYesThenNo() {
    MainWindowRig rig;
    // As the two questions below show, the stored groups put clocks 7-8 in B and 9 in D, with C
    // shown, so typing "5,7-9" into C asks twice.
    rig.Store(kClocksToMoveIntoC);
    rig.Open();
    // Yes moves 7-8 out of B; No keeps 9 in D, so C ends as "5,7-8".
    rig.boxes.answers = {MessageAnswer::Yes, MessageAnswer::No};
    std::string groupBAtSecondQuestion;
    std::string sentBAtSecondQuestion;
    // Captured when the second question appears: B's stored record and the sender's copy of B must
    // both already have lost 7-8.
    rig.boxes.onShow = [&](const MessageRequest&) {
        if (rig.boxes.shown.size() == 2) {
            groupBAtSecondQuestion = rig.settings.values["Group-B"];
            sentBAtSecondQuestion = ClocksOf(rig.tables.SendGroups[1]);
        }
    };
    rig.TypeInto(rig.Combo("GroupClockNumbers"), "5,7-9");
    rig.Button("ApplyButton")->click();

    QCOMPARE(rig.boxes.shown.size(), size_t(2));
    // Two clocks get the plural wording and one clock the singular; the default answer is Cancel.
    const MessageRequest plural{
        "Clock Numbers 7-8 are currently in Group B\rDo you want to MOVE them to Group C?",
        MessageButtons::YesNoCancel, MessageIcon::Question, MessageAnswer::Cancel, ""};
    QVERIFY(rig.boxes.shown[0] == plural);
    QCOMPARE(rig.boxes.shown[1].text,
             std::string("Clock Number 9 is currently in Group D\rDo you want to MOVE it to Group C?"));
    // B was saved and sent before the second question.
    QCOMPARE(groupBAtSecondQuestion, kEmptyRecord);
    QCOMPARE(sentBAtSecondQuestion, std::string(""));

    QCOMPARE(ClocksOf(rig.tables.Groups[1]), std::string(""));
    QCOMPARE(ClocksOf(rig.tables.Groups[3]), std::string("9"));
    QCOMPARE(ClocksOf(rig.tables.Groups[2]), std::string("5,7-8"));
    QCOMPARE(rig.Combo("GroupClockNumbers")->currentText(), QString("5,7-8"));
    QCOMPARE(rig.settings.values["Group-C"], std::string("5,7-8\t0\t0\t\t0"));
    QCOMPARE(rig.settings.values["Group-D"], std::string("9\t0\t0\t\t0"));
    QVERIFY(!rig.Wrote("Group"));
    QVERIFY(!rig.Button("ApplyButton")->isEnabled());
    // After a completed Apply, focus goes back to the group letter box.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rig.Combo("GroupLetter")));
    // The applied group is served next, from its first clock.
    QCOMPARE(rig.SentClocks().back(), 5);
    // The busy pointer is set back to normal once Apply has finished.
    QCOMPARE(rig.pointer.busy, rig.pointer.normal);
}

void ApplyMfgTest::MovingClocksYesThenCancel() {
    MainWindowRig rig;
    rig.Store(kClocksToMoveIntoC);
    rig.Store('C', "1\t0\t0\tOLD\t0");
    rig.Open();
    // Yes already saved and sent B without 7-8, so B stays empty; Cancel at the second question
    // restores C to its stored "1" and leaves 9 in D.
    rig.boxes.answers = {MessageAnswer::Yes, MessageAnswer::Cancel};
    rig.TypeInto(rig.Combo("GroupClockNumbers"), "5,7-9");
    rig.Button("ApplyButton")->click();

    QCOMPARE(ClocksOf(rig.tables.Groups[1]), std::string(""));
    QCOMPARE(rig.settings.values["Group-B"], kEmptyRecord);
    QCOMPARE(ClocksOf(rig.tables.Groups[2]), std::string("1"));
    QCOMPARE(rig.Combo("GroupClockNumbers")->currentText(), QString("1"));
    QCOMPARE(ClocksOf(rig.tables.Groups[3]), std::string("9"));
    QCOMPARE(rig.settings.values["Group-C"], std::string("1\t0\t0\tOLD\t0"));
    QVERIFY(!rig.Button("CancelButton")->isEnabled());
    // Clocks 7 and 8 now belong to no group: they left B on Yes, and Cancel kept them out of C.
    for (const GroupRecord& group : rig.tables.Groups) {
        QCOMPARE(group.Clocks[7], int16_t(0));
        QCOMPARE(group.Clocks[8], int16_t(0));
    }
}

void ApplyMfgTest::FailedCheckChangesNothing_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // Each row types bad text into one box and names the error text expected for it.
    QTest::newRow("clock list") << "GroupClockNumbers"
                                << "1,x"
                                << "INPUT ERROR IN CLOCK NUMBER LIST\rBad Numeric";
    QTest::newRow("duration") << "Duration"
                              << "12:"
                              << "INPUT ERROR IN DURATION\rEnter as HH:MM:SS";
}

void ApplyMfgTest::FailedCheckChangesNothing() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    MainWindowRig rig;
    rig.Store('A', "1-2\t0\t0\tOLD\t0");
    rig.Open();
    // A change in a second box, so the test can show it was not applied either: ZoneIndex stays 0.
    rig.Combo("TimeZone")->setCurrentIndex(3);
    QWidget* control = rig.window->findChild<QWidget*>(box);
    rig.TypeInto(control, typed);
    // Enter in the box applies without leaving it: the check catches the fault.
    QTest::keyClick(control, Qt::Key_Return);
    // Exactly one error box, focus stays in the faulty box, nothing is sent or written, and Apply
    // stays enabled so the operator can correct the text.
    QCOMPARE(rig.boxes.shown.size(), size_t(1));
    QCOMPARE(QString::fromLatin1(rig.boxes.shown[0].text.c_str()), message);
    QCOMPARE(QApplication::focusWidget(), control);
    QCOMPARE(rig.tables.Groups[0].ZoneIndex, int16_t(0));
    QVERIFY(rig.udp.datagrams.empty());
    QVERIFY(rig.settings.writes.empty());
    QVERIFY(rig.Button("ApplyButton")->isEnabled());
}

void ApplyMfgTest::RewrittenListAsksNothingAndIsHandedOver() {
    MainWindowRig rig;
    rig.Store('A', "1-3\t0\t0\t\t0");
    rig.Store('B', "5\t0\t0\t\t0");
    rig.Open();
    // "3,1-2" is the same set as the stored "1-3", so no question is asked and Group-A is not
    // rewritten, yet the group is still handed over and clock 1 sent.
    rig.TypeInto(rig.Combo("GroupClockNumbers"), "3,1-2");
    rig.Button("ApplyButton")->click();
    QVERIFY(rig.boxes.shown.empty());
    QCOMPARE(ClocksOf(rig.tables.Groups[0]), std::string("1-3"));
    QCOMPARE(rig.SentClocks(), std::vector<int>({1}));
    QVERIFY(!rig.Wrote("Group-A"));
}

void ApplyMfgTest::ApplyServesTheGroupNext() {
    MainWindowRig rig;
    rig.Store(kGroupBShown);
    rig.Open();
    rig.sender->Tick();  // clock 1
    rig.Combo("TimeZone")->setCurrentIndex(8);
    rig.Combo("Daylight")->setCurrentIndex(30);
    rig.TypeInto(rig.Combo("TextDisplay"), "HALL");
    rig.TypeInto(rig.Duration(), "1:30");
    rig.Button("ApplyButton")->click();
    // Five clocks in all: one from the tick before Apply, one from the hand-off itself (4, B's
    // first) and three from these ticks.
    for (int i = 0; i < 3; ++i) rig.sender->Tick();

    QCOMPARE(rig.SentClocks(), std::vector<int>({1, 4, 7, 1, 2}));
    QCOMPARE(rig.SentPackets().size(), 5);
    QCOMPARE(EditedGroupFaults(rig.SentPackets()), QString());
    QCOMPARE(rig.settings.values["Group-B"], kEditedGroupB);
    // The new display text is put first in the TextDisplay list.
    QCOMPARE(rig.Items("TextDisplay").value(0), QString("HALL"));
}

void ApplyMfgTest::ApplyOfGroupAWithoutStoredLetterWritesNoLetter() {
    MainWindowRig rig;
    rig.Open();
    rig.TypeInto(rig.Combo("GroupClockNumbers"), "3");
    rig.Button("ApplyButton")->click();
    // Applying the shown group A writes its record, but no "Group" key is stored and
    // ClockNumberHistory stays empty.
    QCOMPARE(rig.settings.values["Group-A"], std::string("3\t0\t0\t\t0"));
    QVERIFY(!rig.settings.Has("Group"));
    QCOMPARE(rig.settings.values["ClockNumberHistory"], std::string(""));
}

void ApplyMfgTest::CancelRestoresShownRecord() {
    MainWindowRig rig;
    rig.Store('A', "1-2\t5\t6\tOLD\t00:00:10");
    rig.Open();
    rig.TypeInto(rig.Combo("GroupClockNumbers"), "9");
    rig.Combo("TimeZone")->setCurrentIndex(1);
    rig.TypeInto(rig.Combo("TextDisplay"), "NEW");
    rig.Button("CancelButton")->click();
    QCOMPARE(rig.Combo("GroupClockNumbers")->currentText(), QString("1-2"));
    // The time zone box goes back to index 5, the second field of the stored record.
    QCOMPARE(rig.Combo("TimeZone")->currentIndex(), 5);
    QCOMPARE(rig.Combo("TextDisplay")->currentText(), QString("OLD"));
    QVERIFY(rig.tables.Groups[0] == rig.window->ShownRecord());
    QVERIFY(!rig.Button("ApplyButton")->isEnabled());
    QVERIFY(rig.settings.writes.empty());
    QVERIFY(rig.udp.datagrams.empty());
}

void ApplyMfgTest::FirstKeyUnlocksThenSends() {
    MainWindowRig rig;
    rig.Store(kGroupBShown);
    rig.Open();

    // The first F6 only opens the password dialog and unlocks: the title gains the marker, MfgMode
    // becomes -1 and nothing is sent.
    AnswerPasswordDialog({"pelwick"});
    PressKey(rig, Qt::Key_F6);
    QVERIFY(rig.window->windowTitle().endsWith("  [ MANUFACTURING MODE ]"));
    QCOMPARE(rig.tables.MfgMode, int16_t(-1));
    QVERIFY(rig.udp.datagrams.empty());

    PressKey(rig, Qt::Key_F6);
    // Once the second F6 has been handled, the group's own Command is 0 again.
    QCOMPARE(rig.tables.Groups[1].Command, int16_t(0));
    for (int i = 0; i < 5; ++i) rig.sender->Tick();
    std::vector<std::pair<int, int>> sent;
    // Pairs byte 9 with byte 8; the expected list shows byte 9 holding the clock number and byte 8
    // the code.
    for (const auto& packet : rig.udp.datagrams) sent.emplace_back(packet[9], packet[8]);
    // Every clock of B gets the code once in that pass, and 0 afterwards.
    const std::vector<std::pair<int, int>> expected = {{4, 172}, {7, 172}, {1, 0}, {2, 0}, {4, 0}, {7, 0}};
    QCOMPARE(sent, expected);
    // A second key while unlocked does not add the title marker again.
    QCOMPARE(rig.window->windowTitle().count("MANUFACTURING"), 1);
}

void ApplyMfgTest::WrongPasswordsAreRefused() {
    MainWindowRig rig;
    rig.Open();
    QStringList seen;
    // Each text differs from the accepted one only in case or spaces; each is refused with its own
    // box, then the dialog is cancelled.
    AnswerPasswordDialog({"Pelwick", " pelwick", "pelwick ", "PELWICK"}, true, &seen);
    PressKey(rig, Qt::Key_F5);
    QCOMPARE(rig.boxes.shown.size(), size_t(4));
    for (const MessageRequest& request : rig.boxes.shown) {
        QVERIFY(request == MessageRequest({"Incorrect Password", MessageButtons::Ok, MessageIcon::None,
                                           MessageAnswer::Ok, ""}));
    }
    // The dialog stays open with the typed text after each refusal.
    QCOMPARE(seen, QStringList({"", "Pelwick", " pelwick", "pelwick "}));
    QCOMPARE(rig.tables.MfgMode, int16_t(0));
    QVERIFY(!rig.window->windowTitle().contains("MANUFACTURING"));

    seen.clear();
    AnswerPasswordDialog({"pelwick"}, false, &seen);
    PressKey(rig, Qt::Key_F7);
    // A newly opened dialog starts with an empty box, and the unlocking F7 itself sends nothing.
    QCOMPARE(seen, QStringList({""}));
    QCOMPARE(rig.tables.MfgMode, int16_t(-1));
    QVERIFY(rig.udp.datagrams.empty());
}

void ApplyMfgTest::FactoryResetAsksEveryTime() {
    MainWindowRig rig;
    rig.Store('A', "3\t0\t0\t\t0");
    rig.Open();
    // Locked: the dialog opens without a confirmation, and nothing is sent.
    AnswerPasswordDialog({"pelwick"});
    // While locked, Shift+F8 only opens the password dialog; the confirmation is asked only once
    // unlocked.
    PressKey(rig, Qt::Key_F8, Qt::ShiftModifier);
    QVERIFY(rig.boxes.shown.empty());
    QVERIFY(rig.udp.datagrams.empty());

    // The first press is answered No and sends nothing; the second, answered Yes, sends one
    // datagram with code 220 to clock 3, the only clock in A.
    rig.boxes.answers = {MessageAnswer::No, MessageAnswer::Yes};
    PressKey(rig, Qt::Key_F8, Qt::ShiftModifier);
    QVERIFY(rig.udp.datagrams.empty());
    PressKey(rig, Qt::Key_F8, Qt::ShiftModifier);
    QCOMPARE(rig.boxes.shown.size(), size_t(2));
    const MessageRequest confirm{"Reset Clock(s) to Factory Defaults\rARE YOU SURE?", MessageButtons::YesNo,
                                 MessageIcon::None, MessageAnswer::Yes, "VelmKronvex Factory Reset"};
    QVERIFY(rig.boxes.shown[0] == confirm);
    QVERIFY(rig.boxes.shown[1] == confirm);
    QCOMPARE(rig.udp.datagrams.size(), size_t(1));
    QCOMPARE(int(rig.udp.datagrams[0][8]), 220);
    QCOMPARE(int(rig.udp.datagrams[0][9]), 3);
}

void ApplyMfgTest::OtherModifierCombinationsDoNothing_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("unlocked");
    // Each combination is tried both locked and unlocked, twelve rows in all.
    for (bool unlocked : {false, true}) {
        const char* state = unlocked ? "unlocked" : "locked";
        QTest::addRow("F8 %s", state) << int(Qt::Key_F8) << int(Qt::NoModifier) << unlocked;
        QTest::addRow("Shift+F5 %s", state) << int(Qt::Key_F5) << int(Qt::ShiftModifier) << unlocked;
        QTest::addRow("Ctrl+F5 %s", state) << int(Qt::Key_F5) << int(Qt::ControlModifier) << unlocked;
        QTest::addRow("Alt+F6 %s", state) << int(Qt::Key_F6) << int(Qt::AltModifier) << unlocked;
        QTest::addRow("Ctrl+Shift+F8 %s", state)
            << int(Qt::Key_F8) << int(Qt::ControlModifier | Qt::ShiftModifier) << unlocked;
        QTest::addRow("F9 %s", state) << int(Qt::Key_F9) << int(Qt::NoModifier) << unlocked;
    }
}

void ApplyMfgTest::OtherModifierCombinationsDoNothing() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, unlocked);
    MainWindowRig rig;
    rig.Store('A', "3\t0\t0\t\t0");
    rig.Open();
    if (unlocked) rig.tables.MfgMode = -1;
    bool dialogOpened = false;
    // Closes any modal dialog the key opens so PressKey returns, and notes that one opened.
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            dialogOpened = true;
            modal->close();
        }
    });
    PressKey(rig, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Lets the timer run when no dialog opened, so the check cannot pass only because the timer
    // never fired.
    QCoreApplication::processEvents();
    QVERIFY(!dialogOpened);
    QVERIFY(rig.boxes.shown.empty());
    QVERIFY(rig.udp.datagrams.empty());
}

void ApplyMfgTest::KeyWithPendingEditsSendsAppliedSettings() {
    MainWindowRig rig;
    rig.Store('A', "3\t0\t0\tAPPLIED\t0");
    rig.Open();
    rig.tables.MfgMode = -1;
    // Typed but not applied, so the key must send the applied record and leave this edit pending.
    rig.TypeInto(rig.Combo("TextDisplay"), "PENDING");
    PressKey(rig, Qt::Key_F7);
    QCOMPARE(rig.udp.datagrams.size(), size_t(1));
    QCOMPARE(int(rig.udp.datagrams[0][8]), 156);
    // Twenty bytes of display text from offset 12: the seven letters of "APPLIED" are centred with
    // 6 spaces before and 7 after (20 - 7 = 13).
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(&rig.udp.datagrams[0][12]), 20),
             QByteArray("      APPLIED       "));
    QVERIFY(rig.Button("ApplyButton")->isEnabled());
    QCOMPARE(rig.Combo("TextDisplay")->currentText(), QString("PENDING"));
    QCOMPARE(rig.tables.Groups[0].Command, int16_t(0));
}

void ApplyMfgTest::PasswordFromSetting() {
    MainWindowRig rig(false);
    QVERIFY(CheckMfgPassword(rig.settings, "pelwick"));
    QVERIFY(!CheckMfgPassword(rig.settings, "pelwick2"));
    // Storing a fresh hash replaces the accepted password, and the hash does not carry the plain
    // text.
    const QString hash = HashMfgPassword("Another Secret");
    QVERIFY(!hash.contains("Another"));
    rig.settings.values["MfgPasswordHash"] = hash.toStdString();
    QVERIFY(CheckMfgPassword(rig.settings, "Another Secret"));
    QVERIFY(!CheckMfgPassword(rig.settings, "pelwick"));
    // A damaged setting unlocks nothing.
    for (const char* damaged : {"", "pelwick", "pbkdf2-sha256$0$AAAA$AAAA", "pbkdf2-sha256$x$$"}) {
        rig.settings.values["MfgPasswordHash"] = damaged;
        QVERIFY(!CheckMfgPassword(rig.settings, "pelwick"));
        QVERIFY(!CheckMfgPassword(rig.settings, ""));
    }
}

void ApplyMfgTest::NothingStartsWhileAHandOffWaits() {
    MainWindowRig rig;
    rig.Store('A', "3\t0\t0\t\t0");
    rig.Open();
    rig.tables.MfgMode = -1;
    rig.TypeInto(rig.Combo("TextDisplay"), "NEW");
    // While Apply waits for the sender, Enter, a click on Apply and a
    // function key arrive; none of them starts anything.
    int waits = 0;
    // Runs on each wait for the sender; the first wait injects a function key, an Apply click and
    // Enter, and each wait advances the sender by one tick.
    rig.pump.onProcess = [&] {
        if (++waits == 1) {
            PressKey(rig, Qt::Key_F6);
            // Enabled again by hand so the click reaches Apply's handler instead of being dropped
            // by a disabled button.
            rig.Button("ApplyButton")->setEnabled(true);
            rig.Button("ApplyButton")->click();
            PressKey(rig, Qt::Key_Return);
        }
        rig.sender->Tick();
    };
    rig.Button("ApplyButton")->click();
    // One wait, one datagram with code 0 and no pending group afterwards show that none of the
    // injected inputs started a second operation.
    QCOMPARE(waits, 1);
    QCOMPARE(rig.udp.datagrams.size(), size_t(1));
    QCOMPARE(int(rig.udp.datagrams[0][8]), 0);
    QCOMPARE(rig.tables.Groups[0].DisplayText, std::string("NEW"));
    QCOMPARE(rig.tables.PendingGroup, int16_t(-1));
}

void ApplyMfgTest::KeysDuringAFunctionKeyWaitAreNotHandledAgain_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // F6 asks nothing; Shift+F8 asks one confirmation, so a second one would mean the repeated key
    // was handled.
    QTest::addColumn<int>("questions");
    QTest::newRow("F6, then F6 and a letter") << int(Qt::Key_F6) << int(Qt::NoModifier) << 0;
    QTest::newRow("Shift+F8, then Shift+F8 and a letter") << int(Qt::Key_F8) << int(Qt::ShiftModifier) << 1;
}

void ApplyMfgTest::KeysDuringAFunctionKeyWaitAreNotHandledAgain() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, questions);
    MainWindowRig rig;
    rig.Store('A', "3\t0\t0\t\t0");
    rig.Open();
    rig.tables.MfgMode = -1;
    rig.boxes.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
    int handOffs = 0;
    bool pressed = false;
    rig.pump.onProcess = [&] {
        // Counts waits during which a group is pending; exactly one means the repeated key and the
        // letter did not start a second hand-off.
        if (rig.tables.PendingGroup != -1) ++handOffs;
        if (!pressed) {
            pressed = true;
            PressKey(rig, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            PressKey(rig, Qt::Key_X);
        }
        rig.sender->Tick();
    };
    PressKey(rig, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(handOffs, 1);
    QCOMPARE(rig.boxes.shown.size(), size_t(questions));
    QCOMPARE(rig.udp.datagrams.size(), size_t(1));
}

void ApplyMfgTest::CancelWaitsForTheHandOff_data() {
    QTest::addColumn<bool>("functionKey");
    QTest::addColumn<bool>("escape");
    QTest::newRow("Apply, Cancel clicked") << false << false;
    QTest::newRow("Apply, Esc") << false << true;
    QTest::newRow("function key, Cancel clicked") << true << false;
}

void ApplyMfgTest::CancelWaitsForTheHandOff() {
    QFETCH(bool, functionKey);
    QFETCH(bool, escape);
    MainWindowRig rig;
    rig.settings.values["Group"] = "C";
    rig.Store('B', "7-8\t0\t0\t\t0");
    rig.Store('C', "1\t3\t4\tOLD\t10");
    rig.Open();
    rig.tables.MfgMode = -1;
    rig.boxes.answers = {MessageAnswer::Yes};
    rig.TypeInto(rig.Combo("GroupClockNumbers"), "5,7-8");
    rig.Combo("TimeZone")->setCurrentIndex(9);
    rig.TypeInto(rig.Combo("TextDisplay"), "NEW");
    rig.TypeInto(rig.Duration(), "1:00");
    bool cancelled = false;
    // Cancel or Esc arrives while the hand-off waits and must not act before it completes.
    rig.pump.onProcess = [&] {
        if (!cancelled) {
            cancelled = true;
            if (escape) {
                PressKey(rig, Qt::Key_Escape);
            } else {
                rig.Button("CancelButton")->click();
            }
        }
        rig.sender->Tick();
    };
    if (functionKey) {
        PressKey(rig, Qt::Key_F6);
        QCOMPARE(rig.udp.datagrams.size(), size_t(1));
        // One datagram with the F6 code, and the unapplied text is still shown after the key
        // returns.
        QCOMPARE(int(rig.udp.datagrams[0][8]), 172);
        QCOMPARE(rig.Combo("TextDisplay")->currentText(), QString("NEW"));
    } else {
        rig.Button("ApplyButton")->click();
        // The applied record stands: zone index 9 replaces 3, the second field 4 is kept, and
        // "1:00" is stored as 00:01:00.
        QCOMPARE(rig.settings.values["Group-C"], std::string("5,7-8\t9\t4\tNEW\t00:01:00"));
    }
    QVERIFY(cancelled);
}

void ApplyMfgTest::ClickOnApplyAfterAFailedValidationDoesNotApply() {
    MainWindowRig rig;
    rig.Open();
    rig.TypeInto(rig.Duration(), "1:2:3:4");
    // A real mouse click, so the click that raised the error box does not leave Apply in a state
    // that swallows the next one.
    QTest::mouseClick(rig.Button("ApplyButton"), Qt::LeftButton);
    QCOMPARE(rig.boxes.shown.size(), size_t(1));
    QCOMPARE(rig.boxes.shown[0].text, std::string("INPUT ERROR IN DURATION\rEnter as HH:MM:SS"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rig.Duration()));
    QVERIFY(rig.settings.writes.empty());
    // The next click is an ordinary one again.
    rig.TypeInto(rig.Duration(), "5");
    QTest::mouseClick(rig.Button("ApplyButton"), Qt::LeftButton);
    // Once corrected, the next click applies normally: "5" is stored as 00:00:05.
    QCOMPARE(rig.settings.values["Group-A"], std::string("\t0\t0\t\t00:00:05"));
}

void ApplyMfgTest::EnterInPaddedTextLeavesTheWindowClean() {
    MainWindowRig rig;
    rig.Open();
    rig.TypeInto(rig.Combo("TextDisplay"), "  LOBBY  ");
    QTest::keyClick(rig.Combo("TextDisplay"), Qt::Key_Return);
    // The padding is stored as typed, and Enter leaves both Apply and Cancel disabled.
    QCOMPARE(rig.settings.values["Group-A"], std::string("\t0\t0\t  LOBBY  \t0"));
    QVERIFY(!rig.Button("ApplyButton")->isEnabled());
    QVERIFY(!rig.Button("CancelButton")->isEnabled());
}

void ApplyMfgTest::ExitDuringApplyClosesAfterIt() {
    MainWindowRig rig;
    rig.Store(kClocksToMoveIntoC);
    rig.Open();
    rig.boxes.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
    rig.TypeInto(rig.Combo("GroupClockNumbers"), "5,7-9");
    bool exited = false;
    bool visibleAfterExit = false;
    rig.pump.onProcess = [&] {
        if (!exited) {
            exited = true;
            // Exit during the wait must not close the window at once; it closes only after Apply
            // has finished.
            rig.Button("ExitButton")->click();
            visibleAfterExit = rig.window->isVisible();
        }
        rig.sender->Tick();
    };
    rig.Button("ApplyButton")->click();
    QVERIFY(visibleAfterExit);
    QCOMPARE(rig.boxes.shown.size(), size_t(2));
    QCOMPARE(rig.settings.values["Group-C"], std::string("5,7-9\t0\t0\t\t0"));
    // Both questions were answered Yes, so 9 left D and D is stored with no clocks; closing writes
    // MainLeft.
    QCOMPARE(rig.settings.values["Group-D"], std::string("\t0\t0\t\t0"));
    QVERIFY(!rig.window->isVisible());
    QVERIFY(rig.settings.Has("MainLeft"));
}

void ApplyMfgTest::PasswordShowsAnAsteriskPerCharacter() {
    ScriptedMessageBoxes boxes;
    // Built directly with a checker that refuses every password, so the dialog never closes while
    // the mask is checked.
    frmMfgMode dialog(
        nullptr, [](const QString&) { return false; }, boxes);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* password = dialog.findChild<QLineEdit*>("Password");
    QTest::keyClicks(password, "s3cr t");
    QCOMPARE(password->text(), QString("s3cr t"));
    // Each of the six characters, the space included, is shown as one asterisk.
    QCOMPARE(password->displayText(), QString("******"));
}

QTEST_MAIN(ApplyMfgTest)
#include "apply_mfg_test.moc"
