/*
 * Builds the places of the system service for one link: its store file under the state root, and
 * its socket and private folder under the runtime root, each in a subfolder named after the link.
 * It also explains why that store cannot be used from here, gives a file written by root the owner
 * of its folder, and lists the links whose runtime folder shows a running service.
 */
#include "service_place.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/app_info.h"
#include "platform/qt/qt_latin1.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

// For the link "UDP5000" this is kSystemStateRoot/UDP5000/ followed by kProgramTitle and ".conf".
QString SystemStoreFile(const std::string& link) {
    return QStringLiteral("%1/%2/%3.conf")
        .arg(FromLatin1(kSystemStateRoot), QString::fromStdString(link), FromLatin1(kProgramTitle));
}

QString SystemSocketPath(const std::string& link) {
    return QStringLiteral("%1/%2/socket").arg(FromLatin1(kSystemRuntimeRoot), QString::fromStdString(link));
}

QString SystemPrivateRuntimeFolder(const std::string& link) {
    return QStringLiteral("%1/%2/private").arg(FromLatin1(kSystemRuntimeRoot), QString::fromStdString(link));
}

std::optional<std::string> SystemStoreFault(const std::string& link) {
    const QFileInfo folder(QFileInfo(SystemStoreFile(link)).absolutePath());
    // The folder is checked first, as a missing folder means the instance was never enabled, which
    // a permission message would hide.
    if (!folder.isDir()) {
        return "the system service velmkronvex@" + link + " is not set up: there is no folder " +
               folder.filePath().toStdString() + " (systemctl enable --now velmkronvex@" + link +
               ".service makes it)";
    }
    const QFileInfo file(SystemStoreFile(link));
    // A folder needs its execute bit to be entered, so a folder without it fails even when the
    // file is missing; a missing file in an enterable folder is no fault.
    if ((file.exists() && !file.isReadable()) || !folder.isExecutable()) {
        return "permission denied on " + file.filePath().toStdString() + ": run this as root or " +
               kSystemUser;
    }
    return std::nullopt;
}

void KeepFolderOwner(const QString& file) {
#ifndef _WIN32
    // Only root can give a file away; any other user returns here, and a failed chown is ignored.
    if (geteuid() != 0) return;
    struct stat folder {};
    struct stat written {};
    const QByteArray path = QFile::encodeName(file);
    // Both stats must succeed, otherwise ownership is left as it is.
    if (stat(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), &folder) != 0 ||
        stat(path.constData(), &written) != 0)
        return;
    if (written.st_uid != folder.st_uid || written.st_gid != folder.st_gid)
        static_cast<void>(chown(path.constData(), folder.st_uid, folder.st_gid));
#else
    static_cast<void>(file);
#endif
}

std::vector<std::string> SystemLinksWithSocket() {
    std::vector<std::string> links;
    const QDir root(FromLatin1(kSystemRuntimeRoot));
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const std::string link = name.toStdString();
        // A folder this user may not enter is counted: its service is running, as
        // systemd removes the folder when it stops; the socket then says who may talk to it.
        const QFileInfo folder(root.filePath(name));
        if (QFileInfo::exists(SystemSocketPath(link)) || !folder.isExecutable()) links.push_back(link);
    }
    return links;
}
