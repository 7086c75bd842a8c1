#include "frmSummary.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>

#include "extra_look.h"
#include "summary_text.h"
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
    m_box->setPlainText(QString::fromLatin1(BuildSummaryText(groups)));
    m_box->setGeometry(TwipsRect(0, -30, 15390, 8115, this));

    const QSize client(TwipsToPixels(15390, this), TwipsToPixels(8070, this));
    resize(client);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, client, screen->availableGeometry()));
    }
}

void frmSummary::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_box->setGeometry(0, TwipsToPixels(-30, this), width(), height());
}
