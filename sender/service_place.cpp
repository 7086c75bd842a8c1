#include "service_place.h"

#include <QDir>
#include <QFileInfo>

#include "core/app_info.h"

QString SystemStoreFile(const std::string& link) {
    return QStringLiteral("%1/%2/%3.conf")
        .arg(QString::fromLatin1(kSystemStateRoot), QString::fromStdString(link),
             QString::fromLatin1(kProgramTitle));
}

QString SystemSocketPath(const std::string& link) {
    return QStringLiteral("%1/%2/socket")
        .arg(QString::fromLatin1(kSystemRuntimeRoot), QString::fromStdString(link));
}

std::vector<std::string> SystemLinksWithSocket() {
    std::vector<std::string> links;
    const QDir root(QString::fromLatin1(kSystemRuntimeRoot));
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const std::string link = name.toStdString();
        if (QFileInfo::exists(SystemSocketPath(link))) links.push_back(link);
    }
    return links;
}
