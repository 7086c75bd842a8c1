#include "qt_settings_store.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include "core/app_info.h"
#include "qt_latin1.h"

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/system/safe_file.h"
#endif

Q_LOGGING_CATEGORY(lcSettings, "velmkronvex.settings")

namespace {

#ifndef Q_OS_WIN
// Where QSettings keeps the file of this scope and name.
QString SettingsFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + '/' +
           QString::fromLatin1(kProgramTitle) + QStringLiteral(".conf");
}
#endif

}  // namespace

std::string QtSettingsStore::FileName() const {
#ifdef Q_OS_WIN
    return ToLatin1(QDir::toNativeSeparators(m_settings->fileName()));
#else
    return ToLatin1(m_path);
#endif
}

std::optional<QtSettingsStore::PlaceFault> QtSettingsStore::FindPlaceFault(const QString& given) {
#ifdef Q_OS_WIN
    static_cast<void>(given);
    return std::nullopt;
#else
    const QString file = given.isEmpty() ? SettingsFilePath() : given;
    const std::pair<QString, const char*> places[] = {{file, "settings file"},
                                                      {file + QStringLiteral(".lock"), "settings lock file"}};
    for (const auto& [path, what] : places) {
        const QFileInfo info(path);
        if (info.exists() && !info.isFile())
            return PlaceFault{what, ToLatin1(QDir::toNativeSeparators(path))};
    }
    return std::nullopt;
#endif
}

#ifdef Q_OS_WIN

namespace {

const QString kSection = QStringLiteral("Settings");

QString SectionKey(const std::string& key) {
    return kSection + '/' + QString::fromLatin1(key);
}

// The branch that holds the Settings key; the tests give one of their own.
QString& RegistryBranch() {
    static QString branch =
        QStringLiteral("HKEY_CURRENT_USER\\Software\\") + QString::fromLatin1(kProgramTitle);
    return branch;
}

// QSettings writes at the next turn of the event loop after a change; here
// only Flush (and the destructor) write, once per operation.
class FlushedSettings : public QSettings {
public:
    // The branch named in full: the (organization, application) form would
    // put the values under an OrganizationDefaults key of its own.
    FlushedSettings() : QSettings(RegistryBranch(), QSettings::NativeFormat) {}
    explicit FlushedSettings(const QString& file) : QSettings(file, QSettings::IniFormat) {}

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest) return true;
        return QSettings::event(event);
    }
};

}  // namespace

QtSettingsStore::QtSettingsStore(QString file)
    : m_file(std::move(file)),
      m_settings(m_file.isEmpty() ? std::make_unique<FlushedSettings>()
                                  : std::make_unique<FlushedSettings>(m_file)) {
    if (m_settings->status() != QSettings::NoError) Reopen();
}

QtSettingsStore::~QtSettingsStore() {
    if (Flush()) {
        qCWarning(lcSettings).noquote() << "The settings file" << QString::fromStdString(FileName())
                                        << "could not be written. The changes were not stored.";
    }
}

std::string QtSettingsStore::Read(const std::string& key, const std::string& defaultValue) {
    const QVariant value = m_settings->value(SectionKey(key));
    if (!value.isValid()) return defaultValue;
    if (value.typeId() == QMetaType::QStringList) return ToLatin1(value.toStringList().join(','));
    return ToLatin1(value.toString());
}

void QtSettingsStore::Write(const std::string& key, const std::string& value) {
    m_settings->setValue(SectionKey(key), FromLatin1(value));
    m_pending = true;
}

std::optional<std::string> QtSettingsStore::Flush() {
    if (!m_pending) return std::nullopt;
    // The status keeps its first fault for the object's life: one more round tells.
    for (int round = 0; round < 2; ++round) {
        if (m_settings->status() != QSettings::NoError) Reopen();
        m_settings->sync();
        if (m_settings->status() != QSettings::FormatError) break;
    }
    if (m_settings->status() != QSettings::AccessError) {
        m_pending = false;
        return std::nullopt;
    }
    Reopen();
    return "The settings file\r" + FileName() + "\rcould not be written.";
}

void QtSettingsStore::UseRegistryBranch(const QString& branch) {
    RegistryBranch() = branch;
}

void QtSettingsStore::Reopen() {
    // The writes still pending are kept: QSettings shares one cache among its
    // objects, and the new one is made before the old one goes.
    std::unique_ptr<QSettings> fresh =
        m_file.isEmpty() ? std::make_unique<FlushedSettings>() : std::make_unique<FlushedSettings>(m_file);
    m_settings = std::move(fresh);
}

std::vector<std::string> QtSettingsStore::Keys() {
    m_settings->beginGroup(kSection);
    const QStringList names = m_settings->childKeys();
    m_settings->endGroup();
    std::vector<std::string> keys;
    for (const QString& name : names) keys.push_back(ToLatin1(name));
    return keys;
}

#else

