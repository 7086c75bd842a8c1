/*
 * Keeps the presets in two views. One holds the records in file order, with a map from each
 * upper-cased name to its record index. The other is a list of name and key pairs, sorted by key,
 * that mirrors the dialog's list box. Load reads or seeds the file and Fill builds both views;
 * AddPreset and RemovePreset change both and tell the observer which list position was inserted,
 * removed or selected. SavePresets writes the records back in file order through Write, which
 * refuses when the file could not be read or is not a regular file. Names match regardless of
 * Latin-1 case because every lookup goes through UpperLatin1.
 */
#include "presets_store.h"

#include <algorithm>

#include "core/app_info.h"
#include "core/clock_text.h"
#include "core/settings.h"
#include "core/zone_tables.h"
#include "preset_texts.h"

// Builds the case-blind key: each lower-case ASCII or Latin-1 letter moves down 0x20 to its
// capital, for example 'a' (0x61) becomes 'A' (0x41); every other byte stays as it is.
std::string UpperLatin1(const std::string& text) {
    std::string upper = text;
    for (char& c : upper) {
        const auto code = static_cast<unsigned char>(c);
        // 0xF7 is the division sign; 0xDF and 0xFF have no Latin-1 capital.
        if ((code >= 'a' && code <= 'z') || (code >= 0xE0 && code <= 0xFE && code != 0xF7))
            c = static_cast<char>(code - 0x20);
    }
    return upper;
}

PresetStore::PresetStore(FileSystem& files, PresetsPlace place) : m_files(files), m_place(std::move(place)) {}

PresetsFileStatus PresetStore::Load() {
    // Everything is reset first, so a failed load leaves an empty store rather than the previous
    // presets.
    m_presets.clear();
    m_indexOfKey.clear();
    m_list.clear();
    m_selected = -1;
    m_unreadable = false;

    switch (m_files.Kind(m_place.path)) {
        case FileKind::Missing: {
            std::string content;
            // A missing file is created from the seed file when that exists as a regular file;
            // otherwise, or when the seed cannot be read, an empty file is written.
            if (!m_place.seedPath.empty() && m_files.Kind(m_place.seedPath) == FileKind::Regular)
                content = m_files.ReadAll(m_place.seedPath).value_or(std::string());
            const PresetsFileStatus status = Write(content);
            // The store shows the seed's presets even when writing them failed; the failure is
            // only reported.
            Fill(content);
            return status;
        }
        case FileKind::Other:
            // Never wait on a pipe or device, never write over it.
            m_unreadable = true;
            return PresetsFileStatus::NotAFile;
        case FileKind::Regular:
            break;
    }
    const std::optional<std::string> content = m_files.ReadAll(m_place.path);
    // Setting m_unreadable makes every later Write return NotSaved until the next Load, so the
    // file on disk stays as it was.
    if (!content) {
        // Never empty a file we could not read: show the empty store and keep the file as it is.
        m_unreadable = true;
        return PresetsFileStatus::Unreadable;
    }
    Fill(*content);
    return PresetsFileStatus::Done;
}

void PresetStore::Fill(std::string_view content) {
    for (const RawPresetRecord& raw : ReadPresetRecords(content)) {
        // Trimmed again after cutting so that the duplicate test sees the name as it is stored.
        const std::string name = TrimBlanks(TrimBlanks(raw.Name).substr(0, kMaxPresetNameLength));
        if (name.empty()) continue;
        // Records whose zone or rule lies outside 0..kZoneCount-1 or 0..kDaylightCount-1 are
        // dropped, so every stored index falls in those ranges.
        if (raw.ZoneIndex < 0 || raw.ZoneIndex >= kZoneCount) continue;
        if (raw.DaylightIndex < 0 || raw.DaylightIndex >= kDaylightCount) continue;
        // Trimmed again after cutting, so that a save and a second load give the same text.
        const std::string text = TrimBlanks(TrimBlanks(raw.DisplayText).substr(0, kMaxPresetTextLength));
        // Duplicates are matched ignoring case and the first one in file order wins; later ones
        // are dropped and are gone from the file after the next save.
        if (FindPreset(name) != -1) continue;
        Append(name, raw.ZoneIndex, raw.DaylightIndex, text);
    }
    // The list is sorted by key alone; keys are unique after the duplicate test, so the unstable
    // sort still gives a single order.
    m_list.reserve(m_presets.size());
    for (const PresetRecord& preset : m_presets) m_list.push_back({preset.Name, preset.Key});
    std::sort(m_list.begin(), m_list.end(),
              [](const ListEntry& a, const ListEntry& b) { return a.key < b.key; });
}

