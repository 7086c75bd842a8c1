// Every window at desktop fonts of 9, 10 and 11 points: every caption fits
// its control and no two controls overlap. The scale factor comes from the
// environment (QT_SCALE_FACTOR); CTest runs this at 1, 1.5 and 2.

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTest>

#include <algorithm>

#include "ui/twips.h"
#include "windows_rig.h"

namespace {

using namespace windows_rig;

// Example: "&Save && Exit" becomes "Save & Exit". Each "&&" is first swapped for character 1 so
// that removing '&' spares it, and is then turned back into a single '&'.
QString Caption(QString text) {
    // An access key's '&' is not shown; "&&" shows one '&'.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove('&');
    text.replace(QChar(1), QChar('&'));
    return text;
}

// What does not fit, as "name: reason" lines; empty when everything fits.
QStringList CaptionFaults(QWidget* window) {
    QStringList faults;
    // Covers descendants at every depth. Controls hidden within the window are skipped.
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (!control->isVisibleTo(window)) continue;
        const QString name = control->objectName().isEmpty()
                                 ? QString::fromLatin1(control->metaObject()->className())
                                 : control->objectName();
        // Uses the control's own metrics, so a font set on one control is what gets measured.
        const QFontMetrics metrics = control->fontMetrics();
        // A text that needs exactly the room fits. Example: needs 82x17, has 80x24 fails on width
        // alone.
        const auto fits = [&](const QString& text, QSize needed, QRect room) {
            if (needed.width() > room.width() || needed.height() > room.height())
                faults << QStringLiteral("%1 \"%2\": needs %3x%4, has %5x%6")
                              .arg(name, text)
                              .arg(needed.width())
                              .arg(needed.height())
                              .arg(room.width())
                              .arg(room.height());
        };
        if (auto* label = qobject_cast<QLabel*>(control)) {
            // Rich-text labels are not measured. An AutoText label is measured as a caption with
            // its access keys removed.
            if (label->text().isEmpty() || label->textFormat() == Qt::RichText) continue;
            // contentsRect already leaves out the frame. The margin is then taken from all four
            // sides, so 100x20 with margin 2 leaves 96x16.
            const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                              -label->margin(), -label->margin());
            const QString text =
                label->textFormat() == Qt::PlainText ? label->text() : Caption(label->text());
            // With word wrap the text breaks at the room's width, so most overflow shows up as
            // extra height.
            const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
            fits(text, metrics.boundingRect(room, flags, text).size(), room);
        } else if (qobject_cast<QPushButton*>(control) || qobject_cast<QCheckBox*>(control)) {
            // Both classes derive from QAbstractButton, so the cast holds in this branch.
            auto* button = static_cast<QAbstractButton*>(control);
            // The option carries the button's state and text, so the style works out the same
            // contents rectangle it paints into.
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const QStyle::SubElement contents = qobject_cast<QCheckBox*>(control)
                                                    ? QStyle::SE_CheckBoxContents
                                                    : QStyle::SE_PushButtonContents;
            const QString text = Caption(button->text());
            // Measures the shown caption's advance against one line's height. An icon's width is
            // not counted.
            fits(text, QSize(metrics.horizontalAdvance(text), metrics.height()),
                 button->style()->subElementRect(contents, &option, button));
        } else {
            // Other widgets get neither the caption check nor the edge check below.
            continue;
        }
        // No caption reaches past its window's edge.
        const QWidget* parent = control->parentWidget();
        // geometry is in the parent's coordinates and rect starts at 0,0. A control at x = -1, or
        // one pixel wider than its parent, fails.
        if (!parent->rect().contains(control->geometry()))
            faults << QStringLiteral("%1 reaches outside %2").arg(name, parent->objectName());
    }
    return faults;
}

