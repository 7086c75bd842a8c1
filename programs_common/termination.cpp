#include "termination.h"

#include <QSocketNotifier>
#include <QtGlobal>

#ifdef Q_OS_UNIX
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
    m_notifier = std::make_unique<QSocketNotifier>(g_signalSockets[1], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(g_signalSockets[1], &byte, 1);
        if (byte == SIGHUP && m_hangUp)
            m_hangUp();
        else
            m_action();
    });
    SetHandler(OnSignal);
}

TerminationWatch::~TerminationWatch() {
    if (!m_notifier) return;
    SetHandler(SIG_DFL);
    m_notifier.reset();
    for (int& socket : g_signalSockets) {
        ::close(socket);
        socket = -1;
    }
}

#else

TerminationWatch::TerminationWatch(std::function<void()> action, std::function<void()> hangUp)
    : m_action(std::move(action)), m_hangUp(std::move(hangUp)) {}

TerminationWatch::~TerminationWatch() = default;

#endif
