/*
 * Implements the file service on Qt's file classes. UTF-8 paths become QStrings, kinds and write
 * permission come from QFileInfo, and reads go through QFile. Atomic writes are handed to
 * WriteFileAtomically.
 */
#include "qt_file_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/system/safe_file.h"

namespace {

QString FromPath(const std::string& path) {
    // The explicit size takes exactly the path's bytes rather than stopping at the first zero
    // byte.
    return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
}

}  // namespace

FileKind QtFileSystem::Kind(const std::string& path) {
    const QFileInfo info(FromPath(path));
    if (!info.exists()) return FileKind::Missing;
    return info.isFile() ? FileKind::Regular : FileKind::Other;
}

std::optional<std::string> QtFileSystem::ReadAll(const std::string& path) {
    QFile file(FromPath(path));
    // Only a regular file is opened: opening a pipe or device could wait for good.
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    // A read error after a partial read gives nothing rather than truncated content.
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes.toStdString();
}

bool QtFileSystem::CanWrite(const std::string& path) {
    return QFileInfo(FromPath(path)).isWritable();
}

bool QtFileSystem::CreateFolder(const std::string& path) {
    // mkpath also returns true when the folder already exists.
    return QDir().mkpath(FromPath(path));
}

WriteResult QtFileSystem::WriteAtomically(const std::string& path, std::string_view bytes) {
    return WriteFileAtomically(path, bytes);
}