PresetsFileStatus PresetStore::SavePresets() {
    std::vector<RawPresetRecord> records;
    records.reserve(m_presets.size());
    // Records go out in store order, which is file order with any presets added since at the end,
    // not the sorted list order.
    for (const PresetRecord& preset : m_presets)
        records.push_back({preset.Name, preset.ZoneIndex, preset.DaylightIndex, preset.DisplayText});
    return Write(PresetsFileContent(records));
}

PresetsFileStatus PresetStore::Write(std::string_view content) {
    // The order of the tests decides which failure is reported: not a file comes before
    // unreadable, which comes before read-only.
    const FileKind kind = m_files.Kind(m_place.path);
    if (kind == FileKind::Other) return PresetsFileStatus::NotAFile;
    if (m_unreadable) return PresetsFileStatus::NotSaved;
    // Renaming over a file succeeds whenever its folder is writable, so a
    // file the user may not write is refused before anything is written.
    if (kind == FileKind::Regular && !m_files.CanWrite(m_place.path))
        return PresetsFileStatus::UnableToCreate;
    if (kind == FileKind::Missing && m_place.createFolder) {
        const std::string folder = ParentFolder(m_place.path);
        // A folder that cannot be made shows as the failure of the write below.
        if (!folder.empty() && m_files.Kind(folder) == FileKind::Missing) (void)m_files.CreateFolder(folder);
    }
    // CannotCreate, and any result not listed, leaves the switch and is reported as
    // UnableToCreate.
    switch (m_files.WriteAtomically(m_place.path, content)) {
        case WriteResult::Written:
            return PresetsFileStatus::Done;
        case WriteResult::WriteFailed:
            return PresetsFileStatus::DiskError;
        case WriteResult::CannotCreate:
            break;
    }
    return PresetsFileStatus::UnableToCreate;
}

MessageRequest PresetsFileMessage(PresetsFileStatus status, const std::string& shownPath) {
    const char* text = nullptr;
    switch (status) {
        case PresetsFileStatus::Done:
            // Done gives an empty request; Report returns before calling with Done.
            return {};
        case PresetsFileStatus::UnableToCreate:
            text = kUnableToCreatePresetsText;
            break;
        case PresetsFileStatus::DiskError:
            text = kDiskErrorPresetsText;
            break;
        case PresetsFileStatus::Unreadable:
            text = kUnreadablePresetsText;
            break;
        case PresetsFileStatus::NotAFile:
            text = kNotAFilePresetsText;
            break;
        case PresetsFileStatus::NotSaved:
            text = kNotSavedPresetsText;
            break;
    }
    // The message is the status text, a line break, then the path in quotes.
    return {std::string(text) + '\r' + '"' + shownPath + '"', MessageButtons::Ok, MessageIcon::None,
            MessageAnswer::Ok, kProgramTitle};
}

int PresetStore::FindPreset(const std::string& name) const {
    // Returns an index into the file-order records, not a list position. Case is ignored, so
    // "home" finds "Home", but blanks count, so " Home" does not.
    const auto it = m_indexOfKey.find(UpperLatin1(name));
    return it == m_indexOfKey.end() ? -1 : it->second;
}

int PresetStore::FindPresetInList(const std::string& name) const {
    const std::string key = UpperLatin1(name);
    // Binary search over the sorted list; the result is the list position, or -1 when no entry has
    // exactly this key.
    const auto it =
        std::lower_bound(m_list.begin(), m_list.end(), key,
                         [](const ListEntry& entry, const std::string& k) { return entry.key < k; });
    if (it == m_list.end() || it->key != key) return -1;
    return static_cast<int>(it - m_list.begin());
}

int PresetStore::ListInsertPosition(const std::string& key) const {
    // upper_bound places a new key after any equal ones; for example, keys A and C give position 1
    // for B.
    const auto it =
        std::upper_bound(m_list.begin(), m_list.end(), key,
                         [](const std::string& k, const ListEntry& entry) { return k < entry.key; });
    return static_cast<int>(it - m_list.begin());
}

