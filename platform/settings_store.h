#pragma once

#include <optional>
#include <string>
#include <vector>

// The per-user key/value store. Every key lives under the application
// "VelmKronvex-M" and the section "Settings"; values are Latin-1 texts.
// An absent key reads as the default; a key holding "" is present.
// Writes are held until Flush, so that an operation of several keys reaches
// the store once.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    [[nodiscard]] virtual std::string Read(const std::string& key, const std::string& defaultValue) = 0;
    virtual void Write(const std::string& key, const std::string& value) = 0;
    // Every key present in the section.
    [[nodiscard]] virtual std::vector<std::string> Keys() = 0;
    // Stores every write made since the last flush that succeeded. On failure,
    // a text for the operator naming the store and what went wrong (lines
    // broken by a carriage return); the writes stay pending and are tried
    // again by the next flush.
    [[nodiscard]] virtual std::optional<std::string> Flush() = 0;
};
