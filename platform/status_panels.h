#pragma once

#include <string>

// The four text panels of the main window's status bar, numbered 1 to 4.
// Panel texts are only shown, never stored or sent: they are UTF-8.
class StatusPanels {
public:
    virtual ~StatusPanels() = default;
    virtual void SetPanelText(int panel, const std::string& text) = 0;
};
