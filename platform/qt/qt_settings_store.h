#pragma once

#include <QLoggingCategory>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/settings_file.h"
#include "platform/settings_store.h"

class QSettings;

// velmkronvex.settings: the settings file refused or read-only at start-up,
// changes not stored at the end.
Q_DECLARE_LOGGING_CATEGORY(lcSettings)

// The settings store: on Windows the current user's registry through
// QSettings, one string value per key under
// HKEY_CURRENT_USER\Software\VelmKronvex-M\Settings; elsewhere
// the file $XDG_CONFIG_HOME/VelmKronvex-M.conf, section [Settings], in the
// form QSettings keeps it, readable by its owner only. The file is read when
// the store opens and read again before every write, which changes only the
// keys written here, so that other programs' changes stay; it is replaced
// whole by the one safe write, so it is always the old or the new file. A
// file its owner made read-only is never written: the store refuses.
class QtSettingsStore : public SettingsStore {
public:
    // Takes group and other permissions off an existing settings file of
    // this user's, and logs once that the file is read-only when it is.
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

#ifdef Q_OS_WIN
    // The registry branch of the user's stores made from now on, in place of
    // HKEY_CURRENT_USER\Software\VelmKronvex-M: tests keep away from the
    // user's own settings with it.
    static void UseRegistryBranch(const QString& branch);
#endif

private:
#ifdef Q_OS_WIN
    void Reopen();

    QString m_file;
    std::unique_ptr<QSettings> m_settings;
    bool m_pending = false;
#else
    [[nodiscard]] std::optional<std::string> Store();

    QString m_path;
    SettingsFileText m_file;      // as last read or written
    SettingsFileText m_fallback;  // the system-wide file: read where the user's lacks a key
    std::map<std::string, std::string> m_pending;
#endif
};
