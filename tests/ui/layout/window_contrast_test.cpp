// Every text of every window stands out from what lies behind it by a
// contrast of at least 4.5:1, under a light and under a dark desktop
// palette, and after the desktop changes from one to the other while the
// window is open. Disabled controls keep the palette's disabled colours and
// are not counted.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <cmath>

#include "ui/extra/artwork.h"
#include "ui/readable_ink.h"
#include "windows_rig.h"

namespace {

using namespace windows_rig;

// The lowest ratio any checked text may reach. The formula below runs from 1:1 for two equal
// colours up to 21:1 for black on white.
constexpr double kLeast = 4.5;

// The contrast ratio as the accessibility guidelines define it, written out
// here apart from the program's own.
double Luminance(const QColor& colour) {
    // Turns one sRGB channel in 0..1 into linear light. Small values are scaled straight down and
    // the rest follow the 2.4 power curve, so 0.5 gives about 0.214.
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // toRgb converts an HSV, HSL or CMYK colour first, so redF, greenF and blueF read true RGB
    // channels.
    const QColor rgb = colour.toRgb();
    // The three weights add up to 1, so white gives 1 and black gives 0. Green counts most and
    // blue least.
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

// Works in either argument order. Example: #777777 has luminance about 0.184, so on white it gives
// (1 + 0.05) / (0.184 + 0.05) ≈ 4.48, just below kLeast.
double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette LightPalette() {
    // The style's own palette, not the desktop's. cleanup restores it after every row, so each row
    // starts from the same light colours.
    return QApplication::style()->standardPalette();
}

// A dark desktop as KDE's Breeze Dark or GNOME's Adwaita dark give it.
QPalette DarkPalette() {
    QPalette palette;
    // Sets the colour in every group, then overwrites the Disabled group with the disabled colour
    // when one is given. A default QColor is invalid, so a role set without a disabled colour
    // keeps its active colour there too.
    const auto set = [&palette](QPalette::ColorRole role, QColor colour, QColor disabled = {}) {
        palette.setColor(QPalette::All, role, colour);
        palette.setColor(QPalette::Disabled, role, disabled.isValid() ? disabled : colour);
    };
    set(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    set(QPalette::WindowText, QColor(0xee, 0xee, 0xee), QColor(0x7f, 0x7f, 0x7f));
    set(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    set(QPalette::AlternateBase, QColor(0x33, 0x33, 0x38));
    set(QPalette::Text, QColor(0xe8, 0xe8, 0xe8), QColor(0x7f, 0x7f, 0x7f));
    set(QPalette::Button, QColor(0x35, 0x35, 0x35));
    set(QPalette::ButtonText, QColor(0xee, 0xee, 0xee), QColor(0x7f, 0x7f, 0x7f));
    set(QPalette::BrightText, QColor(0xff, 0x6b, 0x6b));
    set(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    set(QPalette::HighlightedText, QColor(0x10, 0x10, 0x10));
    set(QPalette::ToolTipBase, QColor(0x31, 0x36, 0x3b));
    set(QPalette::ToolTipText, QColor(0xee, 0xee, 0xee));
    set(QPalette::PlaceholderText, QColor(0xa0, 0xa0, 0xa0));
    set(QPalette::Link, QColor(0x8a, 0xb4, 0xf8));
    set(QPalette::Light, QColor(0x4a, 0x4a, 0x4a));
    set(QPalette::Midlight, QColor(0x3e, 0x3e, 0x3e));
    set(QPalette::Mid, QColor(0x24, 0x24, 0x24));
    set(QPalette::Dark, QColor(0x1a, 0x1a, 0x1a));
    set(QPalette::Shadow, QColor(0x0a, 0x0a, 0x0a));
    return palette;
}

QString NameOf(const QWidget* widget) {
    // Fault lines name a widget by its objectName, or by its class name when it has none.
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

// What lies behind a widget: the nearest one (itself included) that fills its background.
QColor Behind(const QWidget* widget) {
    // Climbs from the widget itself towards its window and stops at the first widget that fills
    // its own background or is a window. Example: a label on a frame without autofill, inside a
    // dialog, gets the dialog's background-role colour.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->autoFillBackground() || w->isWindow()) return w->palette().color(w->backgroundRole());
    }
    return widget->palette().color(QPalette::Window);
}

// Collects failures for one window while counting every check. The test reads List and Checked
// only after CheckWindow has run.
class Faults {
public:
    void Check(const QWidget* widget, const QString& what, const QColor& ink, const QColor& under) {
        // Passing checks count too, so a window with no checkable text can be told apart from one
        // whose texts all pass.
        ++m_checked;
        const double ratio = Contrast(ink, under);
        // Example line: okButton "OK": #777777 on #ffffff, 4.48:1. The text is cut to 40
        // characters and the ratio is shown to two decimals.
        if (ratio < kLeast)
            m_faults << QStringLiteral("%1 \"%2\": %3 on %4, %5:1")
                            .arg(NameOf(widget), what.left(40), ink.name(), under.name())
                            .arg(ratio, 0, 'f', 2);
    }
    // Texts of a document in their own colours, where they name one.
    void CheckDocument(const QWidget* widget, const QTextDocument* document, const QColor& plain,
                       const QColor& under) {
        // Walks every block and every fragment, a fragment being a run of one character format.
        // Whitespace-only runs are skipped. A colour set in the format replaces the plain ink or
        // the background passed in, so highlighted text is checked against its own highlight.
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (fragment.text().trimmed().isEmpty()) continue;
                const QTextCharFormat format = fragment.charFormat();
                Check(widget, fragment.text(),
                      format.foreground().style() != Qt::NoBrush ? format.foreground().color() : plain,
                      format.background().style() != Qt::NoBrush ? format.background().color() : under);
            }
        }
    }
    // Reads the display text of each top-level cell. A view without a model has nothing to check.
    void CheckView(const QAbstractItemView* view) {
        const QAbstractItemModel* model = view->model();
        if (!model) return;
        const QPalette& palette = view->palette();
        for (int row = 0; row < model->rowCount(); ++row) {
            // With alternating colours on, odd rows 1, 3, 5 sit on AlternateBase and even rows on
            // Base.
            const QColor base = view->alternatingRowColors() && row % 2 == 1
                                    ? palette.color(QPalette::AlternateBase)
                                    : palette.color(QPalette::Base);
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                const QString text = index.data().toString();
                if (text.trimmed().isEmpty()) continue;
                // A colour the model gives for a cell wins over the palette. An invalid variant
                // means the model gives none, and the palette's colour is used.
                const QVariant ink = index.data(Qt::ForegroundRole);
                const QVariant under = index.data(Qt::BackgroundRole);
                Check(view, text, ink.isValid() ? ink.value<QBrush>().color() : palette.color(QPalette::Text),
                      under.isValid() ? under.value<QBrush>().color() : base);
            }
        }
    }

    void CheckWindow(QWidget* window) {
        // findChildren leaves out the window itself, so the window is put first in the list.
        // Hidden and disabled widgets are skipped below.
        QList<QWidget*> widgets{window};
        widgets += window->findChildren<QWidget*>();
        for (QWidget* widget : widgets) {
            if (!widget->isVisibleTo(window) || !widget->isEnabled()) continue;
            const QPalette& palette = widget->palette();
            // The order of the branches matters. QCheckBox comes before QAbstractButton because a
            // check box draws its text on what lies behind it, not on the Button colour.
            // QHeaderView comes before QAbstractItemView for the same kind of reason.
            if (auto* label = qobject_cast<QLabel*>(widget)) {
                if (label->text().trimmed().isEmpty()) continue;
                const QColor ink = palette.color(label->foregroundRole());
                // An AutoText label counts as rich when Qt::mightBeRichText says so, which is the
                // same test QLabel applies when it draws.
                if (label->textFormat() == Qt::RichText ||
                    (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()))) {
                    QTextDocument document;
                    // Parsing the HTML into a document lets colours named in the markup be checked
                    // fragment by fragment.
                    document.setHtml(label->text());
                    CheckDocument(label, &document, ink, Behind(label));
                } else {
                    Check(label, label->text(), ink, Behind(label));
                }
            } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
                Check(box, box->text(), palette.color(box->foregroundRole()), Behind(box));
            } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                // Push and tool buttons draw their captions as ButtonText on Button. A button
                // without text, such as an icon-only one, is skipped.
                if (!button->text().isEmpty())
                    Check(button, button->text(), palette.color(QPalette::ButtonText),
                          palette.color(QPalette::Button));
            } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
                if (combo->currentText().trimmed().isEmpty()) continue;
                // An editable combo box shows its text in a line edit, Text on Base. A plain combo
                // box draws it like a button.
                if (combo->isEditable()) {
                    Check(combo, combo->currentText(), palette.color(QPalette::Text),
                          palette.color(QPalette::Base));
                } else {
                    Check(combo, combo->currentText(), palette.color(QPalette::ButtonText),
                          palette.color(QPalette::Button));
                }
                // The popup list is checked too, even while closed, since its items carry their
                // own model colours.
                CheckView(combo->view());
            } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
                if (!edit->text().isEmpty())
                    Check(edit, edit->text(), palette.color(QPalette::Text), palette.color(QPalette::Base));
            } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
                CheckDocument(plain, plain->document(), palette.color(QPalette::Text),
                              palette.color(QPalette::Base));
            } else if (auto* rich = qobject_cast<QTextEdit*>(widget)) {
                CheckDocument(rich, rich->document(), palette.color(QPalette::Text),
                              palette.color(QPalette::Base));
            } else if (auto* header = qobject_cast<QHeaderView*>(widget)) {
                for (int section = 0; section < header->count(); ++section) {
                    // Each section's title is fetched from the model in the header's own
                    // orientation.
                    Check(header, header->model()->headerData(section, header->orientation()).toString(),
                          palette.color(QPalette::ButtonText), palette.color(QPalette::Button));
                }
            } else if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
                CheckView(view);
            } else if (auto* logo = dynamic_cast<MakerLogo*>(widget)) {
                // Both inks of the logo are checked against the same background.
                Check(logo, QStringLiteral("logo lettering"), logo->NameInk(), Behind(logo));
                Check(logo, QStringLiteral("logo tag line"), logo->TagInk(), Behind(logo));
            }
        }
    }

    [[nodiscard]] const QStringList& List() const { return m_faults; }
    [[nodiscard]] int Checked() const { return m_checked; }

