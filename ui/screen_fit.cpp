#include "screen_fit.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {

// How long after showing a window its frame may still arrive from the window manager.
constexpr int kFrameArrivesMs = 1000;

// The window manager's frame: as it is once the window has one, else a
// title bar and thin borders as most desktops draw them.
QMargins FrameOf(const QWidget* window) {
    if (const QWindow* handle = window->windowHandle()) {
        const QMargins margins = handle->frameMargins();
        if (!margins.isNull()) return margins;
    }
    if (window->windowFlags() & Qt::FramelessWindowHint) return {};
    const int border = std::max(1, window->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) * 2);
    const int title = std::max(window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window),
                               window->fontMetrics().height() + 2 * border);
    return {border, title + border, border, border};
}

QScreen* ScreenOf(const QWidget* window, const QRect& outer) {
    if (window->testAttribute(Qt::WA_Moved)) {
        if (QScreen* screen = QGuiApplication::screenAt(outer.center())) return screen;
    }
    if (QScreen* screen = window->screen()) return screen;
    return QGuiApplication::primaryScreen();
}

int Clamp(int start, int length, int areaStart, int areaLength) {
    return std::clamp(start, areaStart, std::max(areaStart, areaStart + areaLength - length));
}

class ScreenKeeper : public QObject {
public:
    explicit ScreenKeeper(QWidget* window) : QObject(window), m_window(window) {
        window->installEventFilter(this);
        m_frameTimer.setSingleShot(true);
        m_frameTimer.setInterval(kFrameArrivesMs);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_window) return false;
        switch (event->type()) {
            case QEvent::Show:
                FitOnScreen(m_window);
                m_frame = FrameOf(m_window);
                m_frameTimer.start();
                break;
            // The window manager framed the window: whole on the screen with its real frame?
            case QEvent::Move:
            case QEvent::Resize:
                if (m_frameTimer.isActive() && !m_fitting && FrameOf(m_window) != m_frame) {
                    m_fitting = true;
                    m_frame = FrameOf(m_window);
                    FitOnScreen(m_window);
                    m_fitting = false;
                }
                break;
            default:
                break;
        }
        return false;
    }

private:
    QWidget* m_window;
    QTimer m_frameTimer;
    QMargins m_frame;  // the frame the window was last fitted with
    bool m_fitting = false;
};

}  // namespace

void FitOnScreen(QWidget* window) {
    const QMargins frame = FrameOf(window);
    const QRect inner = window->geometry();
    const QRect outer = inner.marginsAdded(frame);
    const QScreen* screen = ScreenOf(window, outer);
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QSize room = area.size().shrunkBy(frame);

    QSize size = inner.size();
    if (size.width() > room.width() || size.height() > room.height()) {
        size = size.boundedTo(room).expandedTo(window->minimumSize());
        if (size != inner.size()) window->resize(size);
    }
    // A window the window manager places itself is moved only once it is shown.
    if (!window->testAttribute(Qt::WA_Moved) && !window->isVisible()) return;
    const QSize outerSize = size.grownBy(frame);
    // Made smaller, it keeps its middle where it was.
    const QPoint centre = outer.center();
    int left = size.width() < inner.width() ? centre.x() - outerSize.width() / 2 : outer.left();
    int top = size.height() < inner.height() ? centre.y() - outerSize.height() / 2 : outer.top();
    left = Clamp(left, outerSize.width(), area.left(), area.width());
    top = Clamp(top, outerSize.height(), area.top(), area.height());
    if (left != outer.left() || top != outer.top()) {
        // move() places a top-level window by its frame.
        window->move(left, top);
    }
}

void KeepOnScreen(QWidget* window) {
    FitOnScreen(window);
    new ScreenKeeper(window);
}
