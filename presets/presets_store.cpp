#include "presets_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// The position after the line end at position; CR LF counts as one line end.
size_t PastLineEnd(std::string_view content, size_t position) {
    if (position < content.size() && content[position] == '\r') ++position;
    if (position < content.size() && content[position] == '\n') ++position;
    return position;
}

// Reads the file as a stream of fields. A comma or a line end (CR LF, CR or LF)
// ends a field; a field cut off by the end of the file ends there.
class FieldReader {
public:
    FieldReader(std::string_view content, size_t position) : m_content(content), m_pos(position) {}

    [[nodiscard]] size_t Position() const { return m_pos; }

    std::optional<std::string> TextField() {
        if (!BeginField()) return std::nullopt;
        if (m_pos < m_content.size() && m_content[m_pos] == '"') {
            // A quote left open at a line end would swallow the records that follow.
            size_t close = m_pos + 1;
            while (close < m_content.size() && m_content[close] != '"' && !IsLineEnd(m_content[close]))
                ++close;
            if (close == m_content.size() || m_content[close] != '"') return std::nullopt;
            std::string value(m_content.substr(m_pos + 1, close - m_pos - 1));
            m_pos = close + 1;
            RawField();  // whatever follows the closing quote is skipped
            return value;
        }
        return RawField();
    }

    std::optional<int16_t> NumberField() {
        if (!BeginField()) return std::nullopt;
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
    // Skips the blanks before a field. At the end of the file there is a field
    // only when a comma opened it (an empty one); otherwise the field is missing.
    bool BeginField() {
        while (m_pos < m_content.size() && m_content[m_pos] == ' ') ++m_pos;
        return m_pos < m_content.size() || m_afterComma;
    }
    // The text up to the next comma, line end or the end of the file; the
    // comma or line end is consumed.
    std::string RawField() {
        size_t end = m_pos;
        while (end < m_content.size() && m_content[end] != ',' && !IsLineEnd(m_content[end])) ++end;
        std::string value(m_content.substr(m_pos, end - m_pos));
        m_pos = end;
        m_afterComma = false;
        if (m_pos < m_content.size()) {
            if (m_content[m_pos] == ',') {
                m_afterComma = true;
                ++m_pos;
            } else {
                m_pos = PastLineEnd(m_content, m_pos);
            }
        }
        return value;
    }

    std::string_view m_content;
    size_t m_pos = 0;
    bool m_afterComma = false;
};

std::optional<RawPresetRecord> ReadRecord(FieldReader& reader) {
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
    const std::string_view stream(content);
    size_t start = 0;
    for (;;) {
        // Blank lines and blanks between records are skipped: a record never
        // begins with an empty line.
        while (start < stream.size() && (stream[start] == ' ' || IsLineEnd(stream[start]))) ++start;
        if (start == stream.size()) break;
        FieldReader reader(stream, start);
        if (auto record = ReadRecord(reader)) {
            records.push_back(std::move(*record));
            start = reader.Position();
        } else {
            // An unreadable record is dropped, and reading starts again at the
            // line after the one where that record began. That is always past
            // the record's start, so reading ends, and a record that follows
            // damage on a line of its own is still read.
            size_t lineEnd = start;
            while (lineEnd < stream.size() && !IsLineEnd(stream[lineEnd])) ++lineEnd;
            start = PastLineEnd(stream, lineEnd);
        }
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

namespace {

enum class WriteResult { Written, CannotOpen, CannotCreateHere, WriteFailed };

// Writes the bytes to a new file of that name or over the content of an
// existing one. CannotCreateHere: the directory refused the file.
WriteResult WriteWholeFile(const fs::path& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno == EACCES ? WriteResult::CannotCreateHere : WriteResult::CannotOpen;
    size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            ok = false;
        }
    }
    if (::close(fd) != 0) ok = false;
    return ok ? WriteResult::Written : WriteResult::WriteFailed;
}

}  // namespace

void PresetStore::SavePresets() {
    if (m_unreadable) {
        ShowFailure(kNotSavedPresetsText);
        return;
    }
    std::error_code error;
    fs::path target(m_path);
    if (fs::is_symlink(fs::symlink_status(target, error))) {
        fs::path resolved = fs::weakly_canonical(target, error);
        if (!error) target = std::move(resolved);
    }
    // Renaming over a file succeeds whenever the directory is writable, so a
    // file the user may not write is refused here, before anything is written.
    if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0) {
        ShowFailure(kUnableToCreatePresetsText);
        return;
    }
    std::string content;
    for (const PresetRecord& preset : m_presets) content += PresetLine(preset);

    // Write a new file beside the old one and rename it over the old one, so
    // that a failed save leaves the previous file whole.
    fs::path temporary = target;
    temporary += ".new";
    WriteResult result = WriteWholeFile(temporary, content);
    if (result == WriteResult::CannotCreateHere) {
        // The program's directory is often closed to the user while the file
        // itself is not: then the file is rewritten in place.
        result = WriteWholeFile(target, content);
        if (result == WriteResult::WriteFailed) {
            ShowFailure(kDiskErrorPresetsText);
        } else if (result != WriteResult::Written) {
            ShowFailure(kUnableToCreatePresetsText);
        }
        return;
    }
    if (result == WriteResult::CannotOpen) {
        ShowFailure(kUnableToCreatePresetsText);
        return;
    }
    if (result == WriteResult::WriteFailed) {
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