private:
    QStringList m_faults;
    int m_checked = 0;
};

}  // namespace

class WindowContrastTest : public QObject {
    Q_OBJECT

private slots:
    void ReadableOnTheWindowsBackground_data();
    void ReadableOnTheWindowsBackground();
    void EveryTextReadable_data();
    void EveryTextReadable();
    // Runs after every row, so a dark row does not leave its palette behind for the next row.
    void cleanup() { QApplication::setPalette(LightPalette()); }
};

void WindowContrastTest::ReadableOnTheWindowsBackground_data() {
    // wanted and background feed ReadableOn. kept tells whether the wanted colour must come back
    // unchanged.
    QTest::addColumn<QColor>("wanted");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<bool>("kept");
    QTest::newRow("navy on white") << QColor(0x1c, 0x3a, 0x6b) << QColor(Qt::white) << true;
    QTest::newRow("dark red on light grey") << QColor(160, 0, 0) << QColor(0xef, 0xef, 0xef) << true;
    QTest::newRow("dark red on dark grey") << QColor(160, 0, 0) << QColor(0x2b, 0x2b, 0x2b) << false;
    QTest::newRow("navy on dark grey") << QColor(0x1c, 0x3a, 0x6b) << QColor(0x2b, 0x2b, 0x2b) << false;
    QTest::newRow("black on dark grey") << QColor(Qt::black) << QColor(0x2b, 0x2b, 0x2b) << false;
    QTest::newRow("red on mid grey") << QColor(0xb0, 0, 0) << QColor(0x80, 0x80, 0x80) << false;
}

