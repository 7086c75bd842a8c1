#include "qt_settings_store.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include "core/app_info.h"

Q_LOGGING_CATEGORY(lcSettings, "velmkronvex.settings")

namespace {

const QString kSection = QStringLiteral("Settings");

QString SectionKey(const std::string& key) {
    return kSection + '/' + QString::fromLatin1(key);
}

std::string Text(const QString& text) {
    return text.toLatin1().toStdString();
}

// QSettings writes its file at the next turn of the event loop after a
// change; here only Flush (and the destructor) write it, once per operation.
class FlushedSettings : public QSettings {
public:
    FlushedSettings() : QSettings(QSettings::NativeFormat, QSettings::UserScope, kProgramTitle) {}
    // Off Windows the native format is this ini file.
    explicit FlushedSettings(const QString& file) : QSettings(file, QSettings::IniFormat) {}

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest) return true;
        return QSettings::event(event);
    }
};

std::unique_ptr<QSettings> OpenSettings(const QString& file) {
    if (file.isEmpty()) return std::make_unique<FlushedSettings>();
    return std::make_unique<FlushedSettings>(file);
}

}  // namespace

QtSettingsStore::QtSettingsStore(QString file) : m_file(std::move(file)), m_settings(OpenSettings(m_file)) {
    // A malformed line read here would hide a later write fault in status().
    if (m_settings->status() != QSettings::NoError) Reopen();
}

QtSettingsStore::~QtSettingsStore() {
    if (Flush()) {
        qCWarning(lcSettings).noquote() << "The settings file" << m_settings->fileName()
                                        << "could not be written. The changes were not stored.";
    }
}

std::string QtSettingsStore::Read(const std::string& key, const std::string& defaultValue) {
    const QVariant value = m_settings->value(SectionKey(key));
    if (!value.isValid()) return defaultValue;
    // A hand-written ini line with an unquoted comma reads as a list.
    if (value.typeId() == QMetaType::QStringList) return Text(value.toStringList().join(','));
    return Text(value.toString());
}

void QtSettingsStore::Write(const std::string& key, const std::string& value) {
    m_settings->setValue(SectionKey(key),
                         QString::fromLatin1(value.data(), static_cast<qsizetype>(value.size())));
    m_pending = true;
}

std::optional<std::string> QtSettingsStore::Flush() {
    if (!m_pending) return std::nullopt;
    KeepToOwner();
    // The status keeps its first fault for the object's life. A file changed
    // on disk is read again before the write, and a malformed line found then
    // would hide a write fault: one more round tells.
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

std::string QtSettingsStore::FileName() const {
    return Text(QDir::toNativeSeparators(m_settings->fileName()));
}

std::optional<QtSettingsStore::PlaceFault> QtSettingsStore::FindPlaceFault(const QString& given) {
#ifdef Q_OS_WIN
    if (given.isEmpty()) return std::nullopt;
#endif
    // Where QSettings keeps the file of this scope and name.
    const QString file = !given.isEmpty()
                             ? given
                             : QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + '/' +
                                   QString::fromLatin1(kProgramTitle) + QStringLiteral(".conf");
    const std::pair<QString, const char*> places[] = {{file, "settings file"},
                                                      {file + QStringLiteral(".lock"), "settings lock file"}};
    for (const auto& [path, what] : places) {
        const QFileInfo info(path);
        if (info.exists() && !info.isFile()) return PlaceFault{what, Text(QDir::toNativeSeparators(path))};
    }
    return std::nullopt;
}

void QtSettingsStore::Reopen() {
    // The writes still pending are kept: QSettings shares one cache per file
    // among its objects, and the new one is made before the old one goes.
    auto fresh = OpenSettings(m_file);
    m_settings = std::move(fresh);
}

// The file holds the password hash: readable by its owner only. A new file is
// created so before the first write, and QSettings keeps the permissions of
// the file it replaces.
void QtSettingsStore::KeepToOwner() const {
#ifndef Q_OS_WIN
    const QString path = m_settings->fileName();
    const QFileInfo info(path);
    constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                 QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                 QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (!info.exists()) {
        QDir().mkpath(info.absolutePath());
        QFile file(path);
        static_cast<void>(file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly));
    } else if (info.isFile() && (info.permissions() & kOthers)) {
        QFile::setPermissions(path, kOwnerOnly);
    }
#endif
}

std::vector<std::string> QtSettingsStore::Keys() {
    m_settings->beginGroup(kSection);
    const QStringList names = m_settings->childKeys();
    m_settings->endGroup();
    std::vector<std::string> keys;
    for (const QString& name : names) keys.push_back(name.toLatin1().toStdString());
    return keys;
}
