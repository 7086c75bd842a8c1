#include "event_log.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif
#include <memory>

#include "platform/qt/qt_latin1.h"

Q_LOGGING_CATEGORY(lcProgram, "velmkronvex.program", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLink, "velmkronvex.link", QtInfoMsg)
Q_LOGGING_CATEGORY(lcApply, "velmkronvex.apply", QtInfoMsg)
Q_LOGGING_CATEGORY(lcService, "velmkronvex.service", QtInfoMsg)

QString LogText(const std::string& latin1) {
    QString line = FromLatin1(latin1);
    line.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return line;
}

void LogLinkEvent(const LinkEvent& event) {
    const QString text = FromUtf8(event.Text);
    switch (event.Kind) {
        case LinkEventKind::SetUp:
        case LinkEventKind::WriteRecovered:
            qCInfo(lcLink).noquote() << text;
            break;
        case LinkEventKind::SetUpFailed:
        case LinkEventKind::WriteFailed:
            qCWarning(lcLink).noquote() << text;
            break;
        case LinkEventKind::HandOff:
            qCInfo(lcApply).noquote() << text;
            break;
    }
}

namespace {

const char* LevelName(QtMsgType type) {
    switch (type) {
        case QtDebugMsg:
            return "debug";
        case QtInfoMsg:
            return "info";
        case QtWarningMsg:
            return "warning";
        case QtCriticalMsg:
            return "critical";
        case QtFatalMsg:
            return "fatal";
    }
    return "?";
}

struct LogFile {
    QString path;
    int64_t maxBytes = kLogFileLimit;
    QFile file;
    QtMessageHandler previous = nullptr;
    // Lines the file did not take since the last one it took, and why.
    int64_t lost = 0;
    QString reason;
    bool partLine = false;  // the last failed write left part of a line
};

// Messages can come from any thread Qt runs; the file is shared.
QMutex g_mutex;
std::unique_ptr<LogFile> g_log;

void Say(const QString& text) {
    std::fprintf(stderr, "%s: %s\n", kProgramCommand, text.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Opens the file for appending; the system's reason when it cannot.
// Unbuffered: a write the disk refuses fails at once, and nothing waits in a
// buffer to be written twice. On Unix the descriptor is opened here with
// O_APPEND, so that Qt never seeks on a device (a log on /dev/full) and every
// line lands at the end.
std::optional<QString> Open(LogFile& log) {
    log.file.setFileName(log.path);
#ifdef Q_OS_UNIX
    const int fd =
        ::open(QFile::encodeName(log.path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return QString::fromLocal8Bit(std::strerror(errno));
    if (!log.file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return log.file.errorString();
    }
#else
    if (!log.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered))
        return log.file.errorString();
#endif
    return std::nullopt;
}

void Lost(LogFile& log, const QString& reason) {
    if (log.lost == 0) {
        log.reason = reason;
        Say(QStringLiteral("log lines are lost: cannot write the log file %1: %2").arg(log.path, reason));
    }
    ++log.lost;
}

void Rotate(LogFile& log) {
    log.file.close();
    const QString older = log.path + QStringLiteral(".1");
    QFile::remove(older);
    QFile::rename(log.path, older);
    // When the new file cannot be opened the lines go on to standard error
    // only; the next line tries again.
    (void)Open(log);
}

QByteArray Stamped(QtMsgType type, const char* category, const QString& message) {
    QByteArray line = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8();
    line += ' ';
    line += LevelName(type);
    line += ' ';
    if (category != nullptr && qstrcmp(category, "default") != 0) {
        line += category;
        line += ": ";
    }
    line += message.toUtf8();
    line += '\n';
    return line;
}

// Writes a log line, or the note of a gap (which is no line of its own when it is lost).
bool Write(LogFile& log, const QByteArray& text, bool isLine = true) {
    const qint64 written = log.file.write(text);
    if (written == text.size()) return true;
    if (written > 0) log.partLine = true;
    if (isLine) Lost(log, log.file.errorString());
    log.file.unsetError();
    return false;
}

void WriteToFile(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    QMutexLocker lock(&g_mutex);
    if (!g_log) return;
    LogFile& log = *g_log;
    const QByteArray line = Stamped(type, context.category, message);
    if (log.file.isOpen() && log.file.size() > 0 && log.file.size() + line.size() > log.maxBytes) Rotate(log);
    if (!log.file.isOpen()) {
        if (const std::optional<QString> failure = Open(log)) {
            Lost(log, *failure);
            return;
        }
    }
    if (log.lost > 0) {
        // The file takes lines again: the gap is marked in it, and said where the loss was said.
        QByteArray gap = log.partLine ? QByteArray("\n") : QByteArray();
        gap += Stamped(QtWarningMsg, "velmkronvex.program",
                       QStringLiteral("%1 log lines were lost: %2").arg(log.lost).arg(log.reason));
        if (!Write(log, gap, false)) {
            Lost(log, log.reason);
            return;
        }
        Say(QStringLiteral("the log file %1 is written again; %2 lines were lost")
                .arg(log.path)
                .arg(log.lost));
        log.lost = 0;
        log.partLine = false;
    }
    Write(log, line);
}

void Handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    WriteToFile(type, context, message);
    QtMessageHandler previous = nullptr;
    {
        QMutexLocker lock(&g_mutex);
        previous = g_log ? g_log->previous : nullptr;
    }
    if (previous != nullptr) previous(type, context, message);
}

}  // namespace

std::optional<QString> StartLogFile(const QString& path, int64_t maxBytes) {
    auto log = std::make_unique<LogFile>();
    log->path = path;
    log->maxBytes = maxBytes;
    if (std::optional<QString> failure = Open(*log)) return failure;
    QMutexLocker lock(&g_mutex);
    const bool installed = g_log != nullptr;
    log->previous = installed ? g_log->previous : nullptr;
    g_log = std::move(log);
    if (!installed) {
        lock.unlock();
        QtMessageHandler previous = qInstallMessageHandler(Handler);
        lock.relock();
        g_log->previous = previous;
    }
    return std::nullopt;
}

void StopLogFile() {
    QtMessageHandler previous = nullptr;
    {
        QMutexLocker lock(&g_mutex);
        if (!g_log) return;
        previous = g_log->previous;
        g_log.reset();
    }
    // Put back what was there before, unless someone has since installed their own.
    const QtMessageHandler current = qInstallMessageHandler(previous);
    if (current != Handler) qInstallMessageHandler(current);
}

bool ReopenLogFile() {
    QMutexLocker lock(&g_mutex);
    if (!g_log) return false;
    g_log->file.close();
    // Opened again at the next line; a failure there counts as lines lost.
    return true;
}
