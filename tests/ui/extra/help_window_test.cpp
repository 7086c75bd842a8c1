// The help document stays readable under the desktop's palette, light or
// dark: every piece of text stands out from what lies behind it.

#include <QApplication>
#include <QPalette>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextTable>
#include <cmath>

#include "ui/extra/frmHelp.h"

namespace {

// Relative luminance from 0 (black) to 1 (white): each channel from 0 to 1 is linearised, divided
// by 12.92 at or below 0.03928 and put through the 2.4 power curve above it, then the channels are
// weighted so green counts most and blue least.
double Luminance(const QColor& colour) {
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

// The contrast ratio of two colours, 1 (none) to 21.
double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // Adding 0.05 to both sides keeps the ratio finite for black, and the larger luminance goes on
    // top, so argument order does not matter; black on white gives (1 + 0.05) / (0 + 0.05) = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Only the roles set here change; every other role keeps its default QPalette value.
QPalette DarkPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    palette.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    palette.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x38));
    palette.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xe8));
    palette.setColor(QPalette::Link, QColor(0x8a, 0xb4, 0xf8));
    palette.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    return palette;
}

QPalette LightPalette() {
    QPalette palette;
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xf0, 0xf0, 0xf0));
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Link, QColor(0x00, 0x00, 0xcc));
    return palette;
}

// Text pieces whose colour is too close to their background, as "text: ratio".
QStringList FaintTexts(QTextBrowser* browser) {
    QStringList faint;
    const QColor base = browser->palette().color(QPalette::Base);
    const QColor plain = browser->palette().color(QPalette::Text);
    QTextDocument* document = browser->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // The background is resolved from the outside in: palette Base, then the block's own
        // background, then a table cell's background, then the fragment's own background; each
        // replaces the one before only when it has a brush.
        QColor behind = base;
        if (block.blockFormat().background().style() != Qt::NoBrush)
            behind = block.blockFormat().background().color();
        QTextCursor cursor(block);
        // currentFrame gives the innermost frame at the block's start, so a cell colour counts
        // only for blocks that sit directly in a table.
        if (auto* table = qobject_cast<QTextTable*>(cursor.currentFrame())) {
            const QBrush cell = table->cellAt(cursor).format().background();
            if (cell.style() != Qt::NoBrush) behind = cell.color();
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Fragments that hold only whitespace show no ink, so they are not judged.
            if (fragment.text().trimmed().isEmpty()) continue;
            const QTextCharFormat format = fragment.charFormat();
            const QColor ink =
                format.foreground().style() != Qt::NoBrush ? format.foreground().color() : plain;
            const QColor under =
                format.background().style() != Qt::NoBrush ? format.background().color() : behind;
            const double ratio = Contrast(ink, under);
            // A fragment below 4.5 is reported with its first 30 characters and the ratio to one
            // decimal, so grey #777777 on white (about 4.48) fails but prints as 4.5.
            if (ratio < 4.5)
                faint << QStringLiteral("%1: %2").arg(fragment.text().left(30)).arg(ratio, 0, 'f', 1);
        }
    }
    return faint;
}

}  // namespace

class HelpWindowTest : public QObject {
    Q_OBJECT

private slots:
    void ReadableUnderThePalette_data();
    void ReadableUnderThePalette();
    void FollowsAPaletteChange();
};

void HelpWindowTest::ReadableUnderThePalette_data() {
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("light") << LightPalette();
    QTest::newRow("dark") << DarkPalette();
}

void HelpWindowTest::ReadableUnderThePalette() {
    QFETCH(QPalette, palette);
    // The palette is set before the window is built, so the help document is laid out under it
    // from the start.
    QApplication::setPalette(palette);
    frmHelp help(QStringLiteral(VK_HELP_DOCUMENT));
    help.show();
    auto* browser = help.findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"));
    QCOMPARE(browser->documentTitle(), QStringLiteral("VelmKronvex-M Help"));
    // Headings, links and table headings are among the texts looked at.
    QVERIFY(!browser->document()->find(QStringLiteral("Clock number lists")).isNull());
    const QStringList faint = FaintTexts(browser);
    // All faint pieces are joined into the failure message, one per line, so a single run names
    // every one of them.
    QVERIFY2(faint.isEmpty(), qPrintable(faint.join('\n')));
}

void HelpWindowTest::FollowsAPaletteChange() {
    QApplication::setPalette(LightPalette());
    frmHelp help(QStringLiteral(VK_HELP_DOCUMENT));
    help.show();
    // The palette changes only after the window is showing, so this checks that the already loaded
    // document follows the change.
    QApplication::setPalette(DarkPalette());
    auto* browser = help.findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"));
    // The palette reaches the browser through events, so QTRY_COMPARE keeps processing events
    // until Base matches or its timeout runs out.
    QTRY_COMPARE(browser->palette().color(QPalette::Base), DarkPalette().color(QPalette::Base));
    const QStringList faint = FaintTexts(browser);
    QVERIFY2(faint.isEmpty(), qPrintable(faint.join('\n')));
}

QTEST_MAIN(HelpWindowTest)
#include "help_window_test.moc"
