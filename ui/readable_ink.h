#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

// Text stays readable on a light or a dark desktop: a colour the program
// chooses for its meaning (a warning's red, the maker's navy) is kept in hue
// and made lighter or darker until it stands out from what lies behind it.

// The least contrast of enabled text with its background.
inline constexpr double kReadableContrast = 4.5;

// The contrast ratio of two colours as the accessibility guidelines count
// it, from 1 (none) to 21 (black on white).
[[nodiscard]] double ContrastRatio(const QColor& a, const QColor& b);

// The wanted colour when it reaches the contrast on the background; else the
// same hue made lighter (on a dark background) or darker (on a light one)
// just as far as needed. A grey, and a hue no shade of which will do, give
// way to black or white, whichever stands out more.
[[nodiscard]] QColor ReadableOn(const QColor& wanted, const QColor& background,
                                double contrast = kReadableContrast);

// Keeps the widget's text colour (role) at the wanted colour made readable on
// its background (role), now and whenever the palette changes.
void KeepInkReadable(QWidget* widget, const QColor& wanted, QPalette::ColorRole ink = QPalette::WindowText,
                     QPalette::ColorRole background = QPalette::Window);
