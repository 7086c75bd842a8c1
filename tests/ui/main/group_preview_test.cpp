// The preview of what a group's clocks will show, in the real main window.
#include <QLabel>
#include <QStyleOptionComboBox>
#include <QTextLayout>
#include <QTimeZone>

#include "core/daylight_rules.h"
#include "core/zone_tables.h"
#include "main_window_rig.h"
#include "ui/eliding_combo.h"
#include "ui/extra/summary_text.h"
#include "ui/main/group_preview.h"

namespace {

// Fixed moment for every preview: 09:27 on 13 Dec 2026. A UTC+0 zone shows it unchanged, UTC-5
// gives 04:27, and UTC+11 gives 20:27 the same day.
const qint64 kNow = SecondsFromCivil(2026, 12, 13, 9, 27);

// Moves a drop-down list to a position with the keyboard, as the operator would.
void ChooseWithKeys(QComboBox* list, int position) {
    // Focus first, so the key clicks reach this list rather than whichever control had focus.
    list->setFocus();
    // Home starts from index 0 whatever was selected, so the number of Down presses equals the
    // target position.
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < position; ++i) QTest::keyClick(list, Qt::Key_Down);
    // Fails if any Down press did not move one step, so the position asserted is the one the
    // operator would reach.
    QCOMPARE(list->currentIndex(), position);
}

}  // namespace

class GroupPreviewTest : public QObject {
    Q_OBJECT
private slots:
    void UsRuleShowsTheNextChanges();
    void NamedEntriesSendingCodeZeroSayTheClocksWillNotChange();
    void ClocksOffSaysSo();
    void NoteNamesThisComputersZone();
    void LinesKeepClearOfTheControls();
    void ZoneNamesAreNeverBrokenAcrossLines();
    void LongDaylightLabelsAreElidedInTheMiddle();

private:
    // A line as the operator reads it: the word joiners that hold a zone's name together are not seen.
    static QString Line(MainWindowRig& rig, const char* name) {
        // U+2060 is stripped so that expected strings can be written without the joiners.
        return rig.Find<QLabel>(name)->text().remove(QChar(0x2060));
    }
    // The default empty QTimeZone gives no comparison zone, so ZoneNote stays empty in those
    // tests.
    static GroupPreviewLines* Preview(MainWindowRig& rig, const QTimeZone& reference = {}) {
        auto* preview = rig.window->findChild<GroupPreviewLines*>();
        // Pins the preview's clock to kNow so the shown times do not depend on when the test runs.
        preview->SetNowSource([] { return kNow; });
        preview->SetReferenceZone(reference);
        return preview;
    }
};

void GroupPreviewTest::UsRuleShowsTheNextChanges() {
    MainWindowRig rig;
    // The stored record's second and third fields start at 0. The apply check below shows they
    // become the chosen zone and daylight positions.
    rig.Store('A', "1\t0\t0\t\t0");
    rig.Open();
    Preview(rig);
    ChooseWithKeys(rig.Combo("TimeZone"), 8);
    ChooseWithKeys(rig.Combo("Daylight"), 30);
    QCOMPARE(Line(rig, "ClockPreview"),
             QStringLiteral("Clocks show 04:27 on Sun 13 Dec 2026 (UTC-5, standard time)"));
    // Both upcoming changes are listed, with the local clock jump of each shown by an arrow.
    QCOMPARE(Line(rig, "DaylightPreview"),
             QStringLiteral("Next: 14 Mar 2027 02:00 \u2192 03:00, 7 Nov 2027 02:00 \u2192 01:00"));
    QCOMPARE(Line(rig, "ZoneNote"), QString());
    QCOMPARE(rig.Combo("Daylight")->toolTip(),
             QStringLiteral("Clocks show 04:27 on Sun 13 Dec 2026 (UTC-5, standard time)\n"
                            "Next: 14 Mar 2027 02:00 \u2192 03:00, 7 Nov 2027 02:00 \u2192 01:00"));
    // Both lists carry the same tool tip: the clock line and the daylight line joined by a
    // newline.
    QCOMPARE(rig.Combo("TimeZone")->toolTip(), rig.Combo("Daylight")->toolTip());

    // What is applied, stored and sent is the choice, not the preview.
    rig.Button("ApplyButton")->click();
    // The record keeps positions 8 and 30, not the preview text.
    QCOMPARE(rig.settings.values["Group-A"], std::string("1\t8\t30\t\t0"));
    const std::vector<uint8_t>& packet = rig.udp.datagrams.back();
    // Byte 10 carries 27 for zone position 8, and byte 11 carries the daylight position itself.
    QCOMPARE(int(packet[10]), 27);
    QCOMPARE(int(packet[11]), 30);
}

