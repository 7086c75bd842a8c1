/*
 * Table models for the clock status window, all reading one shared ClockStatus: one row for each
 * clock in the current cycle, and one row for each group that has clocks. Text is computed on each
 * data call from the snapshot and an injected UTC clock. Sync compares the snapshot's stamps with
 * those last seen and either resets the model or emits dataChanged for the rows that changed.
 * RefreshAges and RefreshTimes compare freshly computed text with what data last returned, so a
 * timer repaints only cells whose text changed. ClockSortProxy sorts by a numeric key role, and
 * PlainTextDelegate paints each cell as one elided line.
 */
#include "clock_status_models.h"

#include <QApplication>
#include <QBrush>
#include <QDateTime>
#include <QPainter>
#include <QStyle>
#include <limits>

#include "core/clock_preview.h"
#include "core/clock_text.h"
#include "core/daylight_rules.h"
#include "core/zone_tables.h"
#include "link/service_status.h"
#include "ui/latin1.h"

namespace {

// Key for clocks never sent: the largest qint64 puts them after every sent clock in ascending
// order, in any time-based column.
constexpr qint64 kNeverKey = std::numeric_limits<qint64>::max();

// The array's length is the column count, so the headers must follow the order of the column
// constants.
const char* const kClockHeaders[ClockColumns::kColumns] = {
    "Clock", "Group", "Write", "Age", "Sent (UTC)", "Command", "Text", "Duration", "Zone", "Daylight Savings",
};

const char* const kGroupHeaders[GroupTimesModel::kColumns] = {
    "Group", "Clocks show", "Offset", "Clocks", "Zone", "Daylight Savings",
};

}  // namespace

StatusTableModel::StatusTableModel(const ClockStatus& status, std::function<int64_t()> utcNowMs,
                                   std::span<const char* const> headers, QObject* parent)
    : QAbstractTableModel(parent), m_status(status), m_utcNowMs(std::move(utcNowMs)), m_headers(headers) {}

int StatusTableModel::rowCount(const QModelIndex& parent) const {
    // A table is flat: a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int StatusTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

QVariant StatusTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal display headers are given; other requests get an empty variant.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(m_headers.size()))
        return {};
    return FromLatin1(m_headers[static_cast<size_t>(section)]);
}

ClockTableModel::ClockTableModel(const ClockStatus& status, std::function<int64_t()> utcNowMs,
                                 QObject* parent)
    : StatusTableModel(status, std::move(utcNowMs), kClockHeaders, parent) {}

QStringList ClockTableModel::Headers() {
    QStringList headers;
    for (const char* header : kClockHeaders) headers << FromLatin1(header);
    return headers;
}

QString ClockTableModel::Text(int clock, int column, int64_t nowMs) const {
    // clock is a clock number, not a row; data maps the row to it first.
    const ClockRecord& record = m_status.Clocks()[static_cast<size_t>(clock)];
    switch (column) {
        case kClock:
            return QString::number(clock);
        case kGroup: {
            const int16_t group = m_status.CycleGroup(clock);
            // A negative group means the clock is in no group of this cycle, shown as an empty
            // cell.
            return group >= 0 ? FromUtf8(LetterOfGroup(group)) : QString();
        }
        case kAge:
            // The age is computed from now on each call, so its text changes with time alone, with
            // no new packet.
            return record.Sent ? FromUtf8(FormatAge(nowMs - record.WhenMs)) : QStringLiteral("not set yet");
        default:
            break;
    }
    // The remaining columns describe the last packet, so a clock never sent leaves them empty.
    if (!record.Sent) return {};
    switch (column) {
        case kWrite:
            return record.WriteOk ? QStringLiteral("OK")
                                  : QStringLiteral("FAILED: ") + FromLatin1(record.Failure);
        case kSent:
            return FromUtf8(UtcText(record.WhenMs));
        case kCommand:
            return QString::number(record.Command);
        case kText:
            // The text is quoted so that its leading and trailing spaces can be seen.
            return QLatin1Char('"') + FromLatin1(std::string(record.Text.begin(), record.Text.end())) +
                   QLatin1Char('"');
        case kDuration:
            return FromUtf8(FormatDuration(record.Duration));
        case kZone:
            return FromLatin1(ZoneLabel(record.ZoneIndex)).trimmed();
        case kDaylight:
            return FromLatin1(DaylightLabel(record.DaylightIndex)).trimmed();
        default:
            return {};
    }
}

