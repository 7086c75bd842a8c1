/*
 * Qt Test cases that drive the main window through MainWindowRig, one fresh rig per case. Each
 * case may seed the rig's settings map or stored group records, then opens the window and types,
 * clicks, presses keys or moves focus. It then checks the boxes and buttons, the messages the rig
 * recorded in boxes.shown, and what reached settings.values and the group tables. Data-driven
 * cases pair a _data slot, which adds columns and rows, with the slot of the same name, which
 * reads them with QFETCH. One case swaps in a real QtSettingsStore under a temporary config
 * directory, so it can check what survives a restart.
 */
#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "main_window_rig.h"
#include "platform/qt/qt_settings_store.h"
#include "ui/keyboard_activation.h"
#include "ui/twips.h"

namespace {
// The expected window title, compared whole, leading blank included.
const QString kTitle = " VelmKronvex-M from Velmora";

// A key pressed in the main window, where its focus is.
void PressKey(MainWindowRig& rig, Qt::Key key) {
    // QTest::keyClick needs a target widget, so the key goes to the window itself when nothing
    // holds focus, as may happen after Cancel.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : rig.window.get();
    QTest::keyClick(target, key);
}
}  // namespace

// Each private slot is one Qt Test function, run in declaration order by QTEST_MAIN. A slot ending
// in _data only supplies rows for the slot without that suffix.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void FirstStartShowsEmptyGroupACentred();
    void WindowPosition_data();
    void WindowPosition();
    void StoredGroupAndOutOfRangePositions_data();
    void StoredGroupAndOutOfRangePositions();
    void ControlsInPlaceAndFocusOrder();
    void ClockListValidationCanonicalisesAndKeepsHistory();
    void ClockListErrorKeepsFocus();
    void RefusedTextIsSelectedSoTypingReplacesIt_data();
    void RefusedTextIsSelectedSoTypingReplacesIt();
    void F1OpensHelpTopics();
    void HelpButtonTellsAKeyFromAClick();
    void ButtonsThatDoNotValidate_data();
    void ButtonsThatDoNotValidate();
    void DurationValidation_data();
    void DurationValidation();
    void DisplayTextTrimmedIntoHistory();
    void DisplayTextTwentyCharacterLimit();
    void RecordTextRefusesTabsAndForeignCharacters();
    void DeleteCharacterIsNotPrintable();
    void KeyThatChangesNothingDoesNotHideTheNextShownText();
    void ZoneChoiceMarksChangedWithoutComparing();
    void SwitchingGroups();
    void HistoriesLoadAndSaveTenEntries();
    void CloseSavesPositionAndHistories();
    void MinimisedCloseKeepsPosition();
    void EnterAndEscape();
    void CancelLeavesNoButtonForEnter_data();
    void CancelLeavesNoButtonForEnter();
    void EnterPressesTheFocusedButton_data();
    void EnterPressesTheFocusedButton();
    void ChosenPresetIsShownAndMarksTheGroupChanged();
    void TextFromTheProgramLosesTabsAndLineEnds();
    void DamagedHistoryEntryCannotDamageTheGroup();
    void ScreenReaderHearsTheLabels();
    void UnfocusedBoxesShowTheStartOfTheirText();
};

// With nothing stored, the window opens on group A with empty boxes, zone "(16) CLOCK OFF",
// daylight "(0) none ", duration "0" and empty histories. Apply and Cancel start disabled, and
// focus starts on the letter.
void MainWindowTest::FirstStartShowsEmptyGroupACentred() {
    MainWindowRig rig;
    frmMain& window = rig.Open();
    QCOMPARE(window.windowTitle(), kTitle);
    QCOMPARE(rig.Combo("GroupLetter")->currentText(), QString("A"));
    QCOMPARE(rig.Combo("GroupClockNumbers")->currentText(), QString(""));
    QCOMPARE(rig.Combo("TimeZone")->currentText(), QString("(16) CLOCK OFF"));
    QCOMPARE(rig.Combo("Daylight")->currentText(), QString("(0) none "));
    QCOMPARE(rig.Combo("TextDisplay")->currentText(), QString(""));
    QCOMPARE(rig.Duration()->text(), QString("0"));
    QCOMPARE(rig.Combo("GroupClockNumbers")->count(), 0);
    QCOMPARE(rig.Combo("TextDisplay")->count(), 0);
    QVERIFY(!rig.Button("ApplyButton")->isEnabled());
    QVERIFY(!rig.Button("CancelButton")->isEnabled());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rig.Combo("GroupLetter")));

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The centre is worked out in twips: (screen twips − frame twips) / 2, converted back to
    // pixels. Each conversion rounds, so the check at the next comparison allows one pixel either
    // way.
    const int expectedLeft =
        TwipsToPixels((PixelsToTwips(screen.width()) - PixelsToTwips(window.frameGeometry().width())) / 2);
    QVERIFY(std::abs(window.pos().x() - expectedLeft) <= 1);
    // Opening and showing the stored state writes nothing to the settings.
    QVERIFY(rig.settings.writes.empty());
}

// The rows pin the accepted range of a stored left edge to −400 up to screen width − 400, in
// twips. −401 and screen width − 399 fall just outside and centre the window, and text that is not
// a number centres it too.
void MainWindowTest::WindowPosition_data() {
    QTest::addColumn<QString>("left");
    QTest::addColumn<bool>("centred");
    const int screenTwips = PixelsToTwips(QGuiApplication::primaryScreen()->geometry().width());
    QTest::newRow("-400 is used") << "-400" << false;
    QTest::newRow("-401 centres") << "-401" << true;
    QTest::newRow("600 is used") << "600" << false;
    QTest::newRow("screen width - 400 is used") << QString::number(screenTwips - 400) << false;
    QTest::newRow("beyond screen width - 400 centres") << QString::number(screenTwips - 399) << true;
    QTest::newRow("not a number centres") << "left" << true;
}