void GroupPreviewTest::NamedEntriesSendingCodeZeroSayTheClocksWillNotChange() {
    MainWindowRig rig;
    rig.Store('A', "1\t8\t30\t\t0");
    rig.Open();
    Preview(rig);
    // Starts from a working US rule, so the change to the code-0 message is seen for each entry.
    QVERIFY(Line(rig, "DaylightPreview").startsWith(QStringLiteral("Next: 14 Mar 2027")));
    // Each of these named entries sends code 0. The clock line stays at standard time because no
    // daylight shift will be applied.
    for (int position : {5, 1, 9}) {
        ChooseWithKeys(rig.Combo("Daylight"), position);
        QCOMPARE(Line(rig, "DaylightPreview"),
                 QStringLiteral("Sends code 0: the clocks will not change for daylight saving"));
        QCOMPARE(Line(rig, "ClockPreview"),
                 QStringLiteral("Clocks show 04:27 on Sun 13 Dec 2026 (UTC-5, standard time)"));
    }
    ChooseWithKeys(rig.Combo("Daylight"), 5);
    // Choosing such an entry is explained only by the preview line, with no message box.
    QVERIFY(rig.boxes.shown.empty());  // no message box
    QVERIFY(rig.Combo("Daylight")->toolTip().contains(QStringLiteral("Sends code 0")));

    rig.Button("ApplyButton")->click();
    QCOMPARE(rig.settings.values["Group-A"], std::string("1\t8\t5\t\t0"));
    // The tables keep position 5 even though the packet below carries 0 in byte 11.
    QCOMPARE(rig.tables.Groups[0].DaylightIndex, int16_t(5));
    const std::vector<uint8_t>& packet = rig.udp.datagrams.back();
    QCOMPARE(int(packet[10]), 27);
    QCOMPARE(int(packet[11]), 0);
    // The summary names the entry as chosen.
    const QString summary = QString::fromLatin1(BuildSummaryText(rig.tables.Groups));
    // The summary is checked for the entry's own label rather than for anything saying code 0.
    QVERIFY(summary.contains(QString::fromLatin1(DaylightLabel(5))));
}

void GroupPreviewTest::ClocksOffSaysSo() {
    MainWindowRig rig;
    // With no stored record, zone position 0 is selected, which the preview reports as switched
    // off with an empty daylight line.
    rig.Open();  // every empty group has "(16) CLOCK OFF"
    Preview(rig);
    QCOMPARE(rig.Combo("TimeZone")->currentIndex(), 0);
    QCOMPARE(Line(rig, "ClockPreview"), QStringLiteral("The clocks of this group are switched off"));
    QCOMPARE(Line(rig, "DaylightPreview"), QString());
    // Position 13 is a UTC+0 zone, so the clock line shows kNow's 09:27 unchanged.
    ChooseWithKeys(rig.Combo("TimeZone"), 13);
    QCOMPARE(Line(rig, "ClockPreview"),
             QStringLiteral("Clocks show 09:27 on Sun 13 Dec 2026 (UTC+0, standard time)"));
    QCOMPARE(Line(rig, "DaylightPreview"), QStringLiteral("No daylight-saving changes"));
}

void GroupPreviewTest::NoteNamesThisComputersZone() {
    const QTimeZone sydney("Australia/Sydney");
    // Without tzdata the zone would be invalid, and the note comparison could not be made.
    QVERIFY2(sydney.isValid(), "the system's time-zone database (tzdata) is missing");
    MainWindowRig rig;
    rig.Store('A', "1\t24\t31\t\t0");
    rig.Open();
    Preview(rig, sydney);
    // 09:27 plus 11 hours is 20:27 on the same day, shown as daylight saving.
    QCOMPARE(Line(rig, "ClockPreview"),
             QStringLiteral("Clocks show 20:27 on Sun 13 Dec 2026 (UTC+11, daylight saving)"));
    // Here the two rules differ only in the end of daylight saving, by one hour.
    QCOMPARE(Line(rig, "ZoneNote"), QStringLiteral("Ends 1 hour earlier than Australia/Sydney"));
    QVERIFY(rig.Combo("TimeZone")
                ->toolTip()
                .endsWith(QStringLiteral("\nEnds 1 hour earlier than Australia/Sydney")));
    // Position 32 also differs in its start, so the note names both differences.
    ChooseWithKeys(rig.Combo("Daylight"), 32);
    QCOMPARE(Line(rig, "ZoneNote"),
             QStringLiteral("Starts 1 week earlier and ends 1 hour earlier than Australia/Sydney"));
    // Another standard offset: no comparison.
    ChooseWithKeys(rig.Combo("TimeZone"), 22);
    // With a zone whose standard offset differs from the reference, the note is empty.
    QCOMPARE(Line(rig, "ZoneNote"), QString());
}

void GroupPreviewTest::LinesKeepClearOfTheControls() {
    MainWindowRig rig;
    // Position 32 with Sydney as reference gives the longest note, "Starts … and ends …", to test
    // the layout.
    rig.Store('A', "1\t24\t32\t\t0");
    rig.Open();
    Preview(rig, QTimeZone("Australia/Sydney"));
    const QList<QWidget*> children = rig.window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const char* name : {"ClockPreview", "DaylightPreview", "ZoneNote"}) {
        const QLabel* line = rig.Find<QLabel>(name);
        // Geometry is in the window's coordinates, so the label must lie wholly inside its client
        // area.
        QVERIFY(rig.window->rect().contains(line->geometry()));
        for (const QWidget* other : children) {
            // Hidden widgets may keep stale geometry, so only visible siblings count as overlaps.
            if (other == line || !other->isVisible()) continue;
            QVERIFY2(!other->geometry().intersects(line->geometry()),
                     qPrintable(QStringLiteral("%1 overlaps %2 (%3)")
                                    .arg(name, other->objectName(), other->property("text").toString())));
        }
        // Each line is shown whole.
        QVERIFY2(line->toolTip().isEmpty(), name);
        // For a wrapping label, the height needed at its current width must fit the height it was
        // given.
        if (line->wordWrap()) QVERIFY2(line->heightForWidth(line->width()) <= line->height(), name);
    }
}

