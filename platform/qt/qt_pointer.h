#pragma once

#include "platform/pointer.h"

// The busy pointer as an application-wide wait cursor. Every ShowBusy is
// undone by one ShowNormal; one left over is undone on destruction.
class QtPointer : public Pointer {
public:
    QtPointer() = default;
    ~QtPointer() override;
    QtPointer(const QtPointer&) = delete;
    QtPointer& operator=(const QtPointer&) = delete;

    void ShowBusy() override;
    void ShowNormal() override;

private:
    int m_busy = 0;
};
