#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "clock_status_models.h"
#include "link/clock_status.h"
#include "platform/settings_store.h"

class ClockSortProxy;
class ClockTableModel;
class GroupTimesModel;
class QComboBox;
class QLabel;
class QListWidget;
class QTableView;
class SteadyLabelHost;

// What each clock was told: a sortable table of the clocks in the cycle with
// their last packet, the round's progress, the time each group's clocks
// should show, this computer's clock and the latest link events; for a
// service that sends elsewhere, whether it answers and how current that is.
// It follows
// the status model while shown, at most twice a second, and does nothing
// while hidden. Changes come with the sender's ticks; a change too soon after
// a refresh is drawn with the next tick that may draw, so a failed write
// shows at the latest one tick later. A refresh redraws only the rows whose
// clock got a packet and the ages and times that read differently, and only
// where they are seen. Its place and size are kept in the settings store.
class frmClockStatus : public QWidget, public ClockColumns {
public:
    // The clock gives the UTC time in ms for the ages; the system clock by default.
    frmClockStatus(ClockStatus& status, SettingsStore& settings, QWidget* parent = nullptr,
                   std::function<int64_t()> utcNowMs = {});
    ~frmClockStatus() override;

    // Reads the model into the window now.
    void Refresh();
    [[nodiscard]] int RefreshCount() const { return m_refreshes; }

    static constexpr int kRefreshMs = 500;
    // The ages, the round's progress and the groups' times move on once a
    // second, with the sender's ticks or without them (the link down).
    static constexpr int kTimesMs = 1000;
    // With ticks, the times are drawn again at the first refresh this long
    // after they were, so that refreshes kRefreshMs apart move them once a second.
    static constexpr int kTimesDueMs = kTimesMs * 3 / 4;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ModelChanged();
    void DrawChanges();
    void RefreshTimes();
    void RefreshEvents();
    void RefreshRemote(int64_t nowMs);
    void ChooseInks();
    [[nodiscard]] std::vector<int> VisibleClockRows() const;
    void PlaceWindow();
    void SavePlace();

    ClockStatus& m_status;
    SettingsStore& m_settings;
    std::function<int64_t()> m_utcNowMs;
    QLabel* m_remote = nullptr;
    SteadyLabelHost* m_remoteHost = nullptr;
    QLabel* m_progress = nullptr;
    QLabel* m_linkState = nullptr;
    QLabel* m_clockSync = nullptr;
    QComboBox* m_sortColumn = nullptr;
    ClockTableModel* m_clockModel = nullptr;
    ClockSortProxy* m_sorted = nullptr;
    QTableView* m_table = nullptr;
    GroupTimesModel* m_groupModel = nullptr;
    QTableView* m_groupTable = nullptr;
    QListWidget* m_events = nullptr;
    QElapsedTimer m_sinceRefresh;
    QElapsedTimer m_sinceTimes;
    QTimer m_lateRefresh;   // draws a change that no later one followed
    QTimer m_quietRefresh;  // moves the ages and times on, with ticks or without
    bool m_changedSinceRefresh = false;
    bool m_fittedToPackets = false;
    bool m_shownFailing = false;
    ClockHealth m_shownHealth;
    bool m_healthShown = false;
    bool m_remoteWarns = false;
    bool m_remoteInkSet = false;  // the line's ink is the one for m_remoteWarns
    QColor m_warningInk;
    int m_refreshes = 0;
    uint64_t m_eventsShown = 0;  // the model's EventsAdded at the last refresh
};
