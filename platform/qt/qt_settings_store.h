#pragma once

#include <QSettings>

#include "platform/settings_store.h"

// The settings store on QSettings: the registry on Windows, elsewhere
// $XDG_CONFIG_HOME/VelmKronvex-M.conf, section [Settings].
class QtSettingsStore : public SettingsStore {
public:
    QtSettingsStore();
    std::string Read(const std::string& key, const std::string& defaultValue) override;
    void Write(const std::string& key, const std::string& value) override;
    std::vector<std::string> Keys() override;

    // Whether a write since construction failed to reach the file, and the file.
    [[nodiscard]] bool WriteFailed() const { return m_settings.status() != QSettings::NoError; }
    [[nodiscard]] std::string FileName() const { return m_settings.fileName().toStdString(); }

    // Whether the last write reached the store, and where the store is, for messages.
    [[nodiscard]] QSettings::Status Status() const { return m_settings.status(); }
    [[nodiscard]] std::string Location() const { return m_settings.fileName().toStdString(); }

private:
    QSettings m_settings;
};
