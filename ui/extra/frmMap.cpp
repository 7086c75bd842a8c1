#include "frmMap.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

#include "ui/fonts.h"
#include "ui/twips.h"

frmMap::frmMap(const QString& programDirectory, QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmMap"));
    setWindowTitle(QStringLiteral("Velm Kronvex Map of Clock Locations "));
    setFont(WindowFont());
    resize(TwipsToPixels(9705, this), TwipsToPixels(6990, this));

    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("MapImage"));
    m_image->setGeometry(TwipsRect(30, 30, 9675, 6930, this));
    m_image->setScaledContents(false);

    const QString path =
        QDir::toNativeSeparators(QDir(programDirectory).filePath(QString::fromLatin1(kMapFileName)));
    QImageReader reader(path);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        const QString reason =
            QFileInfo::exists(path) ? QStringLiteral("could not be read") : QStringLiteral("was not found");
        m_image->setText(QStringLiteral("The map of clock locations cannot be shown.\n\n"
                                        "The picture file %1:\n%2")
                             .arg(reason, path));
        m_image->setTextFormat(Qt::PlainText);
        m_image->setWordWrap(true);
        m_image->setAlignment(Qt::AlignCenter);
        m_image->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return;
    }
    m_image->setPixmap(QPixmap::fromImage(picture));
    m_image->resize(picture.size());
    resize(picture.size());
    m_image->setScaledContents(true);
}

void frmMap::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The first notification comes with the opening size and leaves the
    // picture at its natural size.
    if (!m_resizeSeen) {
        m_resizeSeen = true;
        return;
    }
    m_image->resize(size());
}
