#pragma once

#include "platform/event_pump.h"

// Processes pending events, sleeping until one arrives when there are none,
// so that a wait lets the sender's timer fire without spinning.
class QtEventPump : public EventPump {
public:
    void ProcessEvents() override;
};
