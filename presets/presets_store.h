#pragma once

#include "core/layers.h"
static_assert(VK_LAYER >= VK_LAYER_PRESETS, "presets/ sits above the code that includes it");

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/file_places.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/settings_store.h"
#include "presets_file.h"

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

// What became of reading or writing the presets file.
enum class PresetsFileStatus {
    Done,
    UnableToCreate,  // the file or its folder refused the new content; nothing was written
    DiskError,       // writing failed part-way; the file keeps its old content
    Unreadable,      // the file exists but cannot be read
    NotAFile,        // a folder, pipe or device has the file's name
    NotSaved,        // the file could not be read when loading, so it is not overwritten
};

// The message box that tells the operator of a failure, naming the file as
// shownPath (Latin-1); an empty text for Done.
[[nodiscard]] MessageRequest PresetsFileMessage(PresetsFileStatus status, const std::string& shownPath);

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

    PresetStore(FileSystem& files, PresetsPlace place);

    // Rebuilds the store from the file. A missing file is created, as a copy
    // of the seed file when there is one. A file that exists but cannot be
    // read is left untouched, and the store then refuses to write it.
    PresetsFileStatus Load();
    // Replaces the whole file by the store, so that the file holds either the
    // old or the new content whatever happens meanwhile. Never replaces a file
    // the user may not write, nor a folder, pipe or device.
    PresetsFileStatus SavePresets();

    [[nodiscard]] int FindPreset(const std::string& name) const;
    [[nodiscard]] int FindPresetInList(const std::string& name) const;
    // The caller has checked that the trimmed name is 1..40 characters and new.
    void AddPreset(const std::string& name, int16_t zone, int16_t daylight, const std::string& text);
    void RemovePreset(int index);

    [[nodiscard]] const std::vector<PresetRecord>& Presets() const { return m_presets; }
    [[nodiscard]] int PresetCount() const { return static_cast<int>(m_presets.size()); }
    [[nodiscard]] const std::string& PresetsPath() const { return m_place.path; }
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
    void Fill(std::string_view content);
    [[nodiscard]] int ListInsertPosition(const std::string& key) const;
    [[nodiscard]] PresetsFileStatus Write(std::string_view content);

    FileSystem& m_files;
    PresetsPlace m_place;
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
