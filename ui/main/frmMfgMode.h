#pragma once

#include <QDialog>
#include <functional>

#include "platform/message_box.h"

class QLineEdit;
class QPushButton;

// Asks for the manufacturing-mode password. Accepted only with the right
// password; Cancel, Esc and the close box reject.
class frmMfgMode : public QDialog {
    Q_OBJECT
public:
    using PasswordCheck = std::function<bool(const QString&)>;
    frmMfgMode(QWidget* owner, PasswordCheck check, MessageBoxes& boxes);

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OKButtonClick();

    PasswordCheck m_check;
    MessageBoxes& m_boxes;
    QLineEdit* m_password = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    bool m_checking = false;
};