void MainWindowTest::WindowPosition() {
    QFETCH(QString, left);
    QFETCH(bool, centred);
    MainWindowRig rig;
    rig.settings.values["MainLeft"] = left.toStdString();
    rig.settings.values["MainTop"] = "300";
    frmMain& window = rig.Open(false);
    if (centred) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const int expected = TwipsToPixels(
            (PixelsToTwips(screen.width()) - PixelsToTwips(window.frameGeometry().width())) / 2);
        QVERIFY(std::abs(window.pos().x() - expected) <= 1);
    } else {
        // An accepted position is used as stored, both coordinates converted from twips, with
        // MainTop fixed at 300.
        QCOMPARE(window.pos(), QPoint(TwipsToPixels(left.toInt()), TwipsToPixels(300)));
    }
}

// Only the first character of the stored letter counts: "Cx" picks C. Anything outside 'A'..'Z'
// falls back to A, including lower case, a digit, '[' (the character just after Z) and an empty
// value.
void MainWindowTest::StoredGroupAndOutOfRangePositions_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("letter");
    QTest::newRow("C") << "C"
                       << "C";
    QTest::newRow("Cx") << "Cx"
                        << "C";
    QTest::newRow("lower-case c") << "c"
                                  << "A";
    QTest::newRow("digit") << "1"
                           << "A";
    QTest::newRow("after Z") << "["
                             << "A";
    QTest::newRow("empty") << ""
                           << "A";
}

void MainWindowTest::StoredGroupAndOutOfRangePositions() {
    QFETCH(QString, stored);
    QFETCH(QString, letter);
    MainWindowRig rig;
    rig.settings.values["Group"] = stored.toStdString();
    // Record fields are tab-separated: clock list, zone index, daylight index, display text,
    // duration. Group A holds zone 29 and daylight 40, past the last entries of the 29 and 33 item
    // combos, and a 25-character text.
    rig.Store('A', "1\t29\t40\tABCDEFGHIJKLMNOPQRSTUVWXY\t0");
    rig.Store('C', "2\t8\t30\tLOBBY\t01:30:00");
    rig.Open(false);
    QCOMPARE(rig.Combo("GroupLetter")->currentText(), letter);
    if (letter == "A") {
        // Out-of-range indexes show the first entry-like defaults "(16) CLOCK OFF" and "(0) none
        // ", and the text is cut to its first 20 characters for display only.
        QCOMPARE(rig.Combo("TimeZone")->currentText(), QString("(16) CLOCK OFF"));
        QCOMPARE(rig.Combo("Daylight")->currentText(), QString("(0) none "));
        QCOMPARE(rig.Combo("TextDisplay")->currentText(), QString("ABCDEFGHIJKLMNOPQRST"));
        QCOMPARE(rig.tables.Groups[0].ZoneIndex, int16_t(29));  // the group itself is not corrected
    } else {
        QCOMPARE(rig.Combo("GroupClockNumbers")->currentText(), QString("2"));
        // Zone index 8 from group C's record selects this combo entry.
        QCOMPARE(rig.Combo("TimeZone")->currentText(),
                 QString("(27) UTC-5 (Romeo) EST Eastern Standard Time "));
        QCOMPARE(rig.Duration()->text(), QString("01:30:00"));
    }
    // Showing a loaded group never counts as an edit, so Apply stays disabled.
    QVERIFY(!rig.Button("ApplyButton")->isEnabled());
    // The text shown by the program goes to the top of its history.
    QCOMPARE(rig.Items("TextDisplay").value(0),
             letter == "A" ? QString("ABCDEFGHIJKLMNOPQRST") : QString("LOBBY"));
}

// Sizes and places are given in twips and compared after conversion to pixels. Apply is the
// default button, and the zone and daylight combos hold 29 and 33 entries.
void MainWindowTest::ControlsInPlaceAndFocusOrder() {
    MainWindowRig rig;
    frmMain& window = rig.Open();
    QCOMPARE(window.size(), QSize(TwipsToPixels(7815), TwipsToPixels(3240)));
    QCOMPARE(rig.Combo("GroupClockNumbers")->geometry(), TwipsRect(1410, 345, 3195, 315));
    QCOMPARE(rig.Button("ApplyButton")->geometry(), TwipsRect(5130, 2415, 1185, 330));
    QCOMPARE(rig.Button("PresetsButton")->text(), QString("&Presets..."));
    QCOMPARE(rig.Button("ApplyButton")->text(), QString("&Apply"));
    QVERIFY(rig.Button("ApplyButton")->isDefault());
    QCOMPARE(rig.Combo("TimeZone")->count(), 29);
    QCOMPARE(rig.Combo("Daylight")->count(), 33);

    const QStringList expected = {"GroupLetter", "GroupClockNumbers", "PresetsButton", "TimeZone",
                                  "Daylight",    "TextDisplay",       "Duration"};
    QStringList order;
    QWidget* w = rig.Combo("GroupLetter");
    // The walk skips widgets with no object name, such as a combo's own line edit, and disabled
    // ones, so disabled Cancel and Apply never appear. After seven names, w is the widget reached
    // from Duration.
    for (int i = 0; i < expected.size(); ++i) {
        order << w->objectName();
        w = w->nextInFocusChain();
        while (w->objectName().isEmpty() || !w->isEnabled()) w = w->nextInFocusChain();
    }
    QCOMPARE(order, expected);
    // Cancel and Apply are disabled at start, so Tab from Duration reaches Exit and then Help.
    QCOMPARE(w->objectName(), QString("ExitButton"));
}

