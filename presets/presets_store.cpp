#include "presets_store.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <system_error>

#include "core/app_info.h"
#include "core/clock_text.h"
#include "core/settings.h"
#include "core/zone_tables.h"
#include "preset_texts.h"

namespace fs = std::filesystem;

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

std::string PresetLine(const PresetRecord& preset) {
    return '"' + preset.Name + "\"," + std::to_string(preset.ZoneIndex) + ',' +
           std::to_string(preset.DaylightIndex) + ",\"" + preset.DisplayText + "\"\r\n";
}

namespace {

// Reads the four fields of one line. Every record the program writes sits on
// a line of its own, so a line that does not hold four readable fields is
// dropped on its own and the next line is read as usual.
class LineReader {
public:
    explicit LineReader(std::string_view line) : m_line(line) {}

    std::optional<std::string> TextField() {
        SkipBlanks();
        if (m_done) return std::nullopt;
        std::string value;
        if (m_pos < m_line.size() && m_line[m_pos] == '"') {
            const size_t close = m_line.find('"', m_pos + 1);
            if (close == std::string_view::npos) return std::nullopt;
            value = m_line.substr(m_pos + 1, close - m_pos - 1);
            m_pos = close + 1;
            EndField();  // whatever follows the closing quote is skipped
            return value;
        }
        return RawField();
    }

    std::optional<int16_t> NumberField() {
        SkipBlanks();
        if (m_done) return std::nullopt;
        const std::string raw = RawField();
        std::string_view digits = raw;
        while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
        bool negative = false;
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
            negative = digits.front() == '-';
            digits.remove_prefix(1);
        }
        if (digits.empty()) return std::nullopt;
        int32_t value = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
            if (value > 32768) return std::nullopt;
        }
        if (negative) value = -value;
        if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
            return std::nullopt;
        return static_cast<int16_t>(value);
    }

private:
    void SkipBlanks() {
        while (m_pos < m_line.size() && m_line[m_pos] == ' ') ++m_pos;
    }
    // The text up to the next comma or the end of the line; the comma is consumed.
    std::string RawField() {
        const size_t comma = m_line.find(',', m_pos);
        std::string value(m_line.substr(m_pos, comma == std::string_view::npos ? comma : comma - m_pos));
        m_pos += value.size();
        EndField();
        return value;
    }
    void EndField() {
        const size_t comma = m_line.find(',', m_pos);
        if (comma == std::string_view::npos) {
            m_pos = m_line.size();
            m_done = true;  // the line end closed this field: no further field on this line
        } else {
            m_pos = comma + 1;
        }
    }

    std::string_view m_line;
    size_t m_pos = 0;
    bool m_done = false;
};

std::optional<RawPresetRecord> ReadLine(std::string_view line) {
    LineReader reader(line);
    RawPresetRecord record;
    auto name = reader.TextField();
    if (!name) return std::nullopt;
    const auto zone = reader.NumberField();
    if (!zone) return std::nullopt;
    const auto daylight = reader.NumberField();
    if (!daylight) return std::nullopt;
    auto text = reader.TextField();
    if (!text) return std::nullopt;
    return RawPresetRecord{std::move(*name), *zone, *daylight, std::move(*text)};
}

std::string QuotedPath(const std::string& path) {
    return '"' + path + '"';
}

}  // namespace

std::vector<RawPresetRecord> ReadPresetRecords(const std::string& content) {
    std::vector<RawPresetRecord> records;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find_first_of("\r\n", start);
        if (end == std::string::npos) end = content.size();
        const std::string_view line(content.data() + start, end - start);
        if (line.find_first_not_of(' ') != std::string_view::npos) {
            if (auto record = ReadLine(line)) records.push_back(std::move(*record));
        }
        // CR LF, CR alone and LF alone each end one line.
        start = end;
        if (start < content.size() && content[start] == '\r') ++start;
        if (start < content.size() && content[start] == '\n') ++start;
    }
    return records;
}

PresetStore::PresetStore(std::string presetsPath, MessageBoxes& messages, std::string shownPath)
    : m_path(std::move(presetsPath)),
      m_shownPath(shownPath.empty() ? m_path : std::move(shownPath)),
      m_messages(messages) {}

void PresetStore::Load() {
    m_presets.clear();
    m_indexOfKey.clear();
    m_list.clear();
    m_selected = -1;
    m_unreadable = false;

    std::error_code error;
    const fs::file_status status = fs::status(m_path, error);
    if (status.type() == fs::file_type::not_found) {
        SavePresets();
        return;
    }
    std::string content;
    bool readable = !error && fs::is_regular_file(status);
    if (readable) {
        std::ifstream file(m_path, std::ios::binary);
        if (file) {
            content.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
            readable = !file.bad();
        } else {
            readable = false;
        }
    }
    if (!readable) {
        // Never empty a file we could not read: show the empty store and keep the file as it is.
        m_unreadable = true;
        ShowFailure(kUnreadablePresetsText);
        return;
    }

    for (const RawPresetRecord& raw : ReadPresetRecords(content)) {
        // Trimmed again after cutting so that the duplicate test sees the name as it is stored.
        const std::string name = TrimBlanks(TrimBlanks(raw.Name).substr(0, kMaxPresetNameLength));
        if (name.empty()) continue;
        if (raw.ZoneIndex < 0 || raw.ZoneIndex >= kZoneCount) continue;
        if (raw.DaylightIndex < 0 || raw.DaylightIndex >= kDaylightCount) continue;
        const std::string text = TrimBlanks(raw.DisplayText).substr(0, kMaxPresetTextLength);
        if (FindPreset(name) != -1) continue;
        Append(name, raw.ZoneIndex, raw.DaylightIndex, text);
    }
    m_list.reserve(m_presets.size());
    for (const PresetRecord& preset : m_presets) m_list.push_back({preset.Name, preset.Key});
    std::sort(m_list.begin(), m_list.end(),
              [](const ListEntry& a, const ListEntry& b) { return a.key < b.key; });
}

