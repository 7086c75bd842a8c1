#pragma once

#include <QWidget>

// The splash shown while start-up loads the groups: borderless, not in the
// task bar, centred on the screen. It has no actions of its own.
class frmSplash : public QWidget {
public:
    explicit frmSplash(QWidget* parent = nullptr);
};
