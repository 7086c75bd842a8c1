#pragma once

// Processes the program's pending events (timer ticks included). May block
// until at least one event has arrived.
class EventPump {
public:
    virtual ~EventPump() = default;
    virtual void ProcessEvents() = 0;
};