// "3,1-2" is rewritten to "1-3" when focus leaves the box and joins the history. Typing " 1 - 3 "
// later canonicalises to the same "1-3". History keeps the newest on top: after "5" it is
// {"5","1-3"}, then the repeated "1-3" moves back to the top instead of being added twice.
void MainWindowTest::ClockListValidationCanonicalisesAndKeepsHistory() {
    MainWindowRig rig;
    rig.Open();
    QComboBox* list = rig.Combo("GroupClockNumbers");
    rig.TypeInto(list, "3,1-2");
    rig.Combo("TimeZone")->setFocus();
    QCOMPARE(list->currentText(), QString("1-3"));
    QCOMPARE(rig.Items("GroupClockNumbers"), QStringList({"1-3"}));
    QVERIFY(rig.Button("ApplyButton")->isEnabled());

    rig.TypeInto(list, "5");
    rig.Combo("TimeZone")->setFocus();
    rig.TypeInto(list, " 1 - 3 ");
    rig.Combo("TimeZone")->setFocus();
    QCOMPARE(rig.Items("GroupClockNumbers"), QStringList({"1-3", "5"}));
    QVERIFY(rig.boxes.shown.empty());
}

// A bad list is refused on leaving the box: one message with an OK button and no icon. The typed
// text stays as it was, focus is pulled back to the box, and nothing joins the history.
void MainWindowTest::ClockListErrorKeepsFocus() {
    MainWindowRig rig;
    rig.Open();
    QComboBox* list = rig.Combo("GroupClockNumbers");
    rig.TypeInto(list, "1,x");
    rig.Combo("TimeZone")->setFocus();
    QCOMPARE(rig.boxes.shown.size(), size_t(1));
    QCOMPARE(rig.boxes.shown[0].text, std::string("INPUT ERROR IN CLOCK NUMBER LIST\rBad Numeric"));
    QCOMPARE(rig.boxes.shown[0].buttons, MessageButtons::Ok);
    QCOMPARE(rig.boxes.shown[0].icon, MessageIcon::None);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list));
    QCOMPARE(list->currentText(), QString("1,x"));
    QCOMPARE(rig.Combo("GroupClockNumbers")->count(), 0);
}

void MainWindowTest::RefusedTextIsSelectedSoTypingReplacesIt_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("retyped");
    QTest::addColumn<bool>("byApply");
    QTest::newRow("clock list, leaving it") << "GroupClockNumbers"
                                            << "1,x"
                                            << "1-3" << false;
    QTest::newRow("duration, leaving it") << "Duration"
                                          << "1:2:3:4"
                                          << "1:30" << false;
    QTest::newRow("clock list, Apply") << "GroupClockNumbers"
                                       << "1,x"
                                       << "1-3" << true;
    QTest::newRow("duration, Apply") << "Duration"
                                     << "1:2:3:4"
                                     << "1:30" << true;
}

// After the message, the box holds the refused text whole and selected, the
// cursor at its end: the next keys replace it.
void MainWindowTest::RefusedTextIsSelectedSoTypingReplacesIt() {
    QFETCH(QString, box);
    QFETCH(QString, refused);
    QFETCH(QString, retyped);
    QFETCH(bool, byApply);
    MainWindowRig rig;
    frmMain& window = rig.Open();
    // The window is made active and waited for, because focus and selection only behave as under a
    // user once it is the active window.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The clock list is an editable combo: the text and selection live in its line edit, but focus
    // sits on the combo, so the two are checked on different widgets.
    QLineEdit* edit = box == "Duration" ? rig.Duration() : rig.Combo("GroupClockNumbers")->lineEdit();
    QWidget* focusBox = box == "Duration" ? static_cast<QWidget*>(edit) : rig.Combo("GroupClockNumbers");
    rig.TypeInto(focusBox, refused);
    if (byApply) {
        rig.Button("ApplyButton")->click();
    } else {
        rig.Combo("TimeZone")->setFocus();
    }
    // Refusal by leaving the box and refusal by Apply must end alike: one message, focus back in
    // the box, the whole refused text selected with the cursor after it.
    QCOMPARE(rig.boxes.shown.size(), size_t(1));
    QCOMPARE(QApplication::focusWidget(), focusBox);
    QCOMPARE(edit->selectedText(), refused);
    QCOMPARE(edit->cursorPosition(), int(refused.size()));
    // Typing over the selection replaces it entirely, leaving only the retyped text.
    QTest::keyClicks(focusBox, retyped);
    QCOMPARE(edit->text(), retyped);
}

// F1 asks for help topics from any focused widget, whether a combo, the duration edit or a button.
// It never opens the help menu and shows no message.
void MainWindowTest::F1OpensHelpTopics() {
    MainWindowRig rig;
    frmMain& window = rig.Open();
    int topics = 0;
    int menus = 0;
    // Both help actions are replaced by counters, so nothing outside the test opens.
    window.SetHelpTopicsAction([&] { ++topics; });
    window.SetHelpAction([&](QWidget*) { ++menus; });
    for (const char* name : {"GroupLetter", "Duration", "ApplyButton"}) {
        QWidget* from = rig.window->findChild<QWidget*>(QString::fromLatin1(name));
        from->setFocus();
        QTest::keyClick(from, Qt::Key_F1);
    }
    QCOMPARE(topics, 3);
    QCOMPARE(menus, 0);
    QVERIFY(rig.boxes.shown.empty());
}

