#pragma once

// The sender's periodic timer. Once started it calls the tick it was built
// with every interval, on the program's one thread, until it is destroyed.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void Start(int intervalMs) = 0;
};
