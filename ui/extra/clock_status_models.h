#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "link/clock_status.h"

// The columns of the clocks table; the write's outcome comes early, the
// long table labels last.
struct ClockColumns {
    enum Column {
        kClock,
        kGroup,
        kWrite,
        kAge,
        kSent,
        kCommand,
        kText,
        kDuration,
        kZone,
        kDaylight,
        kColumns
    };
    // The value a column sorts by, where it is not the text shown.
    static constexpr int kSortRole = Qt::UserRole;
};

// A table of the cycle as the status model sees it, one row for each of its
// clocks or groups, under fixed column headers.
class StatusTableModel : public QAbstractTableModel {
public:
    StatusTableModel(const ClockStatus& status, std::function<int64_t()> utcNowMs,
                     std::span<const char* const> headers, QObject* parent);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;

protected:
    const ClockStatus& m_status;
    std::function<int64_t()> m_utcNowMs;
    std::vector<int> m_rows;  // the clock or group of each row
    uint64_t m_seenCycle = UINT64_MAX;

private:
    std::span<const char* const> m_headers;
};

// The clocks of the cycle, one row each in clock order. Every text is read
// from the status model when a view paints it, the ages too: a refresh only
// tells the views which rows changed, and which ages changed where they show.
class ClockTableModel : public StatusTableModel, public ClockColumns {
public:
    ClockTableModel(const ClockStatus& status, std::function<int64_t()> utcNowMs, QObject* parent = nullptr);

    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Brings the rows up to date with the status model: a new set of rows
    // when the cycle's clocks changed (true), else a change for each row
    // whose clock has a new packet.
    bool Sync();
    // A change of the age for those of the given rows whose age reads
    // differently now than when it was last drawn.
    void RefreshAges(const std::vector<int>& rows);
    // Colours for failed writes and for clocks not set yet, each readable on the view.
    void SetInks(const QColor& failed, const QColor& notSet);
    void SetTextFont(const QFont& font) { m_textFont = font; }
    [[nodiscard]] static QStringList Headers();

private:
    [[nodiscard]] QString Text(int clock, int column, int64_t nowMs) const;

    std::array<uint64_t, kClockCount> m_seenStamps{};
    // The age each clock's row showed when last drawn.
    mutable std::array<QString, kClockCount> m_shownAges;
    QColor m_failedInk;
    QColor m_notSetInk;
    QFont m_textFont;
};

// Sorts by the number a column sorts by where both rows have one, else by the text.
class ClockSortProxy : public QSortFilterProxyModel {
public:
    explicit ClockSortProxy(QObject* parent = nullptr);

protected:
    [[nodiscard]] bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

// Draws a cell's text as the style's own delegate does, in one pass: the
// status tables repaint their ages every second, and the style's delegate
// lays each text out again to size and elide it before it draws it.
class PlainTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// Per group of the cycle, the time its clocks should show now, from the
// codes the sender gives them and the daylight-saving rules.
class GroupTimesModel : public StatusTableModel {
public:
    enum Column { kGroup, kClocksShow, kOffset, kClocks, kZone, kDaylight, kColumns };

    GroupTimesModel(const ClockStatus& status, std::function<int64_t()> utcNowMs, QObject* parent = nullptr);

    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // New rows when the cycle's groups changed (true).
    bool Sync();
    // A change for the times and offsets that read differently now.
    void RefreshTimes();

private:
    [[nodiscard]] QString Text(int group, int column, int64_t nowMs) const;

    mutable std::array<QString, kGroupCount> m_shownTimes;
    mutable std::array<QString, kGroupCount> m_shownOffsets;
};