void PresetStore::Append(const std::string& trimmedName, int16_t zone, int16_t daylight,
                         const std::string& text) {
    PresetRecord preset{trimmedName, zone, daylight, text, UpperLatin1(trimmedName)};
    // emplace keeps the index of a key already present, so a record with the same key must be
    // removed before Append; Fill skips duplicates for this reason.
    m_indexOfKey.emplace(preset.Key, static_cast<int>(m_presets.size()));
    m_presets.push_back(std::move(preset));
}

void PresetStore::AddPreset(const std::string& name, int16_t zone, int16_t daylight,
                            const std::string& text) {
    // Only the name is trimmed here; the display text is stored as given.
    Append(TrimBlanks(name), zone, daylight, text);
    const PresetRecord& added = m_presets.back();
    const int position = ListInsertPosition(added.Key);
    m_list.insert(m_list.begin() + position, {added.Name, added.Key});
    // An entry inserted before the selected one moves the selection along with its entry.
    if (m_selected >= position) ++m_selected;
    // The new preset is not selected here; the caller selects it.
    if (m_observer.inserted) m_observer.inserted(position, added.Name);
}

void PresetStore::RemovePreset(int index) {
    // An out-of-range index, including -1 from a failed FindPreset, changes nothing and fires no
    // callback.
    if (index < 0 || index >= PresetCount()) return;
    // The name is copied because the record it comes from is erased below.
    const std::string name = m_presets[index].Name;
    m_indexOfKey.erase(m_presets[index].Key);
    m_presets.erase(m_presets.begin() + index);
    // Indexes above the removed record shift down by one so the map keeps matching the vector; for
    // example, removing index 1 of 3 turns index 2 into 1.
    for (auto& [key, storeIndex] : m_indexOfKey)
        if (storeIndex > index) --storeIndex;

    const int position = FindPresetInList(name);
    if (position == -1) return;
    // Read before the list entry is erased, while m_selected still points into the old list.
    const std::string selectedName = SelectedName();
    m_list.erase(m_list.begin() + position);
    if (m_selected == position) {
        m_selected = -1;
    } else if (m_selected > position) {
        --m_selected;
    }
    if (m_observer.removed) m_observer.removed(position);

    int select = FindPresetInList(selectedName);
    // The previous selection is kept if it still exists; otherwise the entry that took the removed
    // place, or the new last one, is selected. For example, removing position 2 of 3 gives min(2,
    // 1) = 1, and emptying the list gives -1.
    if (select == -1) select = std::min(position, ListCount() - 1);
    // SelectPosition always fires the selected callback, so the dialog refreshes its boxes even
    // when the selection did not move.
    SelectPosition(select);
}

std::vector<std::string> PresetStore::ListNames() const {
    std::vector<std::string> names;
    names.reserve(m_list.size());
    for (const ListEntry& entry : m_list) names.push_back(entry.name);
    return names;
}

std::string PresetStore::SelectedName() const {
    return m_selected >= 0 && m_selected < ListCount() ? m_list[m_selected].name : std::string();
}

void PresetStore::SelectPosition(int position) {
    // Any out-of-range position, such as 0 on an empty list, becomes no selection, and the
    // observer is told either way.
    m_selected = position >= 0 && position < ListCount() ? position : -1;
    if (m_observer.selected) m_observer.selected(m_selected);
}

int InitialListPosition(SettingsStore& settings, int listCount) {
    // An empty list gets no selection. Otherwise a stored value that is not a number or lies
    // outside 0..listCount-1 falls back to 0; for example, 7 with 3 entries gives 0.
    if (listCount <= 0) return -1;
    const auto stored = ParseWholeNumber(settings.Read(keys::kPresetIndex, "0"));
    return stored && *stored >= 0 && *stored < listCount ? static_cast<int>(*stored) : 0;
}

void SavePresetIndex(SettingsStore& settings, int position) {
    // With no selection the stored position is left alone, so it survives removing the last
    // preset.
    if (position == -1) return;
    const auto stored = ParseWholeNumber(settings.Read(keys::kPresetIndex, "0"));
    // Writes only when the value differs; with nothing stored the default "0" counts, so position
    // 0 is then not written.
    if (!stored || *stored != position) settings.Write(keys::kPresetIndex, std::to_string(position));
}