// The help menu opens at the button when the button was pressed from the
// keyboard, and at the pointer after a click.
void MainWindowTest::HelpButtonTellsAKeyFromAClick() {
    MainWindowRig rig;
    frmMain& window = rig.Open();
    std::vector<bool> byKeyboard;
    QPushButton* help = rig.Button("HelpButton");
    // Each press of Help must pass the button itself to the action, which then asks
    // ActivatedByKeyboard how it came. Alternating key and mouse presses proves the answer is
    // worked out afresh each time rather than kept from the press before.
    window.SetHelpAction([&](QWidget* over) {
        QCOMPARE(over, static_cast<QWidget*>(help));
        byKeyboard.push_back(ActivatedByKeyboard(over));
    });
    help->setFocus();
    QTest::keyClick(help, Qt::Key_Space);
    QTest::mouseClick(help, Qt::LeftButton);
    help->setFocus();
    QTest::keyClick(help, Qt::Key_Return);
    QTest::mouseClick(help, Qt::LeftButton);
    QCOMPARE(byKeyboard, (std::vector<bool>{true, false, true, false}));
}

// An invalid duration is only checked when focus moves to Apply. Presets, Help, Exit and Cancel
// take focus without validating the box being left.
void MainWindowTest::ButtonsThatDoNotValidate_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("validates");
    QTest::newRow("Presets") << "PresetsButton" << false;
    QTest::newRow("Help") << "HelpButton" << false;
    QTest::newRow("Exit") << "ExitButton" << false;
    QTest::newRow("Cancel") << "CancelButton" << false;
    QTest::newRow("Apply") << "ApplyButton" << true;
}

void MainWindowTest::ButtonsThatDoNotValidate() {
    QFETCH(QString, button);
    QFETCH(bool, validates);
    MainWindowRig rig;
    rig.Open();
    rig.TypeInto(rig.Duration(), "1:2:3:4");
    // Focus is moved directly, without a click, so only the focus change can trigger the check.
    rig.Button(button.toLatin1())->setFocus();
    QCOMPARE(rig.boxes.shown.size(), size_t(validates ? 1 : 0));
    if (validates) {
        QCOMPARE(rig.boxes.shown[0].text, std::string("INPUT ERROR IN DURATION\rEnter as HH:MM:SS"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rig.Duration()));
    }
}

// The typed duration goes through the rig's format on leaving: "1:30" reads as minutes and
// seconds, and 90 alone as seconds, both shown as "00:01:30". Every row expects Apply enabled.
void MainWindowTest::DurationValidation_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("changed");
    QTest::newRow("1:30") << "0"
                          << "1:30"
                          << "00:01:30" << true;
    QTest::newRow("empty with 0 shown stays empty") << "0"
                                                    << ""
                                                    << "" << true;
    // 5400 seconds is exactly the stored 01:30:00. The text is kept as typed, and Apply is still
    // enabled, so the typed value is not compared with the stored one.
    QTest::newRow("same duration typed differently keeps text") << "01:30:00"
                                                                << "5400"
                                                                << "5400" << true;
    QTest::newRow("90 seconds") << "01:00:00"
                                << "90"
                                << "00:01:30" << true;
}

void MainWindowTest::DurationValidation() {
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, changed);
    MainWindowRig rig;
    // The record keeps every field empty or zero except the duration taken from the row.
    rig.Store('A', "\t0\t0\t\t" + stored.toStdString());
    rig.Open();
    rig.TypeInto(rig.Duration(), typed);
    rig.Combo("TimeZone")->setFocus();
    QCOMPARE(rig.Duration()->text(), shown);
    QCOMPARE(rig.Button("ApplyButton")->isEnabled(), changed);
    QVERIFY(rig.boxes.shown.empty());
}

// Leaving the box trims the blanks, giving "LOBBY". Going on to "HALL" and back to "LOBBY" gives
// {"LOBBY","HALL"}: a repeat moves to the top and is never listed twice.
void MainWindowTest::DisplayTextTrimmedIntoHistory() {
    MainWindowRig rig;
    rig.Open();
    QComboBox* text = rig.Combo("TextDisplay");
    rig.TypeInto(text, "  LOBBY  ");
    // Typing puts nothing into the history; leaving the box does.
    QCOMPARE(text->count(), 0);
    QVERIFY(rig.Button("ApplyButton")->isEnabled());
    rig.Duration()->setFocus();
    QCOMPARE(text->currentText(), QString("LOBBY"));
    QCOMPARE(rig.Items("TextDisplay"), QStringList({"LOBBY"}));

    rig.TypeInto(text, "HALL");
    rig.Duration()->setFocus();
    rig.TypeInto(text, "LOBBY");
    rig.Duration()->setFocus();
    QCOMPARE(rig.Items("TextDisplay"), QStringList({"LOBBY", "HALL"}));
}