QVariant ClockTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size())) return {};
    const int clock = m_rows[static_cast<size_t>(index.row())];
    const ClockRecord& record = m_status.Clocks()[static_cast<size_t>(clock)];
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole: {
            const QString text = Text(clock, column, m_utcNowMs());
            // The age text each clock last showed is kept, so RefreshAges can tell whether a
            // repaint is needed.
            if (column == kAge) m_shownAges[static_cast<size_t>(clock)] = text;
            return text;
        }
        case kSortRole:
            switch (column) {
                case kClock:
                    // Clock and group have keys even for clocks never sent.
                    return clock;
                case kGroup:
                    return m_status.CycleGroup(clock);
                case kText:
                    // Text has no key, so the proxy compares display strings for it.
                    return {};
                default:
                    break;
            }
            if (!record.Sent) return kNeverKey;
            switch (column) {
                // The most recent packet is the youngest.
                case kAge:
                    // Negating gives an ascending order youngest first: a packet sent at 5000 ms
                    // keys -5000 and comes before one sent at 3000 ms, which keys -3000.
                    return static_cast<qlonglong>(-record.WhenMs);
                case kSent:
                    return static_cast<qlonglong>(record.WhenMs);
                case kWrite:
                    // Failed writes key 1, so they sort after successful ones.
                    return record.WriteOk ? 0 : 1;
                case kCommand:
                    return record.Command;
                case kDuration:
                    return record.Duration;
                case kZone:
                    // Zone and daylight sort by code, not by label.
                    return record.ZoneCode;
                case kDaylight:
                    return record.DaylightCode;
                default:
                    return {};
            }
        // Failed writes in red, clocks not set yet in grey italics: the texts say it as well.
        case Qt::ForegroundRole:
            // The inks come from SetInks; while they are invalid, the view's own colour is used.
            if (!record.Sent && m_notSetInk.isValid()) return QBrush(m_notSetInk);
            if (record.Sent && !record.WriteOk && m_failedInk.isValid()) return QBrush(m_failedInk);
            return {};
        case Qt::FontRole: {
            // A sent, well-written clock keeps the default font, except in the Text column.
            if (record.Sent && record.WriteOk && column != kText) return {};
            // The Text column uses m_textFont, the others the default font; italic then marks not
            // sent and bold marks a failed write.
            QFont font = column == kText ? m_textFont : QFont();
            font.setItalic(!record.Sent);
            font.setBold(record.Sent && !record.WriteOk);
            return font;
        }
        default:
            return {};
    }
}

bool ClockTableModel::Sync() {
    const ClockStatusSnapshot& state = m_status.Snapshot();
    // A new cycle stamp may change which clocks take part: the rows are rebuilt in clock order
    // from InCycle, and every clock stamp counts as seen.
    if (state.CycleStamp != m_seenCycle) {
        std::vector<int> clocks;
        for (int clock = 0; clock < kClockCount; ++clock) {
            if (state.InCycle.test(static_cast<size_t>(clock))) clocks.push_back(clock);
        }
        m_seenCycle = state.CycleStamp;
        m_seenStamps = state.ClockStamps;
        // The model is reset only when the list of clocks differs, so views keep their selection
        // and scroll position when the same clocks return; true reports the reset.
        if (clocks != m_rows) {
            beginResetModel();
            m_rows = std::move(clocks);
            endResetModel();
            return true;
        }
        // The same clocks, maybe in other groups.
        if (!m_rows.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, kColumns - 1));
        return false;
    }
    for (int row = 0; row < static_cast<int>(m_rows.size()); ++row) {
        const auto clock = static_cast<size_t>(m_rows[static_cast<size_t>(row)]);
        // Within one cycle, only a row whose clock stamp moved gets a dataChanged.
        if (state.ClockStamps[clock] == m_seenStamps[clock]) continue;
        m_seenStamps[clock] = state.ClockStamps[clock];
        emit dataChanged(index(row, 0), index(row, kColumns - 1));
    }
    return false;
}

