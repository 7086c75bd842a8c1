#pragma once

#include <string>
#include <vector>

// The per-user key/value store. Every key lives under the application
// "VelmKronvex-M" and the section "Settings"; values are Latin-1 texts.
// An absent key reads as the default; a key holding "" is present.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    [[nodiscard]] virtual std::string Read(const std::string& key, const std::string& defaultValue) = 0;
    virtual void Write(const std::string& key, const std::string& value) = 0;
    // Every key present in the section.
    [[nodiscard]] virtual std::vector<std::string> Keys() = 0;
};
