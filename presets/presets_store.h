#pragma once

#include "core/layers.h"
static_assert(VK_LAYER >= VK_LAYER_PRESETS, "presets/ sits above the code that includes it");

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/message_box.h"
#include "platform/settings_store.h"

inline constexpr int kMaxPresetNameLength = 40;
inline constexpr int kMaxPresetTextLength = 20;

// One preset. Texts are Latin-1 bytes; Key is the upper-case form of Name.
struct PresetRecord {
    std::string Name;
    int16_t ZoneIndex = 0;
    int16_t DaylightIndex = 0;
    std::string DisplayText;
    std::string Key;
    bool operator==(const PresetRecord&) const = default;
};

// Latin-1 upper case: a-z and the accented small letters that have a capital.
[[nodiscard]] std::string UpperLatin1(const std::string& text);

// The four fields of one line of the presets file, CR LF included.
[[nodiscard]] std::string PresetLine(const PresetRecord& preset);

// The records of a presets file as the reader finds them, before any drop
// rule: name, zone, daylight, text. A record that cannot be read is left out.
struct RawPresetRecord {
    std::string Name;
    int16_t ZoneIndex = 0;
    int16_t DaylightIndex = 0;
    std::string DisplayText;
    bool operator==(const RawPresetRecord&) const = default;
};
[[nodiscard]] std::vector<RawPresetRecord> ReadPresetRecords(const std::string& content);

// The presets in file order, plus the alphabetical name list of the presets
// dialog with its selected position. Index and position are different
// numberings, connected only by name.
class PresetStore {
public:
    // Told about every change of the name list and of its selection, so that
    // a list control can follow.
    struct ListObserver {
        std::function<void(int position, const std::string& name)> inserted;
        std::function<void(int position)> removed;
        std::function<void(int position)> selected;
    };

    // presetsPath is used for the file; shownPath (Latin-1, default presetsPath) in messages.
    PresetStore(std::string presetsPath, MessageBoxes& messages, std::string shownPath = {});

    // Rebuilds the store from the file. A missing file is created empty; a
    // file that exists but cannot be read is reported and left untouched,
    // and the store then refuses to write it (FileUnreadable()).
    void Load();
    // Replaces the whole file by the store: atomically through "<file>.new",
    // or in place when the directory does not let the user create that file.
    // Never replaces a file the user may not write. Reports its failures.
    void SavePresets();

    [[nodiscard]] int FindPreset(const std::string& name) const;
    [[nodiscard]] int FindPresetInList(const std::string& name) const;
    // The caller has checked that the trimmed name is 1..40 characters and new.
    void AddPreset(const std::string& name, int16_t zone, int16_t daylight, const std::string& text);
    void RemovePreset(int index);

    [[nodiscard]] const std::vector<PresetRecord>& Presets() const { return m_presets; }
    [[nodiscard]] int PresetCount() const { return static_cast<int>(m_presets.size()); }
    [[nodiscard]] const std::string& PresetsPath() const { return m_path; }
    [[nodiscard]] bool FileUnreadable() const { return m_unreadable; }

    [[nodiscard]] int ListCount() const { return static_cast<int>(m_list.size()); }
    [[nodiscard]] const std::string& ListName(int position) const { return m_list[position].name; }
    [[nodiscard]] std::vector<std::string> ListNames() const;
    [[nodiscard]] int SelectedPosition() const { return m_selected; }
    // The selected entry's text, empty when nothing is selected.
    [[nodiscard]] std::string SelectedName() const;
    // Selects a list position (-1 for none) and tells the observer.
    void SelectPosition(int position);
    // Follows a selection that the list control already shows; no notice.
    void FollowSelection(int position) { m_selected = position; }

    void SetObserver(ListObserver observer) { m_observer = std::move(observer); }

private:
    struct ListEntry {
        std::string name;
        std::string key;
    };

    void Append(const std::string& trimmedName, int16_t zone, int16_t daylight, const std::string& text);
    [[nodiscard]] int ListInsertPosition(const std::string& key) const;
    void ShowFailure(const char* text) const;

    std::string m_path;
    std::string m_shownPath;
    MessageBoxes& m_messages;
    std::vector<PresetRecord> m_presets;
    std::unordered_map<std::string, int> m_indexOfKey;
    std::vector<ListEntry> m_list;  // sorted by key
    int m_selected = -1;
    bool m_unreadable = false;
    ListObserver m_observer;
};

// The list position to select after loading: the stored "PSIdx" when it is
// a position of the list, else 0; -1 for an empty list.
[[nodiscard]] int InitialListPosition(SettingsStore& settings, int listCount);
// Stores the position as "PSIdx" when it is not -1 and differs from the stored number.
void SavePresetIndex(SettingsStore& settings, int position);

// Where the program keeps its presets file: the directory, the platform's separator, the file name.
[[nodiscard]] std::string PresetsPathIn(const std::string& directory);
