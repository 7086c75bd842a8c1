// Where the main window stands on screen, and what it keeps of it.

#include <QGuiApplication>
#include <QScreen>

#include "core/settings.h"
#include "frmMain.h"
#include "ui/twips.h"

namespace {

QRect PrimaryScreenArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // If there is no primary screen, a 1024×768 pixel area is assumed.
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

void frmMain::PlaceWindow() {
    auto stored = [this](const char* key) {
        // A missing or unparsable setting becomes -401, which is below -400 and so forces
        // centring.
        const auto value = ParseWholeNumber(m_settings.Read(key, "-401"));
        return value ? *value : -401;
    };
    int64_t left = stored(keys::kMainLeft);
    int64_t top = stored(keys::kMainTop);
    const QRect area = PrimaryScreenArea();
    const int64_t screenWidth = PixelsToTwips(area.width(), this);
    const int64_t screenHeight = PixelsToTwips(area.height(), this);
    // The stored corner must lie between -400 twips and 400 twips short of the screen's right and
    // bottom edges. For example, on a screen 28800 twips wide, a left edge of 28500 is off limits
    // and the window is centred.
    m_centreAtShow = left < -400 || left > screenWidth - 400 || top < -400 || top > screenHeight - 400;
    if (m_centreAtShow) {
        // The window is centred now and again when shown, because the frame's real size is known
        // only then.
        Centre();
        return;
    }
    move(TwipsToPixels(static_cast<int>(left), this), TwipsToPixels(static_cast<int>(top), this));
}

// Centres the window's outer frame on the primary screen.
void frmMain::Centre() {
    const QRect area = PrimaryScreenArea();
    const int left = (PixelsToTwips(area.width(), this) - PixelsToTwips(frameGeometry().width(), this)) / 2;
    const int top = (PixelsToTwips(area.height(), this) - PixelsToTwips(frameGeometry().height(), this)) / 2;
    move(TwipsToPixels(left, this), TwipsToPixels(top, this));
}

void frmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The frame's size is known only once the window is on screen.
    if (m_centreAtShow) {
        m_centreAtShow = false;
        Centre();
    }
}

void frmMain::SaveWindowSettings() {
    // A minimised window's position is not saved. Each edge is written only when it differs from
    // the stored value or the stored value is unreadable.
    if (!isMinimized()) {
        const std::pair<const char*, int> edges[] = {{keys::kMainLeft, PixelsToTwips(pos().x(), this)},
                                                     {keys::kMainTop, PixelsToTwips(pos().y(), this)}};
        for (const auto& [key, current] : edges) {
            const auto storedValue = ParseWholeNumber(m_settings.Read(key, "-500"));
            if (!storedValue || *storedValue != current) m_settings.Write(key, std::to_string(current));
        }
    }
    // The histories are saved even while the window is minimised.
    SaveHistory(m_groupClockNumbers, keys::kClockNumberHistory);
    SaveHistory(m_textDisplay, keys::kTextDisplayHistory);
}