void ClockTableModel::RefreshAges(const std::vector<int>& rows) {
    const int64_t now = m_utcNowMs();
    for (const int row : rows) {
        // Rows outside the model are ignored.
        if (row < 0 || row >= static_cast<int>(m_rows.size())) continue;
        const int clock = m_rows[static_cast<size_t>(row)];
        // The cell is repainted only when the age would read differently from the text data last
        // returned.
        if (Text(clock, kAge, now) == m_shownAges[static_cast<size_t>(clock)]) continue;
        const QModelIndex age = index(row, kAge);
        emit dataChanged(age, age, {Qt::DisplayRole});
    }
}

void ClockTableModel::SetInks(const QColor& failed, const QColor& notSet) {
    // Unchanged inks return at once, with no repaint.
    if (failed == m_failedInk && notSet == m_notSetInk) return;
    m_failedInk = failed;
    m_notSetInk = notSet;
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, kColumns - 1), {Qt::ForegroundRole});
}

ClockSortProxy::ClockSortProxy(QObject* parent) : QSortFilterProxyModel(parent) {
    setSortRole(ClockColumns::kSortRole);
    // Nothing is filtered: a change of a text never makes the proxy look again.
    setFilterRole(ClockColumns::kSortRole + 1);
    // Dynamic sorting sorts again when sort-key data changes, so rows move as ages and stamps
    // update.
    setDynamicSortFilter(true);
}

bool ClockSortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const QVariant mine = left.data(ClockColumns::kSortRole);
    const QVariant theirs = right.data(ClockColumns::kSortRole);
    // Keys are compared as 64-bit integers, which puts kNeverKey last and orders negated times.
    // When either key is empty (the Text column), the display strings are compared.
    if (mine.isValid() && theirs.isValid()) return mine.toLongLong() < theirs.toLongLong();
    return left.data().toString() < right.data().toString();
}

void PlainTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    // The copy is filled from the index, so text, font, palette and elide mode are the item's own.
    initStyleOption(&item, index);
    const QWidget* view = item.widget;
    const QStyle* style = view ? view->style() : QApplication::style();
    // The cell's background: plain, alternate or selected.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, view);
    // The colour group follows the enabled and active states, so an inactive window draws with
    // inactive colours.
    const QPalette::ColorGroup group = !(item.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (item.state & QStyle::State_Active) ? QPalette::Active
                                                                             : QPalette::Inactive;
    // The text is inset by the style's focus frame margin plus one pixel on each side.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &item, view) + 1;
    const QRect room = item.rect.adjusted(margin, 0, -margin, 0);
    const QFontMetrics metrics(item.font);
    // Text is elided only when it is wider than the room, using the view's elide mode.
    const QString shown = metrics.horizontalAdvance(item.text) > room.width()
                              ? metrics.elidedText(item.text, item.textElideMode, room.width())
                              : item.text;
    painter->save();
    painter->setFont(item.font);
    painter->setPen(item.palette.color(
        group, item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    // TextSingleLine draws line breaks in the text as spaces, so a cell never wraps into a second
    // line.
    painter->drawText(
        room,
        static_cast<int>(QStyle::visualAlignment(item.direction, item.displayAlignment)) | Qt::TextSingleLine,
        shown);
    // Pen and font are restored before the focus frame is drawn.
    painter->restore();
    if (item.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Only the QStyleOption part of the item is copied (state, palette, rect, direction),
        // because QStyleOptionFocusRect has no view-item fields.
        focus.QStyleOption::operator=(item);
        focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &item, view);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        focus.backgroundColor = item.palette.color(
            group, item.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, view);
    }
}

GroupTimesModel::GroupTimesModel(const ClockStatus& status, std::function<int64_t()> utcNowMs,
                                 QObject* parent)
    : StatusTableModel(status, std::move(utcNowMs), kGroupHeaders, parent) {}

QString GroupTimesModel::Text(int group, int column, int64_t nowMs) const {
    // group is a group index into the snapshot, not a row.
    const GroupCodes& codes = m_status.Snapshot().Groups[static_cast<size_t>(group)];
    switch (column) {
        case kGroup:
            return FromUtf8(LetterOfGroup(static_cast<int16_t>(group)));
        case kClocks:
            return QString::number(codes.Clocks);
        case kZone:
            return FromLatin1(ZoneLabel(codes.ZoneIndex)).trimmed();
        case kDaylight:
            return FromLatin1(DaylightLabel(codes.DaylightIndex)).trimmed();
        default:
            break;
    }
    // ClockTime takes whole seconds; an empty result means these codes give the clocks no time.
    const std::optional<ClockReading> reading = ClockTime(codes.ZoneCode, codes.DaylightCode, nowMs / 1000);
    if (!reading)
        return column == kClocksShow ? QStringLiteral("nothing: the clocks are switched off") : QString();
    if (column == kClocksShow) {
        // reading->local already holds the offset, so it is formatted as UTC to avoid a second
        // shift.
        return QDateTime::fromSecsSinceEpoch(reading->local, Qt::UTC)
            .toString(QStringLiteral("hh:mm:ss  ddd d MMM yyyy"));
    }
    // The result is the offset text followed by ", daylight saving" or ", standard time".
    return FromUtf8(UtcOffsetText(reading->offsetMinutes)) +
           (reading->daylight ? QStringLiteral(", daylight saving") : QStringLiteral(", standard time"));
}

QVariant GroupTimesModel::data(const QModelIndex& index, int role) const {
    // Only display text is given: this model has no sort keys or inks.
    if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size()) || role != Qt::DisplayRole)
        return {};
    const int group = m_rows[static_cast<size_t>(index.row())];
    const QString text = Text(group, index.column(), m_utcNowMs());
    // The shown time and offset are kept for RefreshTimes to compare.
    if (index.column() == kClocksShow) m_shownTimes[static_cast<size_t>(group)] = text;
    if (index.column() == kOffset) m_shownOffsets[static_cast<size_t>(group)] = text;
    return text;
}

bool GroupTimesModel::Sync() {
    const ClockStatusSnapshot& state = m_status.Snapshot();
    // Rows change only with a new cycle; within a cycle the time cells are kept current by
    // RefreshTimes.
    if (state.CycleStamp == m_seenCycle) return false;
    m_seenCycle = state.CycleStamp;
    std::vector<int> groups;
    for (int g = 0; g < kGroupCount; ++g) {
        // Only groups with at least one clock get a row; on each new cycle the model is always
        // reset.
        if (state.Groups[static_cast<size_t>(g)].Clocks > 0) groups.push_back(g);
    }
    beginResetModel();
    m_rows = std::move(groups);
    endResetModel();
    return true;
}

void GroupTimesModel::RefreshTimes() {
    const int64_t now = m_utcNowMs();
    for (int row = 0; row < static_cast<int>(m_rows.size()); ++row) {
        const auto group = static_cast<size_t>(m_rows[static_cast<size_t>(row)]);
        // Only these two columns depend on the current time, and each cell is checked and
        // announced on its own.
        for (const int column : {kClocksShow, kOffset}) {
            const QString& shown = column == kClocksShow ? m_shownTimes[group] : m_shownOffsets[group];
            if (Text(m_rows[static_cast<size_t>(row)], column, now) == shown) continue;
            emit dataChanged(index(row, column), index(row, column), {Qt::DisplayRole});
        }
    }
}
