#include "termination.h"

#include <QObject>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int g_signalSockets[2] = {-1, -1};

void OnSignal(int signal) {
    // Only async-signal-safe work here: the notifier does the rest.
    const int savedErrno = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_signalSockets[0], &byte, 1);
    errno = savedErrno;
}

void SetHandler(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals) sigaction(signal, &action, nullptr);
}

}  // namespace

TerminationWatch::TerminationWatch(std::function<void()> action, std::function<void()> hangUp)
    : m_action(std::move(action)), m_hangUp(std::move(hangUp)) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalSockets) != 0) return;
    auto notifier = std::make_unique<QSocketNotifier>(g_signalSockets[1], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [this] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(g_signalSockets[1], &byte, 1);
        if (byte == SIGHUP && m_hangUp)
            m_hangUp();
        else
            m_action();
    });
    m_relay = std::move(notifier);
    SetHandler(OnSignal);
}

TerminationWatch::~TerminationWatch() {
    if (!m_relay) return;
    SetHandler(SIG_DFL);
    m_relay.reset();
    for (int& socket : g_signalSockets) {
        ::close(socket);
        socket = -1;
    }
}

#elif defined(Q_OS_WIN)
#include <windows.h>

#include <QMetaObject>
#include <mutex>

namespace {

// The relay of the living watch; the console's handler runs on a thread of
// its own, so the relay is reached under the lock.
std::mutex g_relayMutex;
QObject* g_relay = nullptr;
std::function<void()>* g_action = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD type) {
    {
        const std::lock_guard lock(g_relayMutex);
        if (!g_relay) return FALSE;
        // Queued to the relay: dropped with it when the watch goes first.
        QMetaObject::invokeMethod(
            g_relay, [action = g_action] { (*action)(); }, Qt::QueuedConnection);
    }
    if (type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT) return TRUE;
    // The console window closed, or the user logs off, or the system shuts
    // down: Windows ends the process as soon as this handler returns, so it
    // waits while the program ends itself (Windows ends it after a few
    // seconds in any case).
    Sleep(INFINITE);
    return TRUE;
}

}  // namespace

// Windows has no hang-up: the hang-up action is kept and never run.
TerminationWatch::TerminationWatch(std::function<void()> action, std::function<void()> hangUp)
    : m_action(std::move(action)), m_hangUp(std::move(hangUp)), m_relay(std::make_unique<QObject>()) {
    {
        const std::lock_guard lock(g_relayMutex);
        g_relay = m_relay.get();
        g_action = &m_action;
    }
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

TerminationWatch::~TerminationWatch() {
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    const std::lock_guard lock(g_relayMutex);
    g_relay = nullptr;
    g_action = nullptr;
    m_relay.reset();
}

#else

TerminationWatch::TerminationWatch(std::function<void()> action, std::function<void()> hangUp)
    : m_action(std::move(action)), m_hangUp(std::move(hangUp)) {}

TerminationWatch::~TerminationWatch() = default;

#endif
