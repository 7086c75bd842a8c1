/*
 * Works out text colours that reach a contrast ratio against a background, and keeps a widget's
 * palette at them. Luminance feeds ContrastRatio, and ReadableOn uses both to walk the wanted
 * hue's lightness until the contrast is met. KeepInkReadable hands the job to an InkKeeper
 * parented to the widget, which sets the ink once and again on each palette change.
 */
#include "readable_ink.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

// Relative luminance: each sRGB channel is made linear, then weighted; the weights sum to 1, so
// white gives 1 and black 0.
double Luminance(const QColor& colour) {
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

// With steps of 0.01, at most about 101 shades are tried before the black-or-white fallback.
constexpr double kLightnessStep = 0.01;

// Follows the palette: a change of it (the desktop's, or the parent's) sets the ink again.
class InkKeeper : public QObject {
public:
    InkKeeper(QWidget* widget, const QColor& wanted, QPalette::ColorRole ink, QPalette::ColorRole background)
        : QObject(widget), m_widget(widget), m_wanted(wanted), m_ink(ink), m_background(background) {
        widget->installEventFilter(this);
        Apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_widget && event->type() == QEvent::PaletteChange) Apply();
        return false;
    }

private:
    // Only the Active and Inactive groups are set; the disabled text colour is left as the palette
    // has it.
    void Apply() {
        QPalette palette = m_widget->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            const QColor ink = ReadableOn(m_wanted, palette.color(group, m_background));
            if (palette.color(group, m_ink) != ink) palette.setColor(group, m_ink, ink);
        }
        // Setting the same palette again would only come back here.
        if (palette != m_widget->palette()) m_widget->setPalette(palette);
    }

    QWidget* m_widget;
    QColor m_wanted;
    QPalette::ColorRole m_ink;
    QPalette::ColorRole m_background;
};

}  // namespace

// The lighter colour always goes on top, so argument order does not matter; black and white give
// (1 + 0.05) / (0 + 0.05) = 21.
double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& wanted, const QColor& background, double contrast) {
    if (ContrastRatio(wanted, background) >= contrast) return wanted;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    const QColor hsl = wanted.toHsl();
    // A grey (the plain black of a design) has no hue to keep: the best of black and white.
    if (hsl.hslSaturationF() <= 0.0)
        return ContrastRatio(black, background) >= ContrastRatio(white, background) ? black : white;
    // A background below luminance 0.18 gets lighter shades, any other darker ones.
    const bool lighten = Luminance(background) < 0.18;
    const double hue = hsl.hslHueF();
    const double saturation = hsl.hslSaturationF();
    // Starts at the wanted colour's own lightness and stops once it leaves 0 to 1, falling through
    // to black or white.
    for (double lightness = hsl.lightnessF(); lightness >= 0.0 && lightness <= 1.0;
         lightness += lighten ? kLightnessStep : -kLightnessStep) {
        const QColor shade = QColor::fromHslF(hue, saturation, lightness).toRgb();
        if (ContrastRatio(shade, background) >= contrast) return shade;
    }
    return ContrastRatio(black, background) >= ContrastRatio(white, background) ? black : white;
}

void KeepInkReadable(QWidget* widget, const QColor& wanted, QPalette::ColorRole ink,
                     QPalette::ColorRole background) {
    // The keeper's parent is the widget, so it is deleted with it.
    new InkKeeper(widget, wanted, ink, background);
}
