// A test aid for Windows: finds the visible top-level windows of the desktop,
// tells their titles and sizes as Windows sees them (the client area apart
// from the frame), and saves a picture of one of them.
//   vk_window_probe [--wait SECONDS] [--png FILE] [TITLE]
// Without TITLE it lists every visible top-level window. With TITLE it waits
// (up to SECONDS, 30 by default) for a visible window of exactly that title,
// prints "client WIDTHxHEIGHT" and "frame WIDTHxHEIGHT", and with --png saves
// the window with its frame, as the screen shows it. Exit code 1 when the
// window does not appear.
#include <windows.h>

#include <QGuiApplication>
#include <QPixmap>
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
    std::optional<std::wstring> title;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (words[i] == QLatin1String("--wait") && i + 1 < words.size()) {
            waitSeconds = words[++i].toInt();
        } else if (words[i] == QLatin1String("--png") && i + 1 < words.size()) {
            png = words[++i];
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
    std::printf("client %ldx%ld\nframe %ldx%ld\n", client.right - client.left, client.bottom - client.top,
                frame.right - frame.left, frame.bottom - frame.top);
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
    return 0;
}
