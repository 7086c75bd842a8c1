#pragma once

// The main window's hand-off state: whether an Apply or a function key is
// waiting for the sender, and whether closing was asked for meanwhile or done.
// Closing during a hand-off would cut the group's moves short, so it waits.
class HandOffGuard {
public:
    // Marks a hand-off as waiting for as long as it lives.
    class Hold {
    public:
        explicit Hold(HandOffGuard& guard) : m_guard(guard) { m_guard.m_waiting = true; }
        ~Hold() { m_guard.m_waiting = false; }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        HandOffGuard& m_guard;
    };

    [[nodiscard]] bool Waiting() const { return m_waiting; }

    // Asks for closing while a hand-off waits.
    void RequestClose() { m_closeRequested = true; }
    // True once, when closing was asked for and no hand-off waits any more.
    [[nodiscard]] bool TakeCloseRequest() {
        if (!m_closeRequested || m_waiting) return false;
        m_closeRequested = false;
        return true;
    }

    // The window has closed: its settings are saved, the other windows closed.
    [[nodiscard]] bool Closed() const { return m_closed; }
    void MarkClosed() { m_closed = true; }

private:
    bool m_waiting = false;
    bool m_closeRequested = false;
    bool m_closed = false;
};
