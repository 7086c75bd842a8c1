#pragma once

#include <QObject>
#include <QTimer>

// A flag that holds for the event being delivered only: raised, it drops
// again once control is back in the event loop.
class EventFlag {
public:
    // `context` owns the flag; the drop is cancelled when it goes.
    void Raise(QObject* context) {
        m_raised = true;
        QTimer::singleShot(0, context, [this] { m_raised = false; });
    }
    void Drop() { m_raised = false; }
    [[nodiscard]] bool Raised() const { return m_raised; }

private:
    bool m_raised = false;
};
