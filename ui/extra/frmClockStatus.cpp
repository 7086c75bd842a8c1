#include "frmClockStatus.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <limits>

#include "core/clock_health_report.h"
#include "core/clock_text.h"
#include "core/group_table.h"
#include "core/settings.h"
#include "core/zone_tables.h"
#include "extra_look.h"
#include "link/send_cycle.h"
#include "link/service_status.h"
#include "ui/latin1.h"
#include "ui/readable_ink.h"
#include "ui/screen_fit.h"
#include "ui/twips.h"

namespace {

constexpr int kDesignWidthTwips = 16500;
constexpr int kDesignHeightTwips = 8400;
// A stored place is used only when this much of it lies on a screen.
constexpr int kVisiblePixels = 80;
const QColor kWarningColour(0xb0, 0, 0);

// A line that warns is drawn bold in the warning ink; otherwise as the window draws text.
void InkAsWarning(QLabel& label, QPalette ink, const QColor& warningInk, bool warns) {
    if (warns) ink.setColor(QPalette::WindowText, warningInk);
    label.setPalette(ink);
    QFont font = label.font();
    font.setBold(warns);
    label.setFont(font);
}

// A read-only table of whole rows: one stop for Tab, the arrows move inside.
void SetUpTable(QTableView* table, QAbstractItemModel* model, int rowHeight) {
    table->setModel(model);
    table->setItemDelegate(new PlainTextDelegate(table));
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setTabKeyNavigation(false);
    table->setAlternatingRowColors(true);
    table->setWordWrap(false);
    table->horizontalHeader()->setStretchLastSection(true);
}

void SetText(QLabel* label, const QString& text) {
    if (label->text() != text) label->setText(text);
}

}  // namespace

// Holds a label whose text changes often at the height of a number of
// lines: a new text is only painted, and the window is not laid out again
// for it, as it would be for a label in the layout itself. A host that fits
// its text grows to the lines the text needs at its width, and the window is
// laid out again only when that number changes.
class SteadyLabelHost : public QWidget {
public:
    SteadyLabelHost(QLabel* label, int lines, QWidget* parent, bool fits = false)
        : QWidget(parent), m_label(label), m_lines(lines), m_fits(fits) {
        label->setParent(this);
        // Opaque: a new text repaints the label alone, not the window behind it.
        label->setAutoFillBackground(true);
        setSizePolicy(QSizePolicy::Preferred, fits ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    }
    [[nodiscard]] QSize sizeHint() const override {
        const QSize least = minimumSizeHint();
        return {least.width(), std::max(least.height(), m_fitted)};
    }
    // A text longer than the lines given takes room from the tables, and
    // never makes the window larger.
    [[nodiscard]] QSize minimumSizeHint() const override {
        return {m_label->fontMetrics().averageCharWidth() * 40,
                m_label->fontMetrics().lineSpacing() * m_lines + 2};
    }
    // After a new text.
    void Fit() {
        if (!m_fits || width() <= 0) return;
        const int needed = m_label->heightForWidth(width());
        if (needed == m_fitted) return;
        m_fitted = needed;
        updateGeometry();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        m_label->setGeometry(rect());
        if (event->oldSize().width() != width()) Fit();
    }

private:
    QLabel* m_label;
    int m_lines;
    bool m_fits;
    int m_fitted = 0;  // the height the text needs at the width, once known
};

frmClockStatus::frmClockStatus(ClockStatus& status, SettingsStore& settings, QWidget* parent,
                               std::function<int64_t()> utcNowMs)
    : QWidget(parent, Qt::Window), m_status(status), m_settings(settings), m_utcNowMs(std::move(utcNowMs)) {
    if (!m_utcNowMs) m_utcNowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    setObjectName(QStringLiteral("frmClockStatus"));
    setWindowTitle(QStringLiteral("Clock Status"));
    CloseOnEscape(this);

    // Only while the status comes from a service: where it comes from and how current it is.
    m_remote = new QLabel(this);
    m_remote->setObjectName(QStringLiteral("ServiceState"));
    m_remote->setAccessibleName(QStringLiteral("Service"));
    m_remote->setWordWrap(true);
    m_remote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_remote->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("RoundProgress"));
    m_progress->setAccessibleName(QStringLiteral("Round progress"));
    m_progress->setWordWrap(true);
    m_progress->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_linkState = new QLabel(this);
    m_linkState->setObjectName(QStringLiteral("LinkState"));
    m_linkState->setAccessibleName(QStringLiteral("Link state"));
    m_linkState->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    m_clockSync = new QLabel(this);
    m_clockSync->setObjectName(QStringLiteral("ClockSync"));
    m_clockSync->setAccessibleName(QStringLiteral("This computer's clock"));
    m_clockSync->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    const int rowHeight = fontMetrics().height() + 6;
    auto* groupsLabel = new QLabel(QStringLiteral("&Time each group's clocks should show now"), this);
    m_groupModel = new GroupTimesModel(m_status, m_utcNowMs, this);
    m_groupTable = new QTableView(this);
    m_groupTable->setObjectName(QStringLiteral("GroupTimes"));
    m_groupTable->setAccessibleName(QStringLiteral("Time each group's clocks should show now"));
    m_groupTable->setAccessibleDescription(
        QStringLiteral("One row per group of the cycle: the time and offset its clocks should show, "
                       "from its zone and daylight-saving rule."));
    SetUpTable(m_groupTable, m_groupModel, rowHeight);
    groupsLabel->setBuddy(m_groupTable);

