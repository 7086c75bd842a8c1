#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "platform/settings_store.h"

// The store of a window that edits a system service: the group records are
// the service's (read from it at start-up, written by it when the window
// hands a group over), so they are kept here in memory and never reach the
// user's own store; every other key (the window's place, its histories) is
// the user's.
class GroupOverlayStore : public SettingsStore {
public:
    explicit GroupOverlayStore(SettingsStore& user) : m_user(user) {}

    void SetGroups(const GroupTable& groups) {
        for (int16_t g = 0; g < kGroupCount; ++g) m_groups[GroupKey(g)] = GroupRecordText(groups[g]);
    }

    std::string Read(const std::string& key, const std::string& defaultValue) override {
        if (IsGroupKey(key)) {
            const auto known = m_groups.find(key);
            return known == m_groups.end() ? defaultValue : known->second;
        }
        return m_user.Read(key, defaultValue);
    }
    void Write(const std::string& key, const std::string& value) override {
        if (IsGroupKey(key)) {
            m_groups[key] = value;
            return;
        }
        m_user.Write(key, value);
    }
    std::vector<std::string> Keys() override {
        std::vector<std::string> keys = m_user.Keys();
        std::erase_if(keys, [](const std::string& key) { return IsGroupKey(key); });
        for (const auto& [key, value] : m_groups) keys.push_back(key);
        return keys;
    }
    std::optional<std::string> Flush() override { return m_user.Flush(); }

private:
    // "Group-A" .. "Group-Z"; "Group" itself, the letter shown last, is the window's.
    static bool IsGroupKey(const std::string& key) {
        const std::string prefix = keys::kGroupPrefix;
        return key.size() == prefix.size() + 1 && key.compare(0, prefix.size(), prefix) == 0 &&
               key.back() >= 'A' && key.back() <= 'Z';
    }

    SettingsStore& m_user;
    std::map<std::string, std::string> m_groups;
};