// Typing stops at 20 characters. At the limit X is dropped and Apply stays disabled because
// nothing changed.
void MainWindowTest::DisplayTextTwentyCharacterLimit() {
    MainWindowRig rig;
    rig.Store('A', "\t0\t0\tABCDEFGHIJKLMNOPQRST\t0");
    rig.Open();
    QComboBox* text = rig.Combo("TextDisplay");
    QLineEdit* edit = text->lineEdit();
    text->setFocus();
    edit->deselect();
    edit->setCursorPosition(20);
    QTest::keyClick(text, Qt::Key_X);
    QCOMPARE(edit->text(), QString("ABCDEFGHIJKLMNOPQRST"));
    QVERIFY(!rig.Button("ApplyButton")->isEnabled());

    // After Backspace leaves 19 characters, "TU" fits only the T, reaching 20 again.
    QTest::keyClick(text, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QString("ABCDEFGHIJKLMNOPQRS"));
    QVERIFY(rig.Button("ApplyButton")->isEnabled());
    QTest::keyClicks(text, "TU");
    QCOMPARE(edit->text(), QString("ABCDEFGHIJKLMNOPQRST"));

    // Replacing a 3-character selection with one key gives 20 − 3 + 1 = 18 characters.
    edit->setSelection(0, 3);
    QTest::keyClicks(text, "Z");
    QCOMPARE(edit->text(), QString("ZDEFGHIJKLMNOPQRST"));

    // A longer text put in at once is not cut while typing.
    edit->selectAll();
    edit->insert("0123456789012345678901234");
    QCOMPARE(edit->text().size(), 25);
}

// An insert holding a TAB, a line feed or "€" is refused whole, so the text stays empty, while "é"
// is accepted. The clock list refuses TAB as well.
void MainWindowTest::RecordTextRefusesTabsAndForeignCharacters() {
    MainWindowRig rig;
    rig.Open();
    QLineEdit* edit = rig.Combo("TextDisplay")->lineEdit();
    rig.Combo("TextDisplay")->setFocus();
    edit->insert(QString("A\tB"));
    edit->insert(QString("line\nbreak"));
    edit->insert(QString::fromUtf8("\u20AC"));
    QCOMPARE(edit->text(), QString(""));
    edit->insert(QString::fromUtf8("caf\u00E9"));
    QCOMPARE(edit->text(), QString::fromUtf8("caf\u00E9"));

    QLineEdit* list = rig.Combo("GroupClockNumbers")->lineEdit();
    list->insert(QString("1\t2"));
    QCOMPARE(list->text(), QString(""));
}

// The key arrives with character 127 and must act as Delete, removing the "A" after the cursor
// rather than inserting anything. The history still holds only the one text shown at load.
void MainWindowTest::DeleteCharacterIsNotPrintable() {
    MainWindowRig rig;
    rig.Store('A', "\t0\t0\tABCDEFGHIJKLMNOPQRST\t0");
    rig.Open();
    QComboBox* text = rig.Combo("TextDisplay");
    text->setFocus();
    text->lineEdit()->deselect();
    text->lineEdit()->setCursorPosition(0);
    // Some platforms give the Delete key the character 127.
    QTest::sendKeyEvent(QTest::Click, text, Qt::Key_Delete, QString(QChar(127)), Qt::NoModifier);
    QCOMPARE(text->currentText(), QString("BCDEFGHIJKLMNOPQRST"));
    QVERIFY(rig.Button("ApplyButton")->isEnabled());
    QCOMPARE(text->count(), 1);  // only the shown text; nothing half-typed
}

// Backspace in an empty box and then Esc must leave no pending edit behind. Otherwise the switch
// to B would be refused, or B's text kept hidden.
void MainWindowTest::KeyThatChangesNothingDoesNotHideTheNextShownText() {
    MainWindowRig rig;
    rig.Store('B', "4\t0\t0\tBBB\t0");
    rig.Open();
    QComboBox* text = rig.Combo("TextDisplay");
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Backspace);  // nothing to delete
    QTest::keyClick(text, Qt::Key_Escape);
    // Lets queued events run before the switch, so any delayed effect of those keys shows up in
    // the checks.
    QCoreApplication::processEvents();
    QComboBox* letter = rig.Combo("GroupLetter");
    letter->setFocus();
    QTest::keyClick(letter, Qt::Key_Down);
    QCOMPARE(text->currentText(), QString("BBB"));
    QCOMPARE(rig.Items("TextDisplay"), QStringList({"BBB"}));
}

// Picking index 5 and returning to 0 still enables Apply and Cancel: a choice in the zone combo
// marks the group changed whatever the final value.
void MainWindowTest::ZoneChoiceMarksChangedWithoutComparing() {
    MainWindowRig rig;
    rig.Open();
    QComboBox* zone = rig.Combo("TimeZone");
    zone->setCurrentIndex(5);
    zone->setCurrentIndex(0);
    QVERIFY(rig.Button("ApplyButton")->isEnabled());
    QVERIFY(rig.Button("CancelButton")->isEnabled());
}

// Group B is stored with clocks "4,7", zone 15, daylight 12 and text "HALL", so the clean switch
// has visible values to show.
void MainWindowTest::SwitchingGroups() {
    MainWindowRig rig;
    rig.Store('B', "4,7\t15\t12\tHALL\t0");
    rig.Open();
    QComboBox* letter = rig.Combo("GroupLetter");

    // Clean: the switch shows the group and writes its letter every time.
    letter->setFocus();
    QTest::keyClick(letter, Qt::Key_Down);
    QCOMPARE(rig.Combo("GroupClockNumbers")->currentText(), QString("4,7"));
    QCOMPARE(rig.Combo("TextDisplay")->currentText(), QString("HALL"));
    QCOMPARE(rig.settings.values["Group"], std::string("B"));
    QVERIFY(!rig.Button("ApplyButton")->isEnabled());

    // Pending: refused, the letter goes back and the edits stay.
    rig.TypeInto(rig.Duration(), "90");
    // With an edit pending, the switch is refused with the message below. The letter combo returns
    // to B, and ShownGroup stays 1, B's zero-based index from A.
    letter->setFocus();
    QTest::keyClick(letter, Qt::Key_Down);
    QCOMPARE(rig.boxes.shown.size(), size_t(1));
    QCOMPARE(rig.boxes.shown[0].text,
             std::string("Please CANCEL or APPLY your changes\rbefore changing the Group Letter Selection"));
    QCOMPARE(letter->currentText(), QString("B"));
    QCOMPARE(rig.Duration()->text(), QString("00:01:30"));
    QVERIFY(rig.Button("ApplyButton")->isEnabled());
    QCOMPARE(rig.window->ShownGroup(), int16_t(1));
}