void PresetStore::ShowFailure(const char* text) const {
    MessageRequest request;
    request.text = std::string(text) + '\r' + QuotedPath(m_shownPath);
    request.buttons = MessageButtons::Ok;
    request.icon = MessageIcon::None;
    request.defaultButton = MessageAnswer::Ok;
    request.title = kProgramTitle;
    m_messages.Show(request);
}

void PresetStore::SavePresets() {
    if (m_unreadable) {
        ShowFailure(kNotSavedPresetsText);
        return;
    }
    // Write a new file beside the old one and rename it over the old one, so
    // that a failed save leaves the previous file whole.
    std::error_code error;
    fs::path target(m_path);
    if (fs::is_symlink(fs::symlink_status(target, error))) {
        fs::path resolved = fs::weakly_canonical(target, error);
        if (!error) target = std::move(resolved);
    }
    fs::path temporary = target;
    temporary += ".new";

    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file) {
        ShowFailure(kUnableToCreatePresetsText);
        return;
    }
    for (const PresetRecord& preset : m_presets) {
        const std::string line = PresetLine(preset);
        file.write(line.data(), static_cast<std::streamsize>(line.size()));
    }
    file.flush();
    const bool written = file.good();
    file.close();
    if (!written || file.fail()) {
        fs::remove(temporary, error);
        ShowFailure(kDiskErrorPresetsText);
        return;
    }
    const fs::file_status old = fs::status(target, error);
    if (!error && fs::exists(old)) fs::permissions(temporary, old.permissions(), error);
    fs::rename(temporary, target, error);
    if (error) {
        fs::remove(temporary, error);
        ShowFailure(kUnableToCreatePresetsText);
    }
}

int PresetStore::FindPreset(const std::string& name) const {
    const auto it = m_indexOfKey.find(UpperLatin1(name));
    return it == m_indexOfKey.end() ? -1 : it->second;
}

int PresetStore::FindPresetInList(const std::string& name) const {
    const std::string key = UpperLatin1(name);
    const auto it =
        std::lower_bound(m_list.begin(), m_list.end(), key,
                         [](const ListEntry& entry, const std::string& k) { return entry.key < k; });
    if (it == m_list.end() || it->key != key) return -1;
    return static_cast<int>(it - m_list.begin());
}

int PresetStore::ListInsertPosition(const std::string& key) const {
    const auto it =
        std::upper_bound(m_list.begin(), m_list.end(), key,
                         [](const std::string& k, const ListEntry& entry) { return k < entry.key; });
    return static_cast<int>(it - m_list.begin());
}

void PresetStore::Append(const std::string& trimmedName, int16_t zone, int16_t daylight,
                         const std::string& text) {
    PresetRecord preset{trimmedName, zone, daylight, text, UpperLatin1(trimmedName)};
    m_indexOfKey.emplace(preset.Key, static_cast<int>(m_presets.size()));
    m_presets.push_back(std::move(preset));
}

void PresetStore::AddPreset(const std::string& name, int16_t zone, int16_t daylight,
                            const std::string& text) {
    Append(TrimBlanks(name), zone, daylight, text);
    const PresetRecord& added = m_presets.back();
    const int position = ListInsertPosition(added.Key);
    m_list.insert(m_list.begin() + position, {added.Name, added.Key});
    // An entry inserted before the selected one moves the selection along with its entry.
    if (m_selected >= position) ++m_selected;
    if (m_observer.inserted) m_observer.inserted(position, added.Name);
}

void PresetStore::RemovePreset(int index) {
    if (index < 0 || index >= PresetCount()) return;
    const std::string name = m_presets[index].Name;
    m_indexOfKey.erase(m_presets[index].Key);
    m_presets.erase(m_presets.begin() + index);
    for (auto& [key, storeIndex] : m_indexOfKey)
        if (storeIndex > index) --storeIndex;

    const int position = FindPresetInList(name);
    if (position == -1) return;
    const std::string selectedName = SelectedName();
    m_list.erase(m_list.begin() + position);
    if (m_selected == position) {
        m_selected = -1;
    } else if (m_selected > position) {
        --m_selected;
    }
    if (m_observer.removed) m_observer.removed(position);

    int select = FindPresetInList(selectedName);
    if (select == -1) select = std::min(position, ListCount() - 1);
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
    m_selected = position >= 0 && position < ListCount() ? position : -1;
    if (m_observer.selected) m_observer.selected(m_selected);
}

int InitialListPosition(SettingsStore& settings, int listCount) {
    if (listCount <= 0) return -1;
    const auto stored = ParseWholeNumber(settings.Read(keys::kPresetIndex, "0"));
    return stored && *stored >= 0 && *stored < listCount ? static_cast<int>(*stored) : 0;
}

void SavePresetIndex(SettingsStore& settings, int position) {
    if (position == -1) return;
    const auto stored = ParseWholeNumber(settings.Read(keys::kPresetIndex, "0"));
    if (!stored || *stored != position) settings.Write(keys::kPresetIndex, std::to_string(position));
}

std::string PresetsPathIn(const std::string& directory) {
    return (fs::path(directory) / kPresetsFileName).string();
}
