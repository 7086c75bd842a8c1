#pragma once

#include <functional>
#include <memory>

class QObject;

// While it lives, runs the action on the program's thread when the process
// is asked to end: on Unix the signals SIGTERM, SIGINT and SIGHUP; on
// Windows a console's Ctrl-C or Ctrl-Break and its window being closed.
// (Windows tells a program with windows of a logoff or a shutdown through
// its windows, not its console: the window program watches its session.)
// Given a hang-up action, SIGHUP runs that one instead (a service opens its
// log file again). One watch lives at a time.
class TerminationWatch {
public:
    explicit TerminationWatch(std::function<void()> action, std::function<void()> hangUp = {});
    // The requests get their default handling back.
    ~TerminationWatch();
    TerminationWatch(const TerminationWatch&) = delete;
    TerminationWatch& operator=(const TerminationWatch&) = delete;

private:
    std::function<void()> m_action;
    std::function<void()> m_hangUp;
    // Lives on the program's thread and carries the request to it.
    std::unique_ptr<QObject> m_relay;
};