void MainWindowTest::HistoriesLoadAndSaveTenEntries() {
    MainWindowRig rig;
    // Pieces are split on TAB and trimmed, and the empty third piece is dropped. Only ten pieces
    // are taken, so "9\t10" stays one entry.
    rig.settings.values["ClockNumberHistory"] = "1\t 2 \t\t3\t4\t5\t6\t7\t8\t9\t10";
    rig.settings.values["TextDisplayHistory"] = "";
    frmMain& window = rig.Open();
    // The tenth piece takes the rest of the text, its TAB as a blank: no entry ever holds one.
    QCOMPARE(rig.Items("GroupClockNumbers"), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9 10"}));
    QCOMPARE(rig.Combo("GroupClockNumbers")->currentText(), QString(""));

    // Twelve texts go in, newest on top. The save keeps the first ten, T12 down to T3, and drops
    // T1 and T2.
    for (const char* text : {"T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8", "T9", "T10", "T11", "T12"})
        window.AddTextHistory(text);
    window.SaveWindowSettings();
    QCOMPARE(rig.settings.values["TextDisplayHistory"],
             std::string("T12\tT11\tT10\tT9\tT8\tT7\tT6\tT5\tT4\tT3"));
    // The clock history is saved back cleaned: " 2 " trimmed, the empty piece gone, "9 10" as one
    // entry.
    QCOMPARE(rig.settings.values["ClockNumberHistory"], std::string("1\t2\t3\t4\t5\t6\t7\t8\t9 10"));

    // A second save with unchanged histories writes no key at all.
    rig.settings.writes.clear();
    window.SaveWindowSettings();
    QVERIFY(rig.settings.writes.empty());
}

// Exit runs the close-others action and hides the window. It stores the position in twips, while
// the typed "EDITED" is dropped unapplied.
void MainWindowTest::CloseSavesPositionAndHistories() {
    MainWindowRig rig;
    frmMain& window = rig.Open();
    window.move(TwipsToPixels(1500), TwipsToPixels(900));
    rig.TypeInto(rig.Combo("TextDisplay"), "EDITED");
    bool othersClosed = false;
    window.SetCloseOthersAction([&] { othersClosed = true; });
    rig.Button("ExitButton")->click();
    QVERIFY(othersClosed);
    QVERIFY(!window.isVisible());
    // The expected value goes twips→pixels→twips because pixel rounding need not give 1500 back.
    QCOMPARE(rig.settings.values["MainLeft"], std::to_string(PixelsToTwips(TwipsToPixels(1500))));
    QCOMPARE(rig.settings.values["MainTop"], std::to_string(PixelsToTwips(TwipsToPixels(900))));
    // Edits that were not applied are dropped without a question.
    QVERIFY(rig.boxes.shown.empty());
    QVERIFY(!rig.Wrote("Group-A"));
}

// Closing while minimised leaves the stored 100/200 untouched, yet the history is still saved.
void MainWindowTest::MinimisedCloseKeepsPosition() {
    MainWindowRig rig;
    rig.settings.values["MainLeft"] = "100";
    rig.settings.values["MainTop"] = "200";
    frmMain& window = rig.Open();
    window.AddTextHistory("KEPT");
    window.setWindowState(Qt::WindowMinimized);
    window.close();
    QCOMPARE(rig.settings.values["MainLeft"], std::string("100"));
    QCOMPARE(rig.settings.values["MainTop"], std::string("200"));
    QCOMPARE(rig.settings.values["TextDisplayHistory"], std::string("KEPT"));
}

// Group A's stored text "OLD" is what Esc must restore and what Enter must replace.
void MainWindowTest::EnterAndEscape() {
    MainWindowRig rig;
    rig.Store('A', "1-2\t0\t0\tOLD\t0");
    rig.Open();
    QComboBox* text = rig.Combo("TextDisplay");
    // Clean: Esc and Enter do nothing.
    text->setFocus();
    // In a clean window Esc and Enter do nothing and send no datagram.
    QTest::keyClick(text, Qt::Key_Escape);
    QTest::keyClick(text, Qt::Key_Return);
    QVERIFY(rig.udp.datagrams.empty());

    rig.TypeInto(text, "NEW");
    QTest::keyClick(text, Qt::Key_Escape);
    QCOMPARE(text->currentText(), QString("OLD"));
    QVERIFY(!rig.Button("ApplyButton")->isEnabled());

    rig.TypeInto(text, "NEW");
    // Enter in the box applies at once: the text reaches both Groups and SendGroups and Apply goes
    // back to disabled.
    QTest::keyClick(text, Qt::Key_Return);
    QCOMPARE(rig.tables.Groups[0].DisplayText, std::string("NEW"));
    QCOMPARE(rig.tables.SendGroups[0].DisplayText, std::string("NEW"));
    QVERIFY(!rig.Button("ApplyButton")->isEnabled());
}

void MainWindowTest::CancelLeavesNoButtonForEnter_data() {
    QTest::addColumn<bool>("byEnter");
    QTest::newRow("Cancel clicked") << false;
    QTest::newRow("Enter on Cancel") << true;
}

// Cancel restores "OLD", disables Apply and returns focus to the letter. After that, Enter and Esc
// find no enabled default button to press, so the window stays open, no message appears and
// Group-A is never written.
void MainWindowTest::CancelLeavesNoButtonForEnter() {
    QFETCH(bool, byEnter);
    MainWindowRig rig;
    rig.Store('A', "1-2\t0\t0\tOLD\t0");
    frmMain& window = rig.Open();
    rig.TypeInto(rig.Combo("TextDisplay"), "NEW");
    QPushButton* cancel = rig.Button("CancelButton");
    if (byEnter) {
        cancel->setFocus();
        QTest::keyClick(cancel, Qt::Key_Return);
    } else {
        QTest::mouseClick(cancel, Qt::LeftButton);
    }
    QCOMPARE(rig.Combo("TextDisplay")->currentText(), QString("OLD"));
    QVERIFY(!rig.Button("ApplyButton")->isEnabled());
    // The focus is back where it starts, as after Apply.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rig.Combo("GroupLetter")));

    PressKey(rig, Qt::Key_Return);
    PressKey(rig, Qt::Key_Escape);
    PressKey(rig, Qt::Key_Return);
    QVERIFY(window.isVisible());
    QVERIFY(rig.boxes.shown.empty());
    QVERIFY(!rig.Wrote("Group-A"));
}

void MainWindowTest::EnterPressesTheFocusedButton_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("Exit") << "ExitButton";
    QTest::newRow("Presets") << "PresetsButton";
    QTest::newRow("Help") << "HelpButton";
}

