#include "frmHelp.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "core/app_info.h"
#include "ui/twips.h"

frmHelp::frmHelp(const QString& documentPath, QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QString::fromLatin1(kProgramTitle) + QStringLiteral(" Help"));

    auto* browser = new QTextBrowser(this);
    browser->setObjectName(QStringLiteral("HelpBrowser"));
    browser->setOpenExternalLinks(true);
    browser->setSource(QUrl::fromLocalFile(documentPath));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    resize(TwipsToPixels(10500, this), TwipsToPixels(9000, this));
}
