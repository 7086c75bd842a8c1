#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

// While it lives, runs the action on the program's thread when the process
// is asked to terminate (SIGTERM, SIGINT, SIGHUP). Given a hang-up action,
// SIGHUP runs that one instead (a service opens its log file again).
// Does nothing where there are no such signals.
class TerminationWatch {
public:
    explicit TerminationWatch(std::function<void()> action, std::function<void()> hangUp = {});
    // The signals get their default handling back.
    ~TerminationWatch();
    TerminationWatch(const TerminationWatch&) = delete;
    TerminationWatch& operator=(const TerminationWatch&) = delete;

private:
    std::function<void()> m_action;
    std::function<void()> m_hangUp;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
