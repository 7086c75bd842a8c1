#pragma once

#include <QLoggingCategory>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/settings_store.h"

class QSettings;

// velmkronvex.settings: the settings file refused at start-up, changes not stored at the end.
Q_DECLARE_LOGGING_CATEGORY(lcSettings)

// The settings store on QSettings: the registry on Windows, elsewhere
// $XDG_CONFIG_HOME/VelmKronvex-M.conf, section [Settings], readable by its
// owner only.
class QtSettingsStore : public SettingsStore {
public:
    // `file` names another store of the same form (a system service's, in its
    // state directory); empty for the user's own.
    explicit QtSettingsStore(QString file = {});
    // Flushes what is still pending; a failure is logged, as the program ends.
    ~QtSettingsStore() override;
    QtSettingsStore(const QtSettingsStore&) = delete;
    QtSettingsStore& operator=(const QtSettingsStore&) = delete;

    std::string Read(const std::string& key, const std::string& defaultValue) override;
    void Write(const std::string& key, const std::string& value) override;
    std::vector<std::string> Keys() override;
    std::optional<std::string> Flush() override;

    // The settings file (on Windows, the registry branch), for messages.
    [[nodiscard]] std::string FileName() const;

    // Something other than a regular file in the place of the settings file
    // or its lock file, found before anything opens it (a named pipe would
    // block the opening for good).
    struct PlaceFault {
        std::string What;  // "settings file" or "settings lock file"
        std::string Path;
        [[nodiscard]] std::string Sentence() const {
            return "The " + What + " " + Path + " is not a regular file.";
        }
    };
    [[nodiscard]] static std::optional<PlaceFault> FindPlaceFault(const QString& file = {});

private:
    void Reopen();
    void KeepToOwner() const;

    QString m_file;
    std::unique_ptr<QSettings> m_settings;
    bool m_pending = false;
};
