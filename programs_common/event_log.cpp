#include "event_log.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <memory>

Q_LOGGING_CATEGORY(lcProgram, "velmkronvex.program", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLink, "velmkronvex.link", QtInfoMsg)
Q_LOGGING_CATEGORY(lcApply, "velmkronvex.apply", QtInfoMsg)
Q_LOGGING_CATEGORY(lcService, "velmkronvex.service", QtInfoMsg)

void LogLinkEvent(const LinkEvent& event) {
    const QString text = QString::fromUtf8(event.Text.data(), static_cast<qsizetype>(event.Text.size()));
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
};

// Messages can come from any thread Qt runs; the file is shared.
QMutex g_mutex;
std::unique_ptr<LogFile> g_log;

void Rotate(LogFile& log) {
    log.file.close();
    const QString older = log.path + QStringLiteral(".1");
    QFile::remove(older);
    QFile::rename(log.path, older);
    log.file.setFileName(log.path);
    // When the new file cannot be opened the lines go on to standard error only.
    (void)log.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

void WriteToFile(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    QMutexLocker lock(&g_mutex);
    if (!g_log) return;
    QByteArray line = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8();
    line += ' ';
    line += LevelName(type);
    line += ' ';
    if (context.category != nullptr && qstrcmp(context.category, "default") != 0) {
        line += context.category;
        line += ": ";
    }
    line += message.toUtf8();
    line += '\n';
    LogFile& log = *g_log;
    if (log.file.isOpen() && log.file.size() > 0 && log.file.size() + line.size() > log.maxBytes) Rotate(log);
    if (!log.file.isOpen()) return;
    log.file.write(line);
    log.file.flush();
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
    log->file.setFileName(path);
    if (!log->file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        return log->file.errorString();
    }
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
