#include "qt_file_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// When a file's folder refuses the new file, the save is refused rather than
// rewriting the file in place: a rewrite in place that is cut short (a kill,
// a power cut) would leave the file empty or cut, and an operator's presets
// are worth more than one save.
constexpr bool kWriteInPlaceWhenFolderRefuses = false;

QString FromPath(const std::string& path) {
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
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes.toStdString();
}

bool QtFileSystem::CanWrite(const std::string& path) {
    return QFileInfo(FromPath(path)).isWritable();
}

bool QtFileSystem::CreateFolder(const std::string& path) {
    return QDir().mkpath(FromPath(path));
}

WriteResult QtFileSystem::WriteAtomically(const std::string& path, std::string_view bytes) {
    // QSaveFile creates a new, uniquely named file exclusively beside the
    // target, flushes it to disk and renames it over the target.
    QSaveFile file(FromPath(path));
    file.setDirectWriteFallback(kWriteInPlaceWhenFolderRefuses);
    if (!file.open(QIODevice::WriteOnly)) return WriteResult::CannotCreate;
    const auto size = static_cast<qint64>(bytes.size());
    // commit() does not see a failure of the last flush, so flush here.
    if (file.write(bytes.data(), size) != size || !file.flush()) {
        file.cancelWriting();
        (void)file.commit();  // removes the new file
        return WriteResult::WriteFailed;
    }
    if (file.commit()) return WriteResult::Written;
    return file.error() == QFileDevice::RenameError ? WriteResult::CannotCreate : WriteResult::WriteFailed;
}
