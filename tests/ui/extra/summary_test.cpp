/*
 * Checks the group summary: BuildSummaryText turns a GroupTable into fixed-width text rows ended
 * by CR LF, and frmSummary shows that text in a read-only box. Group builds a GroupRecord from a
 * clock list, zone and daylight positions, display text and a duration in seconds, and it aborts
 * the run if the clock list does not parse. The data rows compare whole texts. Each column is at
 * least 10 wide, grows when a cell needs more room and is followed by one blank. A group without
 * clocks gets no row.
 */
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QtTest>
#include <string>

#include "core/clock_text.h"
#include "core/zone_tables.h"
#include "ui/extra/frmSummary.h"
#include "ui/extra/summary_text.h"
#include "ui/twips.h"

// Both types are data columns below, so they must be known to the meta-type system.
Q_DECLARE_METATYPE(GroupTable)
Q_DECLARE_METATYPE(std::string)

namespace {

std::string Blanks(size_t count) {
    return std::string(count, ' ');
}

GroupRecord Group(const char* clocks, int16_t zone, int16_t daylight, const char* text, int32_t duration) {
    GroupRecord group;
    // A non-empty result from ParseClockList counts as a parse failure and stops the whole run,
    // since bad test data would make every comparison meaningless.
    if (!ParseClockList(group.Clocks, clocks).empty()) qFatal("bad clock list in test data: %s", clocks);
    group.ZoneIndex = zone;
    group.DaylightIndex = daylight;
    group.DisplayText = text;
    group.Duration = duration;
    return group;
}

// Headings and rule with every column 10 wide.
const std::string kNarrowHeadings =
    "Group      Clock      Time       Daylight   Text       Display    \r\n"
    "Letter     Numbers    Zone       Savings    Display    Duration   \r\n"
    "======     =======    ====       ========   =======    ========   \r\n";

}  // namespace

class SummaryTest : public QObject {
    Q_OBJECT

private slots:
    void Text_data();
    void Text();
    void RowsAllHaveTheSameLength();
    void WindowShowsTheTableReadOnlyAndFollowsItsSize();
    void SameTextAtEveryOpeningOfUnchangedGroups();
};

void SummaryTest::Text_data() {
    QTest::addColumn<GroupTable>("groups");
    QTest::addColumn<std::string>("expected");

    QTest::newRow("no group has clocks: headings only, every column 10 wide")
        << GroupTable{} << kNarrowHeadings;

    {
        GroupTable groups{};
        groups[2].DisplayText = "TEXT WITHOUT CLOCKS";  // gets no row and widens nothing
        groups[2].Duration = 36000000;
        QTest::newRow("a group with text but no clocks gets no row") << groups << kNarrowHeadings;
    }

    {
        // Clock list of 30 characters: column 1 is 32 wide in every row.
        // "(16) CLOCK OFF" widens column 2 to 16, "(0) none " column 3 to 11.
        GroupTable groups{};
        // Group 0 becomes row A. Zone and daylight position 0 show as (16) CLOCK OFF and (0) none,
        // and a zero duration prints as a plain 0.
        groups[0] = Group("0,2,4,6,8,10,12,14,16,18,20,22", 0, 0, "LOBBY", 0);
        const std::string expected =
            "Group      Clock" + Blanks(27) + " Time" + Blanks(12) +
            " Daylight    Text       Display    \r\n" + "Letter     Numbers" + Blanks(25) + " Zone" +
            Blanks(12) + " Savings     Display    Duration   \r\n" + "======     =======" + Blanks(25) +
            " ====" + Blanks(12) + " ========    =======    ========   \r\n" +
            "A          0,2,4,6,8,10,12,14,16,18,20,22   (16) CLOCK OFF   (0) none    LOBBY      0          "
            "\r\n";
        QTest::newRow("30-character clock list widens column 1 to 32") << groups << expected;
    }

    {
        GroupTable groups{};
        // A duration of 90 seconds prints as 00:01:30, and zone position 28 shows as UTC+14,
        // numbered 14.
        groups[0] = Group("5", 28, 9, "", 90);
        const std::string expected =
            "Group      Clock      Time          Daylight           Text       Display    \r\n"
            "Letter     Numbers    Zone          Savings            Display    Duration   \r\n"
            "======     =======    ====          ========           =======    ========   \r\n"
            "A          5          (14) UTC+14   (9)  Forced hour              00:01:30   \r\n";
        QTest::newRow("empty display text gives a blank cell") << groups << expected;
    }

    {
        // Filled from Z back to A: the rows still come in letter order. A
        // duration of 10000 hours is cut to its first 10 characters; a zone
        // position outside the table shows as position 0.
        GroupTable groups{};
        // 36000000 seconds is 10000 hours, so 10000:00:00 is cut to 10000:00:0. Zone position 40
        // falls back to position 0, giving the same CLOCK OFF label as row A.
        groups[25] = Group("99", 13, 0, "ZULU", 36000000);
        groups[2] = Group("3-4", 40, 0, "C", 90);
        groups[0] = Group("1", 0, 0, "", 0);
        const std::string expected =
            "Group      Clock      Time" + Blanks(39) + " Daylight    Text       Display    \r\n" +
            "Letter     Numbers    Zone" + Blanks(39) + " Savings     Display    Duration   \r\n" +
            "======     =======    ====" + Blanks(39) + " ========    =======    ========   \r\n" +
            "A          1          (16) CLOCK OFF" + Blanks(29) + " (0) none" + Blanks(15) +
            "0          \r\n" + "C          3-4        (16) CLOCK OFF" + Blanks(29) +
            " (0) none    C          00:01:30   \r\n" +
            "Z          99         (0) UTC+0 (Zulu) GMT Greenwich Mean Time" + Blanks(3) +
            " (0) none    ZULU       10000:00:0 \r\n";
        QTest::newRow("rows in letter order, long duration cut") << groups << expected;
    }
}