// A colour that is readable stays; one that is not keeps its hue, made just
// light or dark enough.
void WindowContrastTest::ReadableOnTheWindowsBackground() {
    QFETCH(QColor, wanted);
    QFETCH(QColor, background);
    QFETCH(bool, kept);
    // Whatever is returned must reach kLeast, whether or not it was changed.
    const QColor chosen = ReadableOn(wanted, background);
    QVERIFY2(Contrast(chosen, background) >= kLeast, qPrintable(chosen.name()));
    // Readable rows must return the same colour, and unreadable ones a different one.
    QCOMPARE(chosen == wanted, kept);
    // Hue is compared only when both colours have saturation. A grey has no hue (hslHue gives -1),
    // so the black row skips this. The new colour must stay within 2 degrees of the old hue.
    if (!kept && wanted.hslSaturation() > 0 && chosen.hslSaturation() > 0)
        QVERIFY2(std::abs(chosen.hslHue() - wanted.hslHue()) <= 2, qPrintable(chosen.name()));
}

void WindowContrastTest::EveryTextReadable_data() {
    // Three rows per window: light, dark from the start, and opened light then switched to dark.
    // The 13 windows give 39 rows.
    QTest::addColumn<int>("window");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("switched");
    for (int i = 0; i < int(std::size(kWindows)); ++i) {
        QTest::addRow("%s, light", kWindows[i].first) << i << false << false;
        QTest::addRow("%s, dark", kWindows[i].first) << i << true << false;
        QTest::addRow("%s, light then dark", kWindows[i].first) << i << true << true;
    }
}

void WindowContrastTest::EveryTextReadable() {
    QFETCH(int, window);
    QFETCH(bool, dark);
    QFETCH(bool, switched);
    // Switched rows open under the light palette even though dark is set. The dark palette arrives
    // only after the window is on screen.
    QApplication::setPalette(dark && !switched ? DarkPalette() : LightPalette());
    Windows windows;
    std::unique_ptr<QWidget> shown = kWindows[window].second(windows);
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    if (switched) {
        QApplication::setPalette(DarkPalette());
        // Delivers the pending palette-change events so the widgets have taken the new palette
        // before they are checked.
        QCoreApplication::processEvents();
    }
    // Confirms the window really carries the expected palette. Otherwise the checks below would
    // measure the wrong colours.
    QCOMPARE(shown->palette().color(QPalette::Window),
             (dark ? DarkPalette() : LightPalette()).color(QPalette::Window));
    Faults faults;
    faults.CheckWindow(shown.get());
    // At least one text must have been checked, so an empty walk cannot pass.
    QVERIFY(faults.Checked() > 0);
    QVERIFY2(faults.List().isEmpty(), qPrintable(faults.List().join('\n')));
}

QTEST_MAIN(WindowContrastTest)
#include "window_contrast_test.moc"