    auto* tableLabel = new QLabel(QStringLiteral("&Clocks in the cycle"), this);
    m_clockModel = new ClockTableModel(m_status, m_utcNowMs, this);
    m_clockModel->SetTextFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_sorted = new ClockSortProxy(this);
    m_sorted->setSourceModel(m_clockModel);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("ClockTable"));
    m_table->setAccessibleName(QStringLiteral("Clocks in the cycle"));
    m_table->setAccessibleDescription(QStringLiteral(
        "One row per clock: its group and the last packet sent to it. Clocks not set yet say so."));
    SetUpTable(m_table, m_sorted, rowHeight);
    tableLabel->setBuddy(m_table);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(kClock, Qt::AscendingOrder);

    // Sorting from the keyboard: the header can only be clicked.
    auto* sortLabel = new QLabel(QStringLiteral("&Sort by"), this);
    m_sortColumn = new QComboBox(this);
    m_sortColumn->setObjectName(QStringLiteral("SortColumn"));
    m_sortColumn->setAccessibleName(QStringLiteral("Sort by"));
    m_sortColumn->addItems(ClockTableModel::Headers());
    sortLabel->setBuddy(m_sortColumn);
    connect(m_sortColumn, &QComboBox::activated, this,
            [this](int column) { m_table->sortByColumn(column, Qt::AscendingOrder); });
    connect(m_table->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder) { m_sortColumn->setCurrentIndex(column); });
    // Rows scrolled into view show their ages as they are now.
    connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { m_clockModel->RefreshAges(VisibleClockRows()); });

    auto* eventsLabel =
        new QLabel(QStringLiteral("Link &events (the last %1)").arg(kLinkEventCapacity), this);
    m_events = new QListWidget(this);
    m_events->setObjectName(QStringLiteral("EventList"));
    m_events->setAccessibleName(QStringLiteral("Link events"));
    m_events->setWordWrap(true);
    eventsLabel->setBuddy(m_events);

    auto* sortRow = new QHBoxLayout;
    sortRow->addWidget(tableLabel);
    sortRow->addStretch(1);
    sortRow->addWidget(sortLabel);
    sortRow->addWidget(m_sortColumn);

    auto* layout = new QVBoxLayout(this);
    m_remoteHost = new SteadyLabelHost(m_remote, 1, this, true);
    m_remoteHost->hide();
    layout->addWidget(m_remoteHost);
    layout->addWidget(new SteadyLabelHost(m_progress, 2, this));
    layout->addWidget(new SteadyLabelHost(m_linkState, 1, this));
    layout->addWidget(new SteadyLabelHost(m_clockSync, 1, this));
    layout->addWidget(groupsLabel);
    layout->addWidget(m_groupTable, 1);
    layout->addLayout(sortRow);
    layout->addWidget(m_table, 3);
    layout->addWidget(eventsLabel);
    layout->addWidget(m_events, 1);
    setTabOrder(m_groupTable, m_sortColumn);
    setTabOrder(m_sortColumn, m_table);
    setTabOrder(m_table, m_events);

    m_lateRefresh.setSingleShot(true);
    connect(&m_lateRefresh, &QTimer::timeout, this, [this] {
        if (m_changedSinceRefresh) DrawChanges();
    });
    m_quietRefresh.setInterval(kTimesMs);
    // Fires only when nothing else moved the times on for a second (each
    // refresh of them starts it again): the link down, no ticks.
    connect(&m_quietRefresh, &QTimer::timeout, this, &frmClockStatus::RefreshTimes);

    ChooseInks();
    resize(TwipsToPixels(kDesignWidthTwips, this), TwipsToPixels(kDesignHeightTwips, this));
    PlaceWindow();
    KeepOnScreen(this);
    Refresh();
}

frmClockStatus::~frmClockStatus() {
    m_status.SetListener({});
}

void frmClockStatus::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_status.SetListener([this] { ModelChanged(); });
    m_quietRefresh.start();
    Refresh();
}

