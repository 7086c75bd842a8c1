#include "frmMfgMode.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "scoped_flag.h"
#include "ui/fonts.h"
#include "ui/screen_fit.h"
#include "ui/twips.h"
#include "ui/window_flags.h"

frmMfgMode::frmMfgMode(QWidget* owner, PasswordCheck check, MessageBoxes& boxes)
    : QDialog(owner, kFixedDialogFlags), m_check(std::move(check)), m_boxes(boxes) {
    setObjectName("frmMfgMode");
    setWindowTitle(" VelmKronvex Manufacturing Mode");
    setFont(WindowFont());
    setFixedSize(TwipsToPixels(4500, this), TwipsToPixels(1215, this));

    auto* prompt = new QLabel("Please enter the manufacturing mode password to use this feature", this);
    prompt->setWordWrap(true);
    prompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Three lines must fit above the password box, and the text must end
    // short of the Cancel button beside it.
    QFont promptFont = prompt->font();
    promptFont.setPointSizeF(promptFont.pointSizeF() * 0.9);
    prompt->setFont(promptFont);
    prompt->setGeometry(TwipsRect(240, 120, 2820, 600, this));

    m_password = new QLineEdit(this);
    m_password->setObjectName("Password");
    m_password->setEchoMode(QLineEdit::Password);
    // Each typed character shows as an asterisk, whatever the style's own mask.
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    m_password->setGeometry(TwipsRect(240, 720, 2655, 285, this));

    m_okButton = new QPushButton("OK", this);
    m_okButton->setObjectName("OKButton");
    m_okButton->setGeometry(TwipsRect(3120, 720, 1215, 375, this));
    m_okButton->setDefault(true);

    m_cancelButton = new QPushButton("Cancel", this);
    m_cancelButton->setObjectName("CancelButton");
    m_cancelButton->setGeometry(TwipsRect(3120, 120, 1215, 375, this));
    m_cancelButton->setAutoDefault(false);

    setTabOrder(m_password, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    m_password->setFocus();

    connect(m_okButton, &QPushButton::clicked, this, &frmMfgMode::OKButtonClick);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    KeepOnScreen(this);
}

void frmMfgMode::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (parentWidget()) {
        const QRect owner = parentWidget()->frameGeometry();
        move(owner.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
    QApplication::beep();
}

void frmMfgMode::OKButtonClick() {
    // The check processes events while it runs: nothing in the dialog answers meanwhile.
    if (m_checking) return;
    bool matches = false;
    {
        const ScopedFlag checking(m_checking);
        setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        matches = m_check(m_password->text());
        QApplication::restoreOverrideCursor();
        setEnabled(true);
    }
    if (matches) {
        accept();
        return;
    }
    m_boxes.Show({"Incorrect Password", MessageButtons::Ok, MessageIcon::None, MessageAnswer::Ok, ""});
    m_password->setFocus();
}

void frmMfgMode::reject() {
    // Esc and the close box wait, like OK, until a check is over.
    if (!m_checking) QDialog::reject();
}
