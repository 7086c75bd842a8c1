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
    // Where the store is: the ini file, or the registry key on Windows.
    [[nodiscard]] QString Location() const { return m_settings.fileName(); }

private:
    QSettings m_settings;
};