void frmClockStatus::hideEvent(QHideEvent* event) {
    // Hidden (or minimised): the model calls nobody and nothing is redrawn.
    m_status.SetListener({});
    m_lateRefresh.stop();
    m_quietRefresh.stop();
    QWidget::hideEvent(event);
}

void frmClockStatus::closeEvent(QCloseEvent* event) {
    SavePlace();
    QWidget::closeEvent(event);
}

void frmClockStatus::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) ChooseInks();
}

// Warnings in red and clocks not set yet in grey, each as readable on the
// table's rows (plain and alternate) and the window as black text would be.
void frmClockStatus::ChooseInks() {
    const QPalette& shown = palette();
    const QColor base = shown.color(QPalette::Base);
    const QColor alternate = shown.color(QPalette::AlternateBase);
    const QColor failed = ReadableOn(ReadableOn(kWarningColour, base), alternate);
    const QColor notSet =
        ReadableOn(ReadableOn(shown.color(QPalette::Disabled, QPalette::Text), base), alternate);
    m_warningInk = ReadableOn(kWarningColour, shown.color(QPalette::Window));
    if (m_clockModel) m_clockModel->SetInks(failed, notSet);
    if (m_events) {
        for (int i = 0; i < m_events->count(); ++i) {
            QListWidgetItem* item = m_events->item(i);
            if (item->data(Qt::UserRole).toBool()) item->setForeground(failed);
        }
    }
    // Restyled at the next refresh.
    m_healthShown = false;
    m_remoteInkSet = false;
    m_shownFailing = !m_status.WriteFailing();
    if (m_linkState && !m_linkState->text().isEmpty()) Refresh();
}

// At most one refresh per interval. A change inside it waits for the next
// change after it (the next tick); when none comes, the timer draws it.
void frmClockStatus::ModelChanged() {
    const qint64 since = m_sinceRefresh.isValid() ? m_sinceRefresh.elapsed() : kRefreshMs;
    if (since >= kRefreshMs) {
        DrawChanges();
        return;
    }
    m_changedSinceRefresh = true;
    if (!m_lateRefresh.isActive()) m_lateRefresh.start(static_cast<int>(kRefreshMs - since) + kTickMs);
}

void frmClockStatus::Refresh() {
    DrawChanges();
    RefreshTimes();
}

// What the model changed: the link's state, the rows with a new packet and
// the new events; what moves on with time alone once a second.
void frmClockStatus::DrawChanges() {
    m_changedSinceRefresh = false;
    m_lateRefresh.stop();
    m_sinceRefresh.start();
    ++m_refreshes;

    // Each part is set only when it reads differently: an unchanged label is not drawn again.
    const bool failing = m_status.WriteFailing();
    if (m_linkState->text().isEmpty() || failing != m_shownFailing) {
        m_shownFailing = failing;
        m_linkState->setText(failing ? QStringLiteral("Writes to the link are FAILING: see the events below.")
                                     : QStringLiteral("Writes to the link succeed."));
        InkAsWarning(*m_linkState, palette(), m_warningInk, failing);
    }
    const ClockHealth& health = m_status.Snapshot().Health;
    if (!m_healthShown || !(health == m_shownHealth)) {
        m_healthShown = true;
        m_shownHealth = health;
        m_clockSync->setText(FromUtf8(ClockHealthText(health)));
        QPalette ink = palette();
        if (health.sync == ClockSync::NotSynchronised) ink.setColor(QPalette::WindowText, m_warningInk);
        m_clockSync->setPalette(ink);
    }

    const bool newRows = m_clockModel->Sync();
    // The columns fit their texts again when the rows change and when the first packets arrive.
    bool sent = false;
    for (const ClockRecord& record : m_status.Clocks()) sent |= record.Sent;
    if (newRows || (sent && !m_fittedToPackets)) {
        m_fittedToPackets = m_fittedToPackets || sent;
        m_table->resizeColumnsToContents();
    }
    if (m_groupModel->Sync()) m_groupTable->resizeColumnsToContents();
    RefreshRemote(m_utcNowMs());
    if (!m_sinceTimes.isValid() || m_sinceTimes.elapsed() >= kTimesDueMs) RefreshTimes();
    RefreshEvents();
}

