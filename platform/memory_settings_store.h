#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "settings_store.h"

// A settings store held in memory. It records every write so that callers
// can check that a value was written only when it changed.
class MemorySettingsStore : public SettingsStore {
public:
    std::string Read(const std::string& key, const std::string& defaultValue) override {
        if (failReads) throw std::runtime_error("settings store unreadable");
        auto it = values.find(key);
        return it == values.end() ? defaultValue : it->second;
    }
    void Write(const std::string& key, const std::string& value) override {
        writes.emplace_back(key, value);
        values[key] = value;
    }
    std::vector<std::string> Keys() override {
        std::vector<std::string> keys;
        for (const auto& [key, value] : values) keys.push_back(key);
        return keys;
    }
    [[nodiscard]] bool Has(const std::string& key) const { return values.count(key) != 0; }

    std::map<std::string, std::string> values;
    std::vector<std::pair<std::string, std::string>> writes;
    bool failReads = false;
};
