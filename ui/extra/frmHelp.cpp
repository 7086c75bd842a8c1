#include "frmHelp.h"

#include <QEvent>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "core/app_info.h"
#include "extra_look.h"
#include "ui/latin1.h"
#include "ui/screen_fit.h"
#include "ui/twips.h"

frmHelp::frmHelp(const QString& documentPath, QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(FromLatin1(kProgramTitle) + QStringLiteral(" Help"));
    CloseOnEscape(this);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    m_browser->setOpenExternalLinks(true);
    FollowPalette();
    m_browser->setSource(QUrl::fromLocalFile(documentPath));
    m_browser->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(TwipsToPixels(10500, this), TwipsToPixels(9000, this));
    KeepOnScreen(this);
}

// The browser hears of a new palette after this window: it is watched itself.
bool frmHelp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_browser && event->type() == QEvent::PaletteChange) {
        FollowPalette();
        m_browser->reload();
    }
    return QWidget::eventFilter(watched, event);
}

// The document names no colours itself: headings, links, table headings and
// notes take theirs from the palette, so that they stay readable on a light
// or a dark background.
void frmHelp::FollowPalette() {
    const QPalette& palette = m_browser->palette();
    const QString text = palette.color(QPalette::Text).name();
    const QString shaded = palette.color(QPalette::AlternateBase).name();
    const QString link = palette.color(QPalette::Link).name();
    m_browser->document()->setDefaultStyleSheet(
        QStringLiteral("body, h1, h2, td { color: %1; }"
                       "a { color: %2; }"
                       "th, .note { color: %1; background-color: %3; }")
            .arg(text, link, shaded));
}