// What moves on with time alone: the round's "ago", the ages where they show
// and the groups' times.
void frmClockStatus::RefreshTimes() {
    m_sinceTimes.start();
    if (m_quietRefresh.isActive()) m_quietRefresh.start();
    const int64_t now = m_utcNowMs();
    const RoundProgress& progress = m_status.Progress();
    QString text;
    if (progress.InCycle == 0) {
        text = QStringLiteral("No clocks in the cycle.");
    } else {
        text = QStringLiteral("Round %1: %2 of %3 clocks set. A full round takes %4 s (%3 × %5 ms). ")
                   .arg(progress.Round)
                   .arg(progress.Done)
                   .arg(progress.InCycle)
                   .arg(QString::number(static_cast<double>(progress.FullRoundMs) / 1000.0, 'f', 1))
                   .arg(kTickMs);
        if (progress.LastRoundEndMs < 0) {
            text += QStringLiteral("No full round yet.");
        } else {
            text += QStringLiteral("Last full round ended %1 UTC, %2 ago.")
                        .arg(FromUtf8(UtcText(progress.LastRoundEndMs)),
                             FromUtf8(FormatAge(now - progress.LastRoundEndMs)));
        }
    }
    SetText(m_progress, text);
    RefreshRemote(now);
    m_clockModel->RefreshAges(VisibleClockRows());
    m_groupModel->RefreshTimes();
}

// Where the status comes from, when a service reports it.
void frmClockStatus::RefreshRemote(int64_t nowMs) {
    const RemoteSender& remote = m_status.Snapshot().Remote;
    if (remote.Source == RemoteSender::State::Local) {
        if (!m_remoteHost->isHidden()) m_remoteHost->hide();
        return;
    }
    if (m_remoteHost->isHidden()) m_remoteHost->show();
    SetText(m_remote, FromUtf8(RemoteSenderText(remote, nowMs)));
    const bool warns = RemoteSenderWarns(remote);
    if (!m_remoteInkSet || warns != m_remoteWarns) {
        m_remoteInkSet = true;
        m_remoteWarns = warns;
        InkAsWarning(*m_remote, palette(), m_warningInk, warns);
    }
    m_remoteHost->Fit();
}

// The clock table's rows on screen, as rows of the clock model.
std::vector<int> frmClockStatus::VisibleClockRows() const {
    std::vector<int> rows;
    const int count = m_sorted->rowCount();
    if (count == 0 || !m_table->isVisible()) return rows;
    int first = m_table->rowAt(0);
    int last = m_table->rowAt(m_table->viewport()->height() - 1);
    if (first < 0) first = 0;
    if (last < 0) last = count - 1;
    for (int row = first; row <= last; ++row)
        rows.push_back(m_sorted->mapToSource(m_sorted->index(row, 0)).row());
    return rows;
}

void frmClockStatus::RefreshEvents() {
    const std::deque<LinkEvent>& events = m_status.Events();
    const uint64_t added = m_status.EventsAdded();
    const size_t fresh = static_cast<size_t>(std::min<uint64_t>(added - m_eventsShown, events.size()));
    m_eventsShown = added;
    if (fresh == 0) return;
    const bool atEnd = m_events->count() == 0 || m_events->currentRow() == m_events->count() - 1 ||
                       m_events->currentRow() < 0;
    const QColor failedInk = ReadableOn(ReadableOn(kWarningColour, palette().color(QPalette::Base)),
                                        palette().color(QPalette::AlternateBase));
    for (size_t i = events.size() - fresh; i < events.size(); ++i) {
        const LinkEvent& event = events[i];
        auto* item = new QListWidgetItem(FromUtf8(UtcText(event.WhenMs)) + QStringLiteral(" UTC  ") +
                                         FromUtf8(event.Text));
        if (event.Kind == LinkEventKind::WriteFailed || event.Kind == LinkEventKind::SetUpFailed) {
            item->setData(Qt::UserRole, true);
            item->setForeground(failedInk);
        }
        m_events->addItem(item);
    }
    while (m_events->count() > static_cast<int>(kLinkEventCapacity)) delete m_events->takeItem(0);
    if (atEnd) m_events->scrollToBottom();
}

void frmClockStatus::PlaceWindow() {
    const std::optional<WindowPlace> place = ParseWindowPlace(m_settings.Read(keys::kClockStatusPlace, ""));
    if (!place) return;
    const QRect wanted(TwipsToPixels(place->Left, this), TwipsToPixels(place->Top, this),
                       TwipsToPixels(place->Width, this), TwipsToPixels(place->Height, this));
    // A place on a screen that is no longer there is not used.
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect visible = wanted.intersected(screen->availableGeometry());
        if (visible.width() >= kVisiblePixels && visible.height() >= kVisiblePixels) {
            setGeometry(wanted);
            return;
        }
    }
    resize(wanted.size());
}

void frmClockStatus::SavePlace() {
    const QRect place = geometry();
    WriteIfDifferent(
        m_settings, keys::kClockStatusPlace,
        WindowPlaceText({PixelsToTwips(place.left(), this), PixelsToTwips(place.top(), this),
                         PixelsToTwips(place.width(), this), PixelsToTwips(place.height(), this)}),
        "");
}
