// A test aid for Windows: finds the visible top-level windows of the desktop,
// tells their titles, places and sizes as Windows sees them (the client area
// apart from the frame), saves a picture of one of them, moves it, and ends
// the session for it as Windows does at a logoff.
//   vk_window_probe [--wait SECONDS] [--png FILE] [--move X,Y] [--end-session] [TITLE]
// Without TITLE it lists every visible top-level window. With TITLE it waits
// (up to SECONDS, 30 by default) for a visible window of exactly that title,
// prints "client WIDTHxHEIGHT", "frame WIDTHxHEIGHT" and "at X,Y", then:
// --png saves the window with its frame, as the screen shows it; --move puts
// its top-left corner at X,Y; --end-session sends it WM_QUERYENDSESSION and
// WM_ENDSESSION, as a logoff does, and prints the answer. Exit code 1 when
// the window does not appear.
#include <windows.h>

#include <QGuiApplication>
#include <QPixmap>
#include <QPoint>
#include <QScreen>
#include <QThread>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

struct TopWindow {
    HWND handle = nullptr;
    std::wstring title;
};

BOOL CALLBACK Collect(HWND handle, LPARAM found) {
    if (!IsWindowVisible(handle)) return TRUE;
    wchar_t title[512] = {};
    GetWindowTextW(handle, title, 512);
    reinterpret_cast<std::vector<TopWindow>*>(found)->push_back({handle, title});
    return TRUE;
}

std::vector<TopWindow> VisibleWindows() {
    std::vector<TopWindow> found;
    EnumWindows(Collect, reinterpret_cast<LPARAM>(&found));
    return found;
}

std::string Utf8(const std::wstring& text) {
    return QString::fromStdWString(text).toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QStringList words = QCoreApplication::arguments().mid(1);
    int waitSeconds = 30;
    QString png;
    std::optional<QPoint> moveTo;
    bool endSession = false;
    std::optional<std::wstring> title;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (words[i] == QLatin1String("--wait") && i + 1 < words.size()) {
            waitSeconds = words[++i].toInt();
        } else if (words[i] == QLatin1String("--png") && i + 1 < words.size()) {
            png = words[++i];
        } else if (words[i] == QLatin1String("--move") && i + 1 < words.size()) {
            const QStringList xy = words[++i].split(QLatin1Char(','));
            if (xy.size() == 2) moveTo = QPoint(xy[0].toInt(), xy[1].toInt());
        } else if (words[i] == QLatin1String("--end-session")) {
            endSession = true;
        } else {
            title = words[i].toStdWString();
        }
    }
    if (!title) {
        for (const TopWindow& window : VisibleWindows()) std::printf("%s\n", Utf8(window.title).c_str());
        return 0;
    }

    HWND handle = nullptr;
    for (int waited = 0; !handle && waited <= waitSeconds * 10; ++waited) {
        for (const TopWindow& window : VisibleWindows()) {
            if (window.title == *title) handle = window.handle;
        }
        if (!handle) QThread::msleep(100);
    }
    if (!handle) {
        std::fprintf(stderr, "no visible window titled \"%s\"; visible windows:\n", Utf8(*title).c_str());
        for (const TopWindow& window : VisibleWindows())
            std::fprintf(stderr, "  \"%s\"\n", Utf8(window.title).c_str());
        return 1;
    }
    RECT client{};
    RECT frame{};
    GetClientRect(handle, &client);
    GetWindowRect(handle, &frame);
    std::printf("client %ldx%ld\nframe %ldx%ld\nat %ld,%ld\n", client.right - client.left,
                client.bottom - client.top, frame.right - frame.left, frame.bottom - frame.top, frame.left,
                frame.top);
    std::fflush(stdout);
    if (!png.isEmpty()) {
        // The screen's pixels where the window lies, frame and all: what an operator sees.
        const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(
            0, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top);
        if (picture.isNull() || !picture.save(png, "PNG")) {
            std::fprintf(stderr, "cannot save %s\n", qPrintable(png));
            return 1;
        }
    }
    if (moveTo) {
        SetWindowPos(handle, nullptr, moveTo->x(), moveTo->y(), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        QThread::msleep(500);
        GetWindowRect(handle, &frame);
        std::printf("moved to %ld,%ld\n", frame.left, frame.top);
    }
    if (endSession) {
        DWORD_PTR answer = 0;
        const LRESULT sent = SendMessageTimeoutW(handle, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF,
                                                 SMTO_NORMAL, 10000, &answer);
        std::printf("query end session: %s\n", sent == 0 ? "no answer" : answer ? "yes" : "no");
        if (sent != 0 && answer) {
            SendMessageTimeoutW(handle, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 10000, &answer);
        }
    }
    return 0;
}
