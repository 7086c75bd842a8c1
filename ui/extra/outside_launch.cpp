#include "outside_launch.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

// The checks that the system's own start would make, so that a failure
// carries the system's error number; QProcess reports only that it failed.
std::optional<int> CannotStart(const QString& program) {
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(program);
    struct stat info {};
    if (::stat(path.constData(), &info) != 0) return errno;
    if (S_ISDIR(info.st_mode)) return EACCES;
    if (::access(path.constData(), X_OK) != 0) return errno;
    return std::nullopt;
#else
    constexpr int kFileNotFound = 2;  // ERROR_FILE_NOT_FOUND
    if (!QFileInfo::exists(program)) return kFileNotFound;
    return std::nullopt;
#endif
}

}  // namespace

std::optional<int> StartDetachedProgram(const QString& program, const QStringList& arguments) {
    if (const std::optional<int> error = CannotStart(program)) return error;
    if (QProcess::startDetached(program, arguments)) return std::nullopt;
        // The file exists and may be run, yet the system refused it: it is not a
        // program this system can run.
#ifdef Q_OS_UNIX
    return ENOEXEC;
#else
    return 11;  // ERROR_BAD_FORMAT
#endif
}

OutsideLaunchers SystemLaunchers() {
    return {[](const QUrl& address) { QDesktopServices::openUrl(address); }, &StartDetachedProgram};
}
