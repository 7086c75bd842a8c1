// The date panel in the user's language: run with a Russian locale, whose
// day and month names are not Latin-1.

#include <QLabel>
#include <QLocale>
#include <QTest>

#include "link/send_cycle.h"
#include "main_window_rig.h"
#include "platform/qt/qt_clocks.h"

class PanelLanguageTest : public QObject {
    Q_OBJECT

private slots:
    void DatePanelShowsTheNamesInFull();
};

void PanelLanguageTest::DatePanelShowsTheNamesInFull() {
    // The test depends on being run under a Russian system locale; under any other locale it fails
    // here instead of passing on Latin-1 names.
    QCOMPARE(QLocale::system().language(), QLocale::Russian);
    // No sender is needed, because only the panel's label is read.
    MainWindowRig rig(false);
    frmMain& window = rig.Open();
    QtClocks clocks;
    const DateTime local{2026, 12, 13, 14, 5, 9, 7};
    window.SetPanelText(3, FormatPanelDate(local, clocks));

    const QLocale russian(QLocale::Russian, QLocale::Russia);
    // Day 7 is Sunday in QLocale, matching 13 Dec 2026.
    const QString expected = russian.dayName(7, QLocale::ShortFormat) + ", " +
                             russian.monthName(12, QLocale::ShortFormat) + " 13, 2026";
    const QString shown = window.findChild<QLabel*>("Panel3")->text();
    QCOMPARE(shown, expected);
    // A '?' would mark a name character lost on its way to the panel.
    QVERIFY2(!shown.contains('?'), qPrintable(shown));
    // The day name leads the text, so a Cyrillic first character shows the names were not
    // replaced.
    QVERIFY(shown.at(0).script() == QChar::Script_Cyrillic);
}

QTEST_MAIN(PanelLanguageTest)
#include "panel_language_test.moc"