// Wherever the note wraps, the zone's name stays whole on one line.
void GroupPreviewTest::ZoneNamesAreNeverBrokenAcrossLines() {
    MainWindowRig rig;
    // The preview is fed a US-style rule, and each reference zone below yields a note ending with
    // the zone's name.
    rig.Store('A', "1\t8\t12\t\t0");
    rig.Open();
    for (const char* id : {"America/New_York", "America/Port-au-Prince", "America/Indiana/Indianapolis"}) {
        const QTimeZone zone(id);
        QVERIFY2(zone.isValid(), id);
        Preview(rig, zone);
        const QLabel* note = rig.Find<QLabel>("ZoneNote");
        const QString shown = note->text();
        const QString name = QString::fromLatin1(id);
        QVERIFY2(Line(rig, "ZoneNote").endsWith(name), qPrintable(Line(rig, "ZoneNote")));
        // Counts the joiners Line removed and adds them to the name's index in the stripped text,
        // to place the name within the raw text that is laid out.
        const qsizetype nameStart =
            shown.size() - Line(rig, "ZoneNote").size() + Line(rig, "ZoneNote").indexOf(name);
        // Sweeps 171 widths, 60 to 400 px in 2 px steps, so every wrap point the name could meet
        // is tried.
        for (int width = 60; width <= 400; width += 2) {
            // The layout uses the raw text with its joiners and the label's font, as the label
            // itself would wrap it.
            QTextLayout layout(shown, note->font());
            QTextOption option;
            option.setWrapMode(QTextOption::WordWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                const int end = line.textStart() + line.textLength();
                // A line may end before the name or at the very end of the text, never inside the
                // name.
                QVERIFY2(end <= nameStart || end >= shown.size(),
                         qPrintable(QStringLiteral("%1 px: a line ends with \"%2\"")
                                        .arg(width)
                                        .arg(shown.mid(line.textStart(), line.textLength()))));
            }
            layout.endLayout();
        }
    }
}

// A daylight-saving entry longer than its list shows its start and its end,
// the middle elided, and the list's tool tip names it whole.
void GroupPreviewTest::LongDaylightLabelsAreElidedInTheMiddle() {
    MainWindowRig rig;
    rig.Open();
    Preview(rig);
    // Null if the list is a plain QComboBox, which the next check rejects.
    auto* daylight = qobject_cast<ElidingComboBox*>(rig.Combo("Daylight"));
    QVERIFY(daylight);
    int elided = 0;
    for (int position = 0; position < daylight->count(); ++position) {
        ChooseWithKeys(daylight, position);
        const QString label = daylight->currentText();
        const QString shown = daylight->ShownText();
        QStyleOptionComboBox option;
        option.initFrom(daylight);
        // Measures the edit field of a non-editable list, the area that ShownText must fit.
        option.editable = false;
        const QRect field = daylight->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                              QStyle::SC_ComboBoxEditField, daylight);
        // Every entry, elided or not, must fit that field at the list's font.
        QVERIFY2(daylight->fontMetrics().horizontalAdvance(shown) <= field.width(), qPrintable(shown));
        if (shown == label) {
            // An entry shown whole does not repeat its label at the start of the tool tip.
            QVERIFY2(!daylight->toolTip().startsWith(label.trimmed()), qPrintable(label));
            continue;
        }
        ++elided;
        const qsizetype dots = shown.indexOf(QChar(0x2026));
        // At least five characters must remain on each side of the ellipsis, so both the start and
        // the end stay readable.
        QVERIFY2(dots > 4 && dots < shown.size() - 4, qPrintable(shown));
        // The text before the ellipsis is the label's start, and the text after it is the label's
        // end.
        QVERIFY(label.startsWith(shown.left(dots)));
        QVERIFY(label.endsWith(shown.mid(dots + 1)));
        QVERIFY2(daylight->toolTip().startsWith(label.trimmed() + QLatin1Char('\n')),
                 qPrintable(daylight->toolTip()));
    }
    // (21) and (23) at least, the longest entries.
    QVERIFY(elided >= 2);
    // Entry 21 is elided; its shown start and end are checked.
    ChooseWithKeys(daylight, 21);
    QVERIFY(daylight->Elided());
    QVERIFY(daylight->ShownText().startsWith(QStringLiteral("(21) 1st Sunday in Mar.")));
    QVERIFY(daylight->ShownText().endsWith(QStringLiteral("0159-0100")));
}

QTEST_MAIN(GroupPreviewTest)
#include "group_preview_test.moc"