// Controls of the same parent whose places overlap.
QStringList Overlaps(QWidget* window) {
    QStringList faults;
    // The window itself and every descendant may act as a parent.
    QList<QWidget*> parents{window};
    parents += window->findChildren<QWidget*>();
    for (QWidget* parent : parents) {
        // A combo box, scroll area or such draws its own parts.
        if (parent != window && parent->objectName().isEmpty()) continue;
        if (qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractScrollArea*>(parent)) continue;
        QList<QWidget*> controls;
        // Only direct children count, and only those that are widgets, visible and not windows of
        // their own.
        for (QObject* child : parent->children()) {
            auto* control = qobject_cast<QWidget*>(child);
            if (control && !control->isWindow() && control->isVisibleTo(window)) controls << control;
        }
        // Each unordered pair is tested once, so 4 controls give 6 tests. QRect edges are
        // inclusive: controls that merely touch do not intersect, while one shared pixel fails.
        for (qsizetype i = 0; i < controls.size(); ++i) {
            for (qsizetype j = i + 1; j < controls.size(); ++j) {
                if (controls[i]->geometry().intersects(controls[j]->geometry()))
                    faults << QStringLiteral("%1 overlaps %2")
                                  .arg(controls[i]->objectName().isEmpty()
                                           ? controls[i]->metaObject()->className()
                                           : controls[i]->objectName(),
                                       controls[j]->objectName().isEmpty()
                                           ? controls[j]->metaObject()->className()
                                           : controls[j]->objectName());
            }
        }
    }
    return faults;
}

}  // namespace

class WindowLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void EveryCaptionFitsAndNothingOverlaps_data();
    void EveryCaptionFitsAndNothingOverlaps();
    void DisplayTextShowsTwentyCapitalsFromTheStart_data();
    void DisplayTextShowsTwentyCapitalsFromTheStart();
    void PopupListsAreAsWideAsTheirEntries();
    void EveryWindowOpensWholeOnTheScreen_data();
    void EveryWindowOpensWholeOnTheScreen();
    void LargeWindowsOpenNarrowerWithScrollBars();
    void FixedWindowsOfferOnlyTheirButtons_data();
    void FixedWindowsOfferOnlyTheirButtons();

private:
    void SetDesktopFont(double points);
};

// Runs once before all rows. With QT_SCALE_FACTOR unset, the expected ratio is 1.0.
void WindowLayoutTest::initTestCase() {
    // The scale factor really is in force.
    const double scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                             ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                             : 1.0;
    // If the ratio differs, the runs at 1.5 and 2 would measure at the wrong scale.
    QCOMPARE(qApp->devicePixelRatio(), scale);
}

void WindowLayoutTest::SetDesktopFont(double points) {
    // Sets the font on the whole application. Each row calls this before building its Windows, so
    // every window is built at the row's size.
    QFont font = QApplication::font();
    font.setPointSizeF(points);
    QApplication::setFont(font);
}

void WindowLayoutTest::EveryCaptionFitsAndNothingOverlaps_data() {
    QTest::addColumn<double>("points");
    QTest::addColumn<int>("window");
    // Three sizes times every window in kWindows.
    for (double points : {9.0, 10.0, 11.0}) {
        for (int i = 0; i < int(std::size(kWindows)); ++i)
            QTest::addRow("%s at %g pt", kWindows[i].first, points) << points << i;
    }
}

