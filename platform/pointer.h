#pragma once

// The mouse pointer of every window of the program.
class Pointer {
public:
    virtual ~Pointer() = default;
    virtual void ShowBusy() = 0;
    virtual void ShowNormal() = 0;
};
