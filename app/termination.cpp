/*
 * Runs an action on the event loop's thread when SIGTERM, SIGINT or SIGHUP arrives. The signal
 * handler only writes one byte into a socket pair, and a QSocketNotifier on the other end reads
 * that byte and calls the action. A QCoreApplication must exist before the call, because it
 * parents the notifier.
 */
#include "termination.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace {

int g_signalSockets[2] = {-1, -1};

void OnSignal(int) {
    // Only async-signal-safe work here: the notifier does the rest.
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalSockets[0], &byte, 1);
    errno = savedErrno;
}

}  // namespace

void CloseOnTermination(std::function<void()> action) {
    // If the pair cannot be made, no handler is installed and the signals keep whatever handling
    // they had.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalSockets) != 0) return;
    // Owned by the application object, so it goes when the program ends.
    auto* notifier =
        new QSocketNotifier(g_signalSockets[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [action = std::move(action)] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(g_signalSockets[1], &byte, 1);
        action();
    });
    struct sigaction handler {};
    handler.sa_handler = OnSignal;
    sigemptyset(&handler.sa_mask);
    handler.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &handler, nullptr);
}

#else

void CloseOnTermination(std::function<void()>) {}

#endif