void WindowLayoutTest::EveryCaptionFitsAndNothingOverlaps() {
    QFETCH(double, points);
    QFETCH(int, window);
    SetDesktopFont(points);
    // A fresh Windows per row, so no state from an earlier row carries over.
    Windows windows;
    std::unique_ptr<QWidget> shown = kWindows[window].second(windows);
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    // Caption faults come first, then overlaps, in one failure message.
    const QStringList faults = CaptionFaults(shown.get()) + Overlaps(shown.get());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

void WindowLayoutTest::DisplayTextShowsTwentyCapitalsFromTheStart_data() {
    QTest::addColumn<double>("points");
    for (double points : {9.0, 10.0, 11.0}) QTest::addRow("%g pt", points) << points;
}

// Twenty capitals fit the box whole: showing the end of the text looks the
// same as showing its start. An unfocused box shows the start.
void WindowLayoutTest::DisplayTextShowsTwentyCapitalsFromTheStart() {
    QFETCH(double, points);
    SetDesktopFont(points);
    Windows windows;
    frmMain& main = *windows.main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QLineEdit* edit = main.TextDisplay()->lineEdit();
    // The rig's constructor puts these twenty capitals into group A's display text.
    QCOMPARE(edit->text(), QString("ABCDEFGHIJKLMNOPQRST"));
    QVERIFY(!edit->hasFocus());
    // Unfocused and with the cursor at 0, the box shows the start of the text.
    QCOMPARE(edit->cursorPosition(), 0);
    const QImage start = edit->grab().toImage();
    // Moving the cursor to the end, after 20 characters, makes the line edit scroll when the text
    // is wider than the box, and then the two grabs differ.
    edit->setCursorPosition(20);
    const QImage end = edit->grab().toImage();
    QVERIFY2(start == end,
             qPrintable(QStringLiteral("the text needs %1 pixels; the box's line edit is %2 wide")
                            .arg(edit->fontMetrics().horizontalAdvance(edit->text()))
                            .arg(edit->width())));
}

void WindowLayoutTest::PopupListsAreAsWideAsTheirEntries() {
    // This and the next two tests run at 10 points only.
    SetDesktopFont(10);
    Windows windows;
    frmMain& main = *windows.main;
    PresetEdit edit{"Lobby", 8, 30, "WELCOME", 40, false};
    frmEditPreset editor(nullptr, edit, main.TimeZone(), main.Daylight(), main.TextDisplay(), windows.boxes);
    // The main window's three boxes are shared with the editor, and the editor's own combo boxes
    // are added to them.
    QList<QComboBox*> boxes{main.TimeZone(), main.Daylight(), main.TextDisplay()};
    boxes += editor.findChildren<QComboBox*>();
    main.show();
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    for (QComboBox* box : boxes) {
        // The size is recorded before the popup opens and compared after it closes.
        const QSize placed = box->size();
        box->showPopup();
        QAbstractItemView* list = box->view();
        // The popup is a window of its own. Waiting for it to show lets its viewport reach its
        // final width.
        QVERIFY(QTest::qWaitForWindowExposed(list->window()));
        for (int row = 0; row < box->count(); ++row) {
            // Each row's column-0 size hint must fit the viewport, which leaves out the frame and
            // any vertical scroll bar.
            const int needed = list->sizeHintForIndex(list->model()->index(row, 0)).width();
            QVERIFY2(needed <= list->viewport()->width(),
                     qPrintable(QStringLiteral("%1 of %2 \"%3\": needs %4, has %5")
                                    .arg(box->objectName(), box->window()->objectName(), box->itemText(row))
                                    .arg(needed)
                                    .arg(list->viewport()->width())));
        }
        // Closes this popup before the next box opens its own.
        box->hidePopup();
        // The control itself keeps its place.
        QCOMPARE(box->size(), placed);
    }
}

void WindowLayoutTest::EveryWindowOpensWholeOnTheScreen_data() {
    QTest::addColumn<int>("window");
    for (int i = 0; i < int(std::size(kWindows)); ++i) QTest::addRow("%s", kWindows[i].first) << i;
}

// Whole on the screen's available area, frame included; a window that fits
// keeps its written size.
void WindowLayoutTest::EveryWindowOpensWholeOnTheScreen() {
    QFETCH(int, window);
    SetDesktopFont(10);
    Windows windows;
    std::unique_ptr<QWidget> shown = kWindows[window].second(windows);
    // Read before show, since showing may resize a window that does not fit.
    const QSize written = shown->size();
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    const QRect area = shown->screen()->availableGeometry();
    // frameGeometry includes the title bar and borders. geometry is the client area alone.
    const QRect frame = shown->frameGeometry();
    QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("%1x%2 at %3,%4 on a screen of %5x%6")
                                                  .arg(frame.width())
                                                  .arg(frame.height())
                                                  .arg(frame.x())
                                                  .arg(frame.y())
                                                  .arg(area.width())
                                                  .arg(area.height())));
    // The margins between frame and client area on each side. Example: frame left 100 and client
    // left 108 give 8. Both right() and bottom() are inclusive, so these subtractions line up.
    const QMargins margins(shown->geometry().left() - frame.left(), shown->geometry().top() - frame.top(),
                           frame.right() - shown->geometry().right(),
                           frame.bottom() - shown->geometry().bottom());
    // A message box sizes itself to its text as it opens.
    if (area.size().shrunkBy(margins).width() >= written.width() &&
        area.size().shrunkBy(margins).height() >= written.height() &&
        !qobject_cast<QMessageBox*>(shown.get()))
        QCOMPARE(shown->size(), written);
}

