#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The text of the settings file: an ini file in the form that QSettings reads
// and writes, so that files written by earlier versions read the same and
// files written here are byte for byte what QSettings would have written.
// The interface reaches the keys of the "Settings" section; the other
// sections are kept. Keys and values of the interface are Latin-1 texts.
class SettingsFileText {
public:
    // Never fails: what cannot be read is passed over, as QSettings does.
    [[nodiscard]] static SettingsFileText Parse(std::string_view bytes);

    // The value of a key of the section; nothing when the key is absent.
    [[nodiscard]] std::optional<std::string> Value(const std::string& key) const;
    // The keys of the section, sorted (keys of sub-sections left out).
    [[nodiscard]] std::vector<std::string> Keys() const;
    void Set(const std::string& key, const std::string& value);
    // The whole file.
    [[nodiscard]] std::string Text() const;

private:
    // A value as the file spells it once its escapes are undone, before a
    // leading '@' is read; a list when the file holds items separated by commas.
    struct Entry {
        std::u16string text;
        std::vector<std::u16string> items;
        bool isList = false;
    };
    // Every value of the file by its full key, "section/key" as QSettings
    // names it (keys of the [General] section without a section).
    std::map<std::u16string, Entry> m_values;
};
