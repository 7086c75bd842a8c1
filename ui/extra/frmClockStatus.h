#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

#include "link/clock_status.h"
#include "platform/settings_store.h"

class QComboBox;
class QLabel;
class QListWidget;
class QTableWidget;

// What each clock was told: a sortable table of the clocks in the cycle with
// their last packet, the round's progress and the latest link events. It
// follows the status model while shown, at most twice a second, and does
// nothing while hidden. Changes come with the sender's ticks; a change too
// soon after a refresh is drawn with the next tick that may draw, so a
// failed write shows at the latest one tick later. Its place and size are kept in the settings store.
class frmClockStatus : public QWidget {
public:
    // The clock gives the UTC time in ms for the ages; the system clock by default.
    frmClockStatus(ClockStatus& status, SettingsStore& settings, QWidget* parent = nullptr,
                   std::function<int64_t()> utcNowMs = {});
    ~frmClockStatus() override;

    // Reads the model into the window now.
    void Refresh();
    [[nodiscard]] int RefreshCount() const { return m_refreshes; }

    // The write's outcome comes early, the long table labels last.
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
    static constexpr int kRefreshMs = 500;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ModelChanged();
    void RefreshTable(int64_t nowMs);
    void RefreshEvents();
    void PlaceWindow();
    void SavePlace();

    ClockStatus& m_status;
    SettingsStore& m_settings;
    std::function<int64_t()> m_utcNowMs;
    QLabel* m_progress = nullptr;
    QLabel* m_linkState = nullptr;
    QComboBox* m_sortColumn = nullptr;
    QTableWidget* m_table = nullptr;
    QListWidget* m_events = nullptr;
    QElapsedTimer m_sinceRefresh;
    QTimer m_lateRefresh;  // draws a change that no later one followed
    bool m_changedSinceRefresh = false;
    bool m_fittedToPackets = false;
    bool m_shownFailing = false;
    // What each clock's row shows, so that a refresh redraws only the ages of the others.
    std::array<int64_t, kClockCount> m_rowWhenMs{};
    // 0 not drawn; else 1 not set yet, 2 written, 3 failed, plus ten times (group + 1)
    std::array<int, kClockCount> m_rowState{};
    int m_refreshes = 0;
    uint64_t m_eventsShown = 0;  // the model's EventsAdded at the last refresh
};