// Enter presses the focused button instead of the default Apply. Presets is answered with an empty
// optional, meaning nothing was chosen. Exit hides the window, the other two keep it shown.
void MainWindowTest::EnterPressesTheFocusedButton() {
    QFETCH(QString, button);
    MainWindowRig rig;
    frmMain& window = rig.Open();
    int presets = 0;
    int help = 0;
    window.SetPresetsAction([&] {
        ++presets;
        return std::optional<PresetChoice>();
    });
    window.SetHelpAction([&](QWidget*) { ++help; });
    QPushButton* pressed = rig.Button(button.toLatin1().constData());
    pressed->setFocus();
    QTest::keyClick(pressed, Qt::Key_Return);
    QCOMPARE(window.isVisible(), button != "ExitButton");
    QCOMPARE(presets, button == "PresetsButton" ? 1 : 0);
    QCOMPARE(help, button == "HelpButton" ? 1 : 0);
}

void MainWindowTest::TextFromTheProgramLosesTabsAndLineEnds() {
    MainWindowRig rig;
    rig.Store('A', "1-2\t0\t0\tOLD\t0");
    rig.Open();
    QComboBox* text = rig.Combo("TextDisplay");
    // TAB, CR and LF each become one blank: "WEL\tCOME\r\n" turns into "WEL COME" followed by two
    // blanks. The history entry is trimmed, but the applied and stored text keeps both trailing
    // blanks.
    text->setEditText("WEL\tCOME\r\n");
    QCOMPARE(text->currentText(), QString("WEL COME  "));
    QCOMPARE(rig.Items("TextDisplay").value(0), QString("WEL COME"));
    QVERIFY(rig.Button("ApplyButton")->isEnabled());
    rig.Button("ApplyButton")->click();
    QCOMPARE(rig.tables.Groups[0].DisplayText, std::string("WEL COME  "));
    QCOMPARE(rig.settings.values["Group-A"], std::string("1-2\t0\t0\tWEL COME  \t0"));
}

// A history damaged by an earlier run holds TABs in its tenth piece, which
// keeps them as blanks. The entry chosen from the list and applied must not
// damage the group, which is checked after a restart from the settings file.
void MainWindowTest::DamagedHistoryEntryCannotDamageTheGroup() {
    QTemporaryDir config;
    // The config location is pointed at a fresh temporary directory before any store is built, so
    // both stores in this test share it.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    {
        QtSettingsStore store;
        store.Write("Group-A", "1-2\t3\t4\tOLD\t0");
        store.Write("TextDisplayHistory", "T1\tT2\tT3\tT4\tT5\tT6\tT7\tT8\tT9\tT10\tT11\tT12");
        MainWindowRig rig;
        // The rig is given the real store, so Apply writes into the settings file.
        rig.fileStore = &store;
        rig.Open();
        QComboBox* text = rig.Combo("TextDisplay");
        // Twelve stored pieces load as ten entries, the tenth holding "T10 T11 T12", with the
        // shown "OLD" on top.
        QCOMPARE(rig.Items("TextDisplay").size(), 11);  // the ten stored and the shown "OLD" on top
        text->setFocus();
        // Eleven Down presses step from "OLD" to the last entry, the joined tenth piece.
        for (int i = 0; i < 11; ++i) QTest::keyClick(text, Qt::Key_Down);
        QCOMPARE(text->currentText(), QString("T10 T11 T12"));
        QVERIFY(rig.Button("ApplyButton")->isEnabled());
        rig.Button("ApplyButton")->click();
        QCOMPARE(store.Read("Group-A", ""), std::string("1-2\t3\t4\tT10 T11 T12\t0"));
    }
    QtSettingsStore store;
    MainWindowRig restarted;
    restarted.fileStore = &store;
    restarted.Open();
    QCOMPARE(restarted.tables.Groups[0].DisplayText, std::string("T10 T11 T12"));
    QCOMPARE(restarted.tables.Groups[0].ZoneIndex, int16_t(3));
    QCOMPARE(restarted.Combo("TextDisplay")->currentText(), QString("T10 T11 T12"));
    const QStringList history = restarted.Items("TextDisplay");
    // After the restart no history entry holds a TAB, and the saved history has exactly 9 TABs,
    // that is ten entries.
    QVERIFY(history.size() <= 11);
    for (const QString& entry : history) QVERIFY2(!entry.contains('\t'), qPrintable(entry));
    const std::string stored = store.Read("TextDisplayHistory", "");
    QCOMPARE(std::count(stored.begin(), stored.end(), '\t'), 9);
}

