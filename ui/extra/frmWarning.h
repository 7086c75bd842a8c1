#pragma once

#include <QDialog>

#include "core/modMain.h"
#include "platform/clock_health.h"

class QCheckBox;
class SettingsStore;

// The start-up reminder to check the computer's clock. OK and the close box
// let start-up go on; Cancel ends the program. Neither button is a default
// or cancel button: Enter presses the focused button and Esc does nothing.
class frmWarning : public QDialog {
public:
    // A line below the buttons states what the system reports about its clock's synchronisation.
    explicit frmWarning(SettingsStore& settings, QWidget* owner = nullptr, const ClockHealth& health = {});

    // Shows the dialog modally and waits for it to close.
    [[nodiscard]] WarningOutcome Run();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OkClicked();
    void CancelClicked();

    SettingsStore& m_settings;
    QCheckBox* m_neverAsk = nullptr;
    WarningOutcome m_outcome = WarningOutcome::Proceed;
};
