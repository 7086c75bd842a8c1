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

private:
    QSettings m_settings;
};