// At scale 1.5 on 1280 x 1024 the summary (15390 twips) and the clock status
// window (16500 twips) are wider than the screen: they open narrower, their
// tables scroll. At scale 1 they open at their written sizes.
void WindowLayoutTest::LargeWindowsOpenNarrowerWithScrollBars() {
    // The two windows whose written widths are large.
    Windows windows;
    frmSummary summary(windows.tables.Groups);
    frmClockStatus status(windows.status, windows.settings);
    for (QWidget* window : {static_cast<QWidget*>(&summary), static_cast<QWidget*>(&status)}) {
        // The written width in pixels, as TwipsToPixels gives it for that window: 15390 twips for
        // the summary, 16500 for the clock status window.
        const int written = TwipsToPixels(window == &summary ? 15390 : 16500, window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QRect area = window->screen()->availableGeometry();
        QVERIFY(area.contains(window->frameGeometry()));
        // With 10 pixels to spare, the window must keep its written width. Otherwise it must open
        // narrower, with a frame that still nearly fills the area.
        if (written <= area.width() - 10) {
            QCOMPARE(window->width(), written);
        } else {
            QVERIFY(window->width() < written);
            QVERIFY(window->frameGeometry().width() >= area.width() - 10);
        }
    }
    // The summary's "Box" must span the whole window and show a horizontal scroll bar.
    auto* box = summary.findChild<QPlainTextEdit*>(QStringLiteral("Box"));
    QCOMPARE(box->width(), summary.width());
    QVERIFY(box->horizontalScrollBar()->isVisible());
}

void WindowLayoutTest::FixedWindowsOfferOnlyTheirButtons_data() {
    // window matches a name in kWindows. minimises says whether a minimise button is expected.
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("minimises");
    QTest::newRow("main") << QStringLiteral("main") << true;
    // All five dialogs have no minimise button.
    for (const char* dialog : {"mfg mode", "presets", "edit preset", "about", "warning"})
        QTest::newRow(dialog) << QString::fromLatin1(dialog) << false;
}

// The main window and the dialogs keep their size: a title bar with the
// close box, a minimise button on the main window alone, never a maximise one.
void WindowLayoutTest::FixedWindowsOfferOnlyTheirButtons() {
    QFETCH(QString, window);
    QFETCH(bool, minimises);
    Windows windows;
    // Looks the window up by name. The check below fails the row on a name missing from kWindows.
    const auto* made = std::find_if(std::begin(kWindows), std::end(kWindows),
                                    [&](const auto& entry) { return window == QLatin1String(entry.first); });
    QVERIFY(made != std::end(kWindows));
    std::unique_ptr<QWidget> shown = made->second(windows);
    const Qt::WindowFlags flags = shown->windowFlags();
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    // The hint asks the window system not to let the window be resized.
    QVERIFY(flags & Qt::MSWindowsFixedSizeDialogHint);
    QCOMPARE(bool(flags & Qt::WindowMinimizeButtonHint), minimises);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    // The main window is of type Window, and every dialog is of type Dialog.
    QCOMPARE(shown->windowType(), minimises ? Qt::Window : Qt::Dialog);
    // Equal minimum and maximum sizes fix the window's size.
    QCOMPARE(shown->minimumSize(), shown->maximumSize());
}

QTEST_MAIN(WindowLayoutTest)
#include "window_layout_test.moc"