namespace {

constexpr int kLockWaitMs = 10000;

struct FileContent {
    bool exists = false;
    std::optional<std::string> bytes;  // nothing: there but unreadable
};

// A regular file's bytes, never waiting on a pipe or device put in its place.
FileContent ReadRegularFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {errno != ENOENT, std::nullopt};
    FileContent content{true, std::nullopt};
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        std::string bytes;
        char buffer[8192];
        ssize_t count = 0;
        while ((count = read(fd, buffer, sizeof buffer)) > 0 || (count < 0 && errno == EINTR)) {
            if (count > 0) bytes.append(buffer, static_cast<size_t>(count));
        }
        if (count == 0) content.bytes = std::move(bytes);
    }
    close(fd);
    return content;
}

// An existing settings file whose owner may not write it: the user made it
// read-only, and it stays so.
bool IsReadOnly(const QString& path) {
    struct stat info {};
    return stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode) &&
           (info.st_mode & S_IWUSR) == 0;
}

}  // namespace

QtSettingsStore::QtSettingsStore(QString file)
    : m_path(file.isEmpty() ? SettingsFilePath() : std::move(file)) {
    const QByteArray name = QFile::encodeName(m_path);
    struct stat info {};
    if (stat(name.constData(), &info) == 0 && S_ISREG(info.st_mode)) {
        // The file holds the password hash: its owner's alone, whatever made
        // it. Another user's file is theirs to mind.
        constexpr mode_t kOthers = S_IRWXG | S_IRWXO;
        const bool mine = info.st_uid == geteuid() || geteuid() == 0;
        if (mine && (info.st_mode & kOthers) != 0 &&
            chmod(name.constData(), info.st_mode & 07777 & ~kOthers) != 0) {
            const int error = errno;
            qCWarning(lcSettings).noquote()
                << "The settings file" << m_path << "is open to other users and could not be closed to them:"
                << QString::fromLocal8Bit(std::strerror(error));
        }
        if ((info.st_mode & S_IWUSR) == 0) {
            qCWarning(lcSettings).noquote()
                << "The settings file" << m_path << "is read-only: changes will not be stored.";
        }
    }
    if (const std::optional<std::string> bytes = ReadRegularFile(m_path).bytes)
        m_file = SettingsFileText::Parse(*bytes);
    // As with QSettings, a key the user's file lacks is read from the
    // system-wide file of the same name (in /etc/xdg on most systems); a
    // system service's store stands alone.
    if (m_path != SettingsFilePath()) return;
    const QString system = QLibraryInfo::path(QLibraryInfo::SettingsPath) + '/' +
                           QString::fromLatin1(kProgramTitle) + QStringLiteral(".conf");
    if (const std::optional<std::string> bytes = ReadRegularFile(system).bytes)
        m_fallback = SettingsFileText::Parse(*bytes);
}

QtSettingsStore::~QtSettingsStore() {
    if (Flush()) {
        qCWarning(lcSettings).noquote()
            << "The settings file" << m_path << "could not be written. The changes were not stored.";
    }
}

std::string QtSettingsStore::Read(const std::string& key, const std::string& defaultValue) {
    if (const auto it = m_pending.find(key); it != m_pending.end()) return it->second;
    if (std::optional<std::string> value = m_file.Value(key)) return *value;
    return m_fallback.Value(key).value_or(defaultValue);
}

void QtSettingsStore::Write(const std::string& key, const std::string& value) {
    m_pending[key] = value;
}

std::vector<std::string> QtSettingsStore::Keys() {
    std::vector<std::string> keys = m_file.Keys();
    const std::vector<std::string> fallback = m_fallback.Keys();
    keys.insert(keys.end(), fallback.begin(), fallback.end());
    for (const auto& [key, value] : m_pending) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

std::optional<std::string> QtSettingsStore::Flush() {
    if (m_pending.empty()) return std::nullopt;
    // On failure the writes stay pending for the next flush.
    if (IsReadOnly(m_path)) return "The settings file\r" + FileName() + "\ris read-only.";
    if (const std::optional<std::string> failure = Store()) return failure;
    m_pending.clear();
    return std::nullopt;
}

// Under the lock QSettings takes as well, the file is read again, the writes
// are laid over it and the whole is written safely.
std::optional<std::string> QtSettingsStore::Store() {
    const std::string failure = "The settings file\r" + FileName() + "\rcould not be written.";
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) return failure;
    QLockFile lock(m_path + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs)) return failure;
    const FileContent now = ReadRegularFile(m_path);
    if (now.exists && !now.bytes) return failure;  // never written over unread
    SettingsFileText file = SettingsFileText::Parse(now.bytes.value_or(std::string()));
    for (const auto& [key, value] : m_pending) file.Set(key, value);
    const std::string text = file.Text();
    if (!now.exists || text != *now.bytes) {
        if (WriteFileAtomically(QFile::encodeName(m_path).toStdString(), text, NewFileAccess::OwnerOnly) !=
            WriteResult::Written)
            return failure;
    }
    m_file = std::move(file);
    return std::nullopt;
}

#endif
