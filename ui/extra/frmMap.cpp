#include "frmMap.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

#include "extra_look.h"
#include "platform/qt/qt_file_system.h"
#include "ui/fonts.h"
#include "ui/screen_fit.h"
#include "ui/twips.h"

namespace {

QString Shown(const std::string& path) {
    return QDir::toNativeSeparators(QDir::cleanPath(QString::fromStdString(path)));
}

// Where an operator puts the picture: beside the program, or in the data
// folders that are looked at after it.
QString WhereToPut(const FilePlaces& places) {
    QString text = QStringLiteral("Put the picture there");
    if (!places.systemDataFolders.empty())
        text += QStringLiteral(", or for every user of this computer in:\n%1")
                    .arg(Shown(JoinPath(places.systemDataFolders.front(), kShippedDataFolder)));
    if (!places.userDataFolder.empty())
        text += QStringLiteral("%1for this user alone in:\n%2")
                    .arg(places.systemDataFolders.empty() ? QStringLiteral(", or ") : QStringLiteral("\nor "),
                         Shown(JoinPath(places.userDataFolder, kUserDataFolder)));
    return text + QLatin1Char('.');
}

}  // namespace

frmMap::frmMap(const FilePlaces& places, QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmMap"));
    setWindowTitle(QStringLiteral("Velm Kronvex Map of Clock Locations "));
    CloseOnEscape(this);
    setFont(WindowFont());
    resize(TwipsToPixels(9705, this), TwipsToPixels(6990, this));
    // A picture larger than the screen opens scaled to the window that fits.
    KeepOnScreen(this);

    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("MapImage"));
    m_image->setGeometry(TwipsRect(30, 30, 9675, 6930, this));
    m_image->setScaledContents(false);

    QtFileSystem files;
    const QString path = Shown(FirstExisting(SiteFilePlaces(places, kMapFileName), files));
    QImageReader reader(path);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        const bool found = QFileInfo::exists(path);
        QString text =
            QStringLiteral(
                "The map of clock locations cannot be shown.\n\n"
                "The picture file %1:\n%2")
                .arg(found ? QStringLiteral("could not be read") : QStringLiteral("was not found"), path);
        if (!found) text += QStringLiteral("\n\n") + WhereToPut(places);
        m_image->setText(text);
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
    // The message that stands in for a missing picture stays whole inside the window.
    if (m_image->pixmap().isNull()) {
        m_resizeSeen = true;
        m_image->resize(size() - QSize(m_image->x(), m_image->y()));
        return;
    }
    // The first notification comes with the opening size and leaves the
    // picture at its natural size.
    if (!m_resizeSeen) {
        m_resizeSeen = true;
        return;
    }
    // The picture is scaled to the window, its last 30 twips outside as written.
    m_image->resize(size());
}