// Each box and, for editable combos, its line edit carries its caption as accessible name. Exactly
// one label relation points at a label with that caption.
void MainWindowTest::ScreenReaderHearsTheLabels() {
    MainWindowRig rig;
    frmMain& window = rig.Open();
    const std::pair<const char*, QString> kBoxes[] = {
        {"GroupLetter", "Group Letter"}, {"GroupClockNumbers", "Group Clock Numbers"},
        {"TimeZone", "Time Zone"},       {"Daylight", "Daylight Savings"},
        {"TextDisplay", "Text Display"}, {"Duration", "Duration"},
    };
    for (const auto& [name, caption] : kBoxes) {
        auto* box = window.findChild<QWidget*>(name);
        QVERIFY2(box, name);
        QCOMPARE(box->accessibleName(), caption);
        if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->lineEdit())
            QCOMPARE(combo->lineEdit()->accessibleName(), caption);
        // The caption label is the box's label for assistive tools.
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(box);
        QVERIFY(access);
        const auto labels = access->relations(QAccessible::Label);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first().first->text(QAccessible::Name).trimmed(), caption);
    }
    // No access keys were added with the labels.
    for (QLabel* label : window.findChildren<QLabel*>()) QVERIFY(!label->text().contains('&'));
}

// The 20-character text starts with the cursor at 0 while the box is unfocused.
void MainWindowTest::UnfocusedBoxesShowTheStartOfTheirText() {
    MainWindowRig rig;
    rig.Store('A', "1\t0\t0\tABCDEFGHIJKLMNOPQRST\t0");
    rig.Open();
    QLineEdit* edit = rig.Combo("TextDisplay")->lineEdit();
    QCOMPARE(edit->cursorPosition(), 0);
    // Applied with Enter in the box: the group is shown again and the focus
    // moves on, leaving the box at the start of its text.
    rig.TypeInto(rig.Combo("TextDisplay"), "ABCDEFGHIJKLMNOPQRSU");
    QTest::keyClick(rig.Combo("TextDisplay"), Qt::Key_Return);
    QCOMPARE(rig.tables.Groups[0].DisplayText, std::string("ABCDEFGHIJKLMNOPQRSU"));
    // After Enter applies, focus returns to the letter and the text box shows its start again.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rig.Combo("GroupLetter")));
    QCOMPARE(edit->cursorPosition(), 0);
    // Left by Tab after typing: the same.
    rig.TypeInto(rig.Combo("TextDisplay"), "ZYXWVUTSRQPONMLKJIHG");
    QTest::keyClick(rig.Combo("TextDisplay"), Qt::Key_Tab);
    // Tab moves focus on to Duration, and the text box again shows its start.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rig.Duration()));
    QCOMPARE(edit->cursorPosition(), 0);
}

// The values shown already still count as an edit; a text with a TAB is
// cleaned like any text the program sets, and joins the history.
void MainWindowTest::ChosenPresetIsShownAndMarksTheGroupChanged() {
    MainWindowRig rig;
    rig.Store('A', "1-2\t8\t30\tWELCOME\t0");
    frmMain& window = rig.Open();
    // The choice equals what group A already shows, yet opening Presets still marks the group
    // changed and enables Apply.
    PresetChoice choice{8, 30, "WELCOME"};
    int opened = 0;
    window.SetPresetsAction([&] {
        ++opened;
        return std::optional(choice);
    });
    QVERIFY(!rig.Button("ApplyButton")->isEnabled());
    rig.Button("PresetsButton")->click();
    QCOMPARE(opened, 1);
    QVERIFY(rig.Button("ApplyButton")->isEnabled());
    QCOMPARE(rig.Combo("TimeZone")->currentIndex(), 8);
    QCOMPARE(rig.Combo("TextDisplay")->currentText(), QString("WELCOME"));
    QCOMPARE(rig.Items("TextDisplay").value(0), QString("WELCOME"));

    // A TAB in the chosen text is cleaned to one blank like any text the program sets, and the
    // cleaned text goes to the top of the history.
    choice = PresetChoice{3, 5, "WEL\tCOME"};
    rig.Button("PresetsButton")->click();
    QCOMPARE(rig.Combo("TimeZone")->currentIndex(), 3);
    QCOMPARE(rig.Combo("Daylight")->currentIndex(), 5);
    QCOMPARE(rig.Combo("TextDisplay")->currentText(), QString("WEL COME"));
    QCOMPARE(rig.Items("TextDisplay").value(0), QString("WEL COME"));
    // After a choice, focus returns to the letter combo.
    QCOMPARE(window.focusWidget(), static_cast<QWidget*>(rig.Combo("GroupLetter")));
    // Nothing reaches the group until Apply.
    QCOMPARE(rig.tables.Groups[0].DisplayText, std::string("WELCOME"));
    QCOMPARE(rig.tables.Groups[0].ZoneIndex, int16_t(8));
}

// QTEST_MAIN supplies main(), and the moc include is needed because a Q_OBJECT class is declared
// in this .cpp.
QTEST_MAIN(MainWindowTest)
#include "frmMain_test.moc"
