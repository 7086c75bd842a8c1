#include "qt_settings_store.h"

#include <QStringList>

#include "core/app_info.h"

namespace {
const QString kSection = QStringLiteral("Settings");

QString SectionKey(const std::string& key) {
    return kSection + '/' + QString::fromLatin1(key);
}
}  // namespace

QtSettingsStore::QtSettingsStore()
    : m_settings(QSettings::NativeFormat, QSettings::UserScope, kProgramTitle) {}

std::string QtSettingsStore::Read(const std::string& key, const std::string& defaultValue) {
    const QVariant value = m_settings.value(SectionKey(key));
    if (!value.isValid()) return defaultValue;
    // A hand-written ini line with an unquoted comma reads as a list.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(',').toLatin1().toStdString();
    return value.toString().toLatin1().toStdString();
}

void QtSettingsStore::Write(const std::string& key, const std::string& value) {
    m_settings.setValue(SectionKey(key),
                        QString::fromLatin1(value.data(), static_cast<qsizetype>(value.size())));
    m_settings.sync();
}

std::vector<std::string> QtSettingsStore::Keys() {
    m_settings.beginGroup(kSection);
    const QStringList names = m_settings.childKeys();
    m_settings.endGroup();
    std::vector<std::string> keys;
    for (const QString& name : names) keys.push_back(name.toLatin1().toStdString());
    return keys;
}