void SummaryTest::Text() {
    QFETCH(GroupTable, groups);
    QFETCH(std::string, expected);
    // The comparison is between std::string values, so a stray character or a missing CR shows as
    // a mismatch.
    QCOMPARE(BuildSummaryText(groups), expected);
}

void SummaryTest::RowsAllHaveTheSameLength() {
    GroupTable groups{};
    // Group 4 is letter E, and 3723 seconds is 1 h 2 min 3 s, shown as 01:02:03.
    groups[4] = Group("0-99", 22, 21, "TWENTY CHARACTERS 20", 3723);
    const std::string text = BuildSummaryText(groups);
    // 10 + 1 + 6 + 1 + 57 + 1 + 100 + 1 + 22 + 1 + 10 + 1 blank, then CR LF.
    const std::string row = "E          0-99       " + ZoneLabel(22) + Blanks(2) + " " + DaylightLabel(21) +
                            Blanks(2) + " TWENTY CHARACTERS 20   01:02:03   \r\n";
    // The text ends with E's row, so its tail is compared with the expected row.
    QCOMPARE(text.substr(text.size() - row.size()), row);
    size_t start = 0;
    // Every line, headings and rule included, must have the same 215 characters before its CR LF;
    // a line without CR LF fails at once.
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        QVERIFY(end != std::string::npos);
        QCOMPARE(end - start, size_t{10 + 1 + 10 + 1 + 57 + 1 + 100 + 1 + 22 + 1 + 10 + 1});
        start = end + 2;
    }
}

void SummaryTest::WindowShowsTheTableReadOnlyAndFollowsItsSize() {
    GroupTable groups{};
    groups[1] = Group("7-9", 15, 5, "BERLIN", 0);
    frmSummary window(groups);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.windowTitle(), QStringLiteral("Velm Kronvex Summary"));
    QVERIFY(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    QCOMPARE(window.size(), QSize(TwipsToPixels(15390), TwipsToPixels(8070)));

    auto* box = window.findChild<QPlainTextEdit*>(QStringLiteral("Box"));
    QVERIFY(box);
    QVERIFY(box->isReadOnly());
    QVERIFY(box->textInteractionFlags() & Qt::TextSelectableByMouse);
    QCOMPARE(box->lineWrapMode(), QPlainTextEdit::NoWrap);
    QVERIFY(QFontInfo(box->font()).fixedPitch());
    // The editor returns line breaks as plain \n, so the CR LF pairs are turned into \n before
    // comparing.
    QCOMPARE(
        box->toPlainText(),
        QString::fromLatin1(BuildSummaryText(groups)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    // Typing changes nothing.
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("xyz"));
    QTest::keyClick(box, Qt::Key_Delete);
    QCOMPARE(box->toPlainText().left(5), QStringLiteral("Group"));
    QVERIFY(!box->toPlainText().contains(QStringLiteral("xyz")));

    window.resize(500, 300);
    // The box fills the window's new client size, starting 30 twips above the top edge.
    QCOMPARE(box->geometry(), QRect(0, TwipsToPixels(-30), 500, 300));
}

void SummaryTest::SameTextAtEveryOpeningOfUnchangedGroups() {
    GroupTable groups{};
    groups[0] = Group("1-3", 8, 30, "LOBBY", 5400);
    groups[11] = Group("50", 24, 31, "SYDNEY", 0);
    QString first;
    {
        // The first window is destroyed at the end of this block, so the second one is built
        // fresh.
        frmSummary window(groups);
        first = window.findChild<QPlainTextEdit*>(QStringLiteral("Box"))->toPlainText();
    }
    frmSummary again(groups);
    QCOMPARE(again.findChild<QPlainTextEdit*>(QStringLiteral("Box"))->toPlainText(), first);
    // Two calls on the same table give identical text, so the builder keeps no state between
    // calls.
    QCOMPARE(BuildSummaryText(groups), BuildSummaryText(groups));
}

QTEST_MAIN(SummaryTest)
#include "summary_test.moc"
