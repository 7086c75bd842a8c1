#include "qt_serial_port.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "core/serial_mapping.h"
#include "qt_latin1.h"

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#endif

namespace {

#ifdef Q_OS_UNIX
// The lock file QSerialPort takes for a device, found the way it finds it:
// LCK.. and the name without /dev/ (each / as _), in the first of these
// folders that can be read and holds the file or can be written.
QString SerialLockFile(const QString& systemLocation) {
    QString name = systemLocation.startsWith(QLatin1String("/dev/")) ? systemLocation.mid(5) : systemLocation;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const char* folder : {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp", "/tmp",
                               "/var/tmp", "/var/lock/lockdev", "/run/lock"}) {
        const QFileInfo info(QString::fromLatin1(folder));
        if (!info.isReadable()) continue;
        const QString path = info.filePath() + QStringLiteral("/LCK..") + name;
        if (QFile::exists(path) || info.isWritable()) return path;
    }
    return {};
}

// Who holds a device's lock file: the file, its owner and the process it
// names, and whether that process still runs. Empty when there is no such file.
std::string LockFileHolder(const QString& systemLocation) {
    const QString path = SerialLockFile(systemLocation);
    struct stat status {};
    if (path.isEmpty() || stat(QFile::encodeName(path).constData(), &status) != 0) return {};
    const passwd* owner = getpwuid(status.st_uid);
    std::string text = "locked by the file " + path.toStdString() + " of user " +
                       (owner ? std::string(owner->pw_name) : std::to_string(status.st_uid));
    QFile file(path);
    bool ok = false;
    const qint64 pid = file.open(QIODevice::ReadOnly) ? file.readLine(32).trimmed().toLongLong(&ok) : 0;
    if (!ok || pid <= 0) return text + ", which names no process";
    const bool running = kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
    return text + " for process " + std::to_string(pid) +
           (running ? ", which is running" : ", which has ended; remove the file to free the device");
}
#endif

// Nothing is ever read from the clocks. On Windows the port is opened for
// reading as well, as the serial controls there open it: Wine's serial
// driver applies no line settings to a handle that may not read.
#ifdef Q_OS_WIN
constexpr QIODevice::OpenMode kOpenMode = QIODevice::ReadWrite;
#else
constexpr QIODevice::OpenMode kOpenMode = QIODevice::WriteOnly;
#endif

}  // namespace

QtSerialPort::QtSerialPort(SettingsStore& store) : m_store(store) {
    // Whatever the line sends back is dropped.
    QObject::connect(&m_port, &QSerialPort::readyRead, &m_port,
                     [this] { static_cast<void>(m_port.readAll()); });
    // A device that went away is let go; Write tries to open it again.
    QObject::connect(&m_port, &QSerialPort::errorOccurred, &m_port,
                     [this](QSerialPort::SerialPortError error) {
                         if (error == QSerialPort::ResourceError && m_port.isOpen()) m_port.close();
                     });
}

QtSerialPort::~QtSerialPort() {
    Close();
}

void QtSerialPort::Close() {
    if (m_port.isOpen()) m_port.close();
}

std::optional<std::string> QtSerialPort::SetPortNumber(int16_t number) {
    if (number < 1) return std::string(kInvalidPortNumberText);
    const std::string device = SerialDeviceOf(m_store, number);
    m_portName = FromLatin1(device);
    m_port.setPortName(m_portName);
    return std::nullopt;
}

std::optional<std::string> QtSerialPort::SetSettings(const std::string& line) {
    // "baud,parity,data bits,stop bits", for example "9600,N,8,1".
    const QStringList parts = FromLatin1(line).split(',');
    const std::string invalid = "Invalid line settings";
    if (parts.size() != 4) return invalid;
    bool ok = false;
    const int baud = parts[0].trimmed().toInt(&ok);
    if (!ok || baud <= 0) return invalid;

    QSerialPort::Parity parity = QSerialPort::NoParity;
    const QString parityText = parts[1].trimmed().toUpper();
    if (parityText == "N")
        parity = QSerialPort::NoParity;
    else if (parityText == "E")
        parity = QSerialPort::EvenParity;
    else if (parityText == "O")
        parity = QSerialPort::OddParity;
    else if (parityText == "M")
        parity = QSerialPort::MarkParity;
    else if (parityText == "S")
        parity = QSerialPort::SpaceParity;
    else
        return invalid;

    const int dataBits = parts[2].trimmed().toInt(&ok);
    if (!ok || dataBits < 5 || dataBits > 8) return invalid;

    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    const QString stopText = parts[3].trimmed();
    if (stopText == "1")
        stopBits = QSerialPort::OneStop;
    else if (stopText == "1.5")
        stopBits = QSerialPort::OneAndHalfStop;
    else if (stopText == "2")
        stopBits = QSerialPort::TwoStop;
    else
        return invalid;

    if (!m_port.setBaudRate(baud) || !m_port.setParity(parity) ||
        !m_port.setDataBits(static_cast<QSerialPort::DataBits>(dataBits)) || !m_port.setStopBits(stopBits) ||
        !m_port.setFlowControl(QSerialPort::NoFlowControl)) {
        return m_port.errorString().toLatin1().toStdString();
    }
    return std::nullopt;
}

std::optional<std::string> QtSerialPort::Open() {
    if (!m_port.open(kOpenMode)) {
        std::string description = m_port.errorString().toLatin1().toStdString();
#ifdef Q_OS_UNIX
        // Refused by the device's lock file (a stale one of another user, say):
        // the file and who holds it, rather than Qt's "Permission error".
        if (m_port.error() == QSerialPort::PermissionError) {
            const std::string holder = LockFileHolder(
                m_portName.startsWith(QLatin1Char('/')) ? m_portName : QStringLiteral("/dev/") + m_portName);
            if (!holder.empty()) description = holder;
        }
#endif
        m_port.clearError();
        return description;
    }
    m_opened = true;
    return std::nullopt;
}

std::optional<std::string> QtSerialPort::Write(std::span<const uint8_t> bytes) {
    if (!m_port.isOpen()) {
        if (!m_opened) return std::string("Port not open");
        if (!m_port.open(kOpenMode)) {
            const std::string description = m_port.errorString().toLatin1().toStdString();
            m_port.clearError();
            return description;
        }
    }
    if (m_port.bytesToWrite() > kMaxQueuedBytes) {
        // The device takes nothing (removed, or stalled): drop what waits so
        // the next packets are current once it drains again.
        m_port.clear(QSerialPort::Output);
        return std::string("Output buffer full");
    }
    const auto size = static_cast<qint64>(bytes.size());
    const qint64 written = m_port.write(reinterpret_cast<const char*>(bytes.data()), size);
    if (written == size) m_port.flush();
    if (written != size || m_port.error() != QSerialPort::NoError) {
        const std::string description = m_port.errorString().toLatin1().toStdString();
        m_port.clearError();
        return description;
    }
    return std::nullopt;
}
