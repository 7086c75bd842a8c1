/*
 * Lays out the group summary as fixed-width text in two passes over the same table. The first pass
 * sets each column's width from the longest text it will hold, skipping groups whose clock list
 * formats empty. The second pass writes the heading and rule rows, then one row per remaining
 * group. Every row is built in the shared RowCells buffer, which ResetSummaryRow must size from
 * ColumnWidths before any AppendSummaryRow call.
 */
#include "summary_text.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/clock_text.h"
#include "core/zone_tables.h"

namespace {

constexpr int kColumnCount = 6;
constexpr int16_t kNarrowestColumn = 10;
constexpr int16_t kCellGap = 2;

using RowTexts = std::array<std::string, kColumnCount>;

const RowTexts kHeadingRow1 = {"Group ", "Clock  ", "Time", "Daylight", "Text   ", "Display"};
const RowTexts kHeadingRow2 = {"Letter", "Numbers", "Zone", "Savings ", "Display", "Duration"};
const RowTexts kRuleRow = {"======", "=======", "====", "========", "=======", "========"};

class SummaryBuilder {
public:
    explicit SummaryBuilder(const GroupTable& groups) : m_groups(groups) {}

    std::string Build() {
        // Columns 0 and 5 are never widened, so letters and durations always get 10 characters. A
        // clock list "1-3,5" wants 5 + 2 = 7, so its column also stays at 10.
        ColumnWidths.fill(kNarrowestColumn);
        for (const GroupRecord& group : m_groups) {
            const std::string clocks = FormatClockList(group.Clocks);
            if (clocks.empty()) continue;
            Widen(1, clocks);
            Widen(2, ZoneLabel(group.ZoneIndex));
            Widen(3, DaylightLabel(group.DaylightIndex));
            Widen(4, group.DisplayText);
        }
        // The widths are final only after the first pass, so the cells are sized here, before any
        // row is written.
        ResetSummaryRow();
        m_text.clear();
        AppendSummaryRow(kHeadingRow1);
        AppendSummaryRow(kHeadingRow2);
        AppendSummaryRow(kRuleRow);
        for (int16_t g = 0; g < kGroupCount; ++g) {
            const GroupRecord& group = m_groups[static_cast<size_t>(g)];
            std::string clocks = FormatClockList(group.Clocks);
            if (clocks.empty()) continue;
            AppendSummaryRow({LetterOfGroup(g), std::move(clocks), ZoneLabel(group.ZoneIndex),
                              DaylightLabel(group.DaylightIndex), group.DisplayText,
                              FormatDuration(group.Duration)});
        }
        return m_text;
    }

private:
    void Widen(int column, const std::string& longest) {
        // A 12-character display text wants 14; very long texts are capped at INT16_MAX so that
        // the cast cannot wrap.
        const auto wanted = static_cast<int16_t>(std::min<size_t>(longest.size() + kCellGap, INT16_MAX));
        ColumnWidths[column] = std::max(ColumnWidths[column], wanted);
    }

    void ResetSummaryRow() {
        for (int k = 0; k < kColumnCount; ++k) RowCells[k].assign(static_cast<size_t>(ColumnWidths[k]), ' ');
        // The seventh cell is the line ending, so the joining loop below puts a blank before CR LF
        // on every row.
        RowCells[kColumnCount] = "\r\n";
    }

    // Each text is written left-justified over its cell, which keeps its width.
    void AppendSummaryRow(const RowTexts& cells) {
        for (int k = 0; k < kColumnCount; ++k) {
            std::string& cell = RowCells[k];
            std::fill(cell.begin(), cell.end(), ' ');
            // Only the first min(text, cell) characters are replaced, so a longer text is cut and
            // a shorter one keeps the blanks after it.
            cell.replace(0, std::min(cells[k].size(), cell.size()), cells[k], 0, cell.size());
        }
        // The bound includes kColumnCount so that the line-ending cell is appended too.
        for (int k = 0; k <= kColumnCount; ++k) {
            if (k > 0) m_text += ' ';
            m_text += RowCells[k];
        }
    }

    const GroupTable& m_groups;
    std::array<int16_t, kColumnCount> ColumnWidths{};
    std::array<std::string, kColumnCount + 1> RowCells;
    std::string m_text;
};

}  // namespace

std::string BuildSummaryText(const GroupTable& groups) {
    return SummaryBuilder(groups).Build();
}
