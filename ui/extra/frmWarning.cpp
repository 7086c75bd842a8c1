/*
 * Runs the start-up reminder to check the system clock as a fixed-size modal dialog laid out in
 * twips, with one extra text line for the clock's synchronisation report. Run resets the outcome
 * to Proceed, shows the dialog modally and returns the outcome; only CancelClicked changes it to
 * EndProgram. The close box rejects without touching the outcome, so start-up still goes on.
 * keyPressEvent swallows Esc and makes Enter click the focused button, since neither button is a
 * default.
 */
#include "frmWarning.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "artwork.h"
#include "core/clock_health_report.h"
#include "core/settings.h"
#include "extra_look.h"
#include "platform/settings_store.h"
#include "ui/screen_fit.h"
#include "ui/twips.h"
#include "ui/twips_label.h"
#include "ui/window_flags.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// Asks for the system's exclamation sound and returns at once.
void PlayExclamation() {
#ifdef Q_OS_WIN
    MessageBeep(MB_ICONEXCLAMATION);
#else
    QApplication::beep();
#endif
}

}  // namespace

frmWarning::frmWarning(SettingsStore& settings, QWidget* owner, const ClockHealth& health)
    : QDialog(owner, kFixedDialogFlags), m_settings(settings) {
    setObjectName(QStringLiteral("frmWarning"));
    setWindowTitle(QStringLiteral("VelmKronvex - SYSTEM TIME WARNING"));
    setFont(WindowFont());
    // One line taller than the design, for the line on the clock's synchronisation.
    const int lineHeight = fontMetrics().lineSpacing();
    // The extra line height is added after the twip conversion, so it follows the window font's
    // spacing and not the design's.
    setFixedSize(TwipsToPixels(6030, this), TwipsToPixels(2730, this) + lineHeight);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setGeometry(TwipsRect(210, 2100, 1215, 375, this));

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setGeometry(TwipsRect(1650, 2100, 1215, 375, this));
    // Neither button is the dialog's default: Enter presses the focused one only.
    for (QPushButton* button : {ok, cancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    auto* picture = new WarningPicture(this);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setGeometry(TwipsRect(210, 255, 1305, 1275, this));

    auto* heading = MakeLabel(this, "lblWarning", QStringLiteral("WARNING"), SansSerifFont(18, true));
    PlaceAutoSizeLabel(heading, 1890, 180);

    auto* message =
        MakeLabel(this, "lblMessage",
                  QStringLiteral("This program will set the date & time of all attached clocks to your "
                                 "current system time.  Please check and correct your system time (by "
                                 "clicking on the time in the taskbar) before proceeding."),
                  font());
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    message->setGeometry(TwipsRect(1830, 630, 4005, 900, this));

    auto* press = MakeLabel(
        this, "lblPress", QStringLiteral("PRESS OK TO PROCEED OR CANCEL TO TERMINATE THIS PROGRAM"), font());
    PlaceAutoSizeLabel(press, 210, 1740);

    m_neverAsk = new QCheckBox(QStringLiteral("Never ask me this again"), this);
    m_neverAsk->setObjectName(QStringLiteral("Check1"));
    m_neverAsk->setGeometry(TwipsRect(3360, 2175, 2280, 225, this));

    // Below the buttons, in the old bottom margin and the added line.
    const QString healthText = QString::fromUtf8(ClockHealthText(health));
    auto* healthLine = MakeLabel(this, "lblClockHealth", healthText, font());
    healthLine->setTextFormat(Qt::PlainText);
    // The health line spans the width between the 210-twip side margins, 6030 - 420 = 5610 twips;
    // the zero height is replaced by one line height below.
    const QRect healthPlace = TwipsRect(210, 2580, 6030 - 2 * 210, 0, this);
    healthLine->setGeometry(healthPlace.left(), healthPlace.top(), healthPlace.width(), lineHeight);
    // A report longer than the line ends in an ellipsis; the tooltip keeps the whole text.
    healthLine->setText(
        healthLine->fontMetrics().elidedText(healthText, Qt::ElideRight, healthPlace.width()));
    healthLine->setToolTip(healthText);

    // Tab order OK, Cancel, picture (which takes no focus), check box.
    setTabOrder(ok, cancel);
    setTabOrder(cancel, m_neverAsk);
    // OK starts with the focus, so a bare Enter proceeds.
    ok->setFocus();

    connect(ok, &QPushButton::clicked, this, &frmWarning::OkClicked);
    connect(cancel, &QPushButton::clicked, this, &frmWarning::CancelClicked);

    // Start-up gives no owner: then the screen is the reference.
    if (owner == nullptr) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            setGeometry(
                QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
        }
    }
    // Runs whether or not the dialog was centred on the screen, after any centring.
    KeepOnScreen(this);
    // The sound plays when the dialog is built, before Run shows it.
    PlayExclamation();
}

WarningOutcome frmWarning::Run() {
    // Reset on each run, so a close through the title bar, which skips CancelClicked, still ends
    // as Proceed.
    m_outcome = WarningOutcome::Proceed;
    exec();
    return m_outcome;
}

void frmWarning::keyPressEvent(QKeyEvent* event) {
    // Esc is accepted and dropped, so the base class never reaches reject.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // With the focus on the check box nothing is clicked, but the key is still consumed.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) button->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmWarning::OkClicked() {
    // The setting is written only on OK; Cancel ends the program without storing the check box.
    if (m_neverAsk->isChecked()) m_settings.Write(keys::kTimeWarn, kFalseText);
    accept();
}

void frmWarning::CancelClicked() {
    m_outcome = WarningOutcome::EndProgram;
    reject();
}
