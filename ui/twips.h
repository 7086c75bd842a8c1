#pragma once

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <cmath>

// Window places are designed in twips: 1440 to the inch, 15 to the pixel at
// 96 dpi. These convert them for the screen's logical dpi.
inline double TwipsScale(const QWidget* widget = nullptr) {
    const QScreen* screen = widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    return (dpi > 0 ? dpi : 96.0) / 1440.0;
}

inline int TwipsToPixels(int twips, const QWidget* widget = nullptr) {
    return static_cast<int>(std::lround(twips * TwipsScale(widget)));
}

inline int PixelsToTwips(int pixels, const QWidget* widget = nullptr) {
    return static_cast<int>(std::lround(pixels / TwipsScale(widget)));
}

inline QRect TwipsRect(int left, int top, int width, int height, const QWidget* widget = nullptr) {
    return {TwipsToPixels(left, widget), TwipsToPixels(top, widget), TwipsToPixels(width, widget),
            TwipsToPixels(height, widget)};
}
