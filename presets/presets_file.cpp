#include "presets_file.h"

#include <limits>
#include <optional>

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
            const size_t close = m_content.find('"', m_pos + 1);
            if (close == std::string_view::npos) return std::nullopt;
            // A quoted field may hold line ends, but a quote left open would then
            // swallow the records that follow: a field that runs over a line end
            // must close with its quote right before a comma or a line end.
            const std::string_view inside = m_content.substr(m_pos + 1, close - m_pos - 1);
            const size_t after = close + 1;
            if (inside.find_first_of("\r\n") != std::string_view::npos && after < m_content.size() &&
                m_content[after] != ',' && !IsLineEnd(m_content[after]))
                return std::nullopt;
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

}  // namespace

std::vector<RawPresetRecord> ReadPresetRecords(std::string_view content) {
    std::vector<RawPresetRecord> records;
    const std::string_view stream = content;
    // A byte-order mark that an editor put at the start is no part of the first name.
    constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
    size_t start = stream.substr(0, kUtf8Mark.size()) == kUtf8Mark ? kUtf8Mark.size() : 0;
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

std::string PresetLine(const RawPresetRecord& record) {
    return '"' + record.Name + "\"," + std::to_string(record.ZoneIndex) + ',' +
           std::to_string(record.DaylightIndex) + ",\"" + record.DisplayText + "\"\r\n";
}

std::string PresetsFileContent(const std::vector<RawPresetRecord>& records) {
    std::string content;
    for (const RawPresetRecord& record : records) content += PresetLine(record);
    return content;
}
