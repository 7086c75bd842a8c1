/*
 * Shows the group summary in a read-only, unwrapped, fixed-pitch text box that fills the window
 * with both scroll bars always shown. The text is built once in the constructor from the groups
 * passed in and never rebuilt. Centring happens twice: once when built and again on the first
 * show, so a screen set between the two is the one used.
 */
#include "frmSummary.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>

#include "extra_look.h"
#include "summary_text.h"
#include "ui/latin1.h"
#include "ui/screen_fit.h"
#include "ui/twips.h"

frmSummary::frmSummary(const GroupTable& groups, QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmSummary"));
    setWindowTitle(QStringLiteral("Velm Kronvex Summary"));
    CloseOnEscape(this);

    m_box = new QPlainTextEdit(this);
    m_box->setObjectName(QStringLiteral("Box"));
    m_box->setReadOnly(true);
    m_box->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_box->setFont(FixedPitchFont(9));
    m_box->setPlainText(FromLatin1(BuildSummaryText(groups)));
    // The box starts 30 twips above the window's top, so its top edge lies outside the client
    // area; resizeEvent keeps the same offset.
    m_box->setGeometry(TwipsRect(0, -30, 15390, 8115, this));

    resize(TwipsToPixels(15390, this), TwipsToPixels(8070, this));
    Centre();
    KeepOnScreen(this);
}

// Centred on the screen it opens on: the main window's, once the help menu gave it that.
void frmSummary::Centre() {
    if (const QScreen* shown = screen()) {
        setGeometry(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), shown->availableGeometry()));
    }
}

void frmSummary::showEvent(QShowEvent* event) {
    // Only the first show recentres; a later show after hiding keeps wherever the window was
    // moved.
    if (!m_placed) {
        m_placed = true;
        Centre();
    }
    QWidget::showEvent(event);
}

void frmSummary::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_box->setGeometry(0, TwipsToPixels(-30, this), width(), height());
}
