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
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <limits>

#include "core/clock_text.h"
#include "core/group_table.h"
#include "core/settings.h"
#include "core/zone_tables.h"
#include "link/send_cycle.h"
#include "ui/latin1.h"
#include "ui/twips.h"

namespace {

constexpr int kDesignWidthTwips = 16500;
constexpr int kDesignHeightTwips = 8400;
// A stored place is used only when this much of it lies on a screen.
constexpr int kVisiblePixels = 80;
constexpr int kSortRole = Qt::UserRole;
constexpr qint64 kNeverKey = std::numeric_limits<qint64>::max();

const char* const kHeaders[frmClockStatus::kColumns] = {
    "Clock", "Group", "Write", "Age", "Sent (UTC)", "Command", "Text", "Duration", "Zone", "Daylight Savings",
};

// Sorts by the number in the sort role where both items have one.
class SortItem : public QTableWidgetItem {
public:
    bool operator<(const QTableWidgetItem& other) const override {
        const QVariant mine = data(kSortRole);
        const QVariant theirs = other.data(kSortRole);
        if (mine.isValid() && theirs.isValid()) return mine.toLongLong() < theirs.toLongLong();
        return QTableWidgetItem::operator<(other);
    }
};

QString Utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString UtcText(int64_t ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

void SetCell(QTableWidget* table, int row, int column, const QString& text, const QVariant& key = {}) {
    QTableWidgetItem* item = table->item(row, column);
    if (item == nullptr) {
        item = new SortItem;
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        table->setItem(row, column, item);
    }
    item->setText(text);
    item->setData(kSortRole, key);
}

}  // namespace

frmClockStatus::frmClockStatus(ClockStatus& status, SettingsStore& settings, QWidget* parent,
                               std::function<int64_t()> utcNowMs)
    : QWidget(parent, Qt::Window), m_status(status), m_settings(settings), m_utcNowMs(std::move(utcNowMs)) {
    if (!m_utcNowMs) m_utcNowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    setObjectName(QStringLiteral("frmClockStatus"));
    setWindowTitle(QStringLiteral("Clock Status"));

    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("RoundProgress"));
    m_progress->setAccessibleName(QStringLiteral("Round progress"));
    m_progress->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_progress->setWordWrap(true);

    m_linkState = new QLabel(this);
    m_linkState->setObjectName(QStringLiteral("LinkState"));
    m_linkState->setAccessibleName(QStringLiteral("Link state"));
    m_linkState->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    auto* tableLabel = new QLabel(QStringLiteral("&Clocks in the cycle"), this);
    m_table = new QTableWidget(0, kColumns, this);
    m_table->setObjectName(QStringLiteral("ClockTable"));
    m_table->setAccessibleName(QStringLiteral("Clocks in the cycle"));
    m_table->setAccessibleDescription(QStringLiteral(
        "One row per clock: its group and the last packet sent to it. Clocks not set yet say so."));
    tableLabel->setBuddy(m_table);
    QStringList headers;
    for (const char* header : kHeaders) headers << QString::fromLatin1(header);
    m_table->setHorizontalHeaderLabels(headers);
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(kClock, Qt::AscendingOrder);

    // Sorting from the keyboard: the header can only be clicked.
    auto* sortLabel = new QLabel(QStringLiteral("&Sort by"), this);
    m_sortColumn = new QComboBox(this);
    m_sortColumn->setObjectName(QStringLiteral("SortColumn"));
    m_sortColumn->setAccessibleName(QStringLiteral("Sort by"));
    m_sortColumn->addItems(headers);
    sortLabel->setBuddy(m_sortColumn);
    connect(m_sortColumn, &QComboBox::activated, this,
            [this](int column) { m_table->sortByColumn(column, Qt::AscendingOrder); });
    connect(m_table->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder) { m_sortColumn->setCurrentIndex(column); });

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
    layout->addWidget(m_progress);
    layout->addWidget(m_linkState);
    layout->addLayout(sortRow);
    layout->addWidget(m_table, 3);
    layout->addWidget(eventsLabel);
    layout->addWidget(m_events, 1);
    setTabOrder(m_sortColumn, m_table);
    setTabOrder(m_table, m_events);

    m_lateRefresh.setSingleShot(true);
    connect(&m_lateRefresh, &QTimer::timeout, this, [this] {
        if (m_changedSinceRefresh) Refresh();
    });

    resize(TwipsToPixels(kDesignWidthTwips, this), TwipsToPixels(kDesignHeightTwips, this));
    PlaceWindow();
    Refresh();
}

frmClockStatus::~frmClockStatus() {
    m_status.SetListener({});
}

void frmClockStatus::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_status.SetListener([this] { ModelChanged(); });
    Refresh();
}

void frmClockStatus::hideEvent(QHideEvent* event) {
    // Hidden (or minimised): the model calls nobody and nothing is redrawn.
    m_status.SetListener({});
    m_lateRefresh.stop();
    QWidget::hideEvent(event);
}

void frmClockStatus::closeEvent(QCloseEvent* event) {
    SavePlace();
    QWidget::closeEvent(event);
}

// At most one refresh per interval. A change inside it waits for the next
// change after it (the next tick); when none comes, the timer draws it.
void frmClockStatus::ModelChanged() {
    const qint64 since = m_sinceRefresh.isValid() ? m_sinceRefresh.elapsed() : kRefreshMs;
    if (since >= kRefreshMs) {
        Refresh();
        return;
    }
    m_changedSinceRefresh = true;
    if (!m_lateRefresh.isActive()) m_lateRefresh.start(static_cast<int>(kRefreshMs - since) + kTickMs);
}

void frmClockStatus::Refresh() {
    m_changedSinceRefresh = false;
    m_lateRefresh.stop();
    m_sinceRefresh.start();
    ++m_refreshes;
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
            text +=
                QStringLiteral("Last full round ended %1 UTC, %2 ago.")
                    .arg(UtcText(progress.LastRoundEndMs), Utf8(FormatAge(now - progress.LastRoundEndMs)));
        }
    }
    m_progress->setText(text);

    // Restyling costs a polish of the label: only when the state changes.
    const bool failing = m_status.WriteFailing();
    if (m_linkState->text().isEmpty() || failing != m_shownFailing) {
        m_shownFailing = failing;
        m_linkState->setText(failing ? QStringLiteral("Writes to the link are FAILING: see the events below.")
                                     : QStringLiteral("Writes to the link succeed."));
        m_linkState->setStyleSheet(failing ? QStringLiteral("color: #b00000; font-weight: bold;")
                                           : QString());
    }
    RefreshTable(now);
    RefreshEvents();
}

void frmClockStatus::RefreshTable(int64_t nowMs) {
    const std::bitset<kClockCount>& inCycle = m_status.InCycle();
    m_table->setSortingEnabled(false);

    // Rows are kept while the same clocks stay in the cycle, so that the
    // selection and the scroll position survive a refresh.
    std::vector<int> shown;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QTableWidgetItem* item = m_table->item(row, kClock);
        shown.push_back(item != nullptr ? item->data(kSortRole).toInt() : -1);
    }
    std::vector<int> wanted;
    for (int clock = 0; clock < kClockCount; ++clock) {
        if (inCycle.test(static_cast<size_t>(clock))) wanted.push_back(clock);
    }
    std::vector<int> shownSorted = shown;
    std::sort(shownSorted.begin(), shownSorted.end());
    bool fit = false;
    if (shownSorted != wanted) {
        m_table->clearContents();
        m_table->setRowCount(static_cast<int>(wanted.size()));
        shown = wanted;
        fit = true;
        m_rowState.fill(0);
    }

    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (int row = 0; row < static_cast<int>(shown.size()); ++row) {
        const int clock = shown[static_cast<size_t>(row)];
        const ClockRecord& record = m_status.Clocks()[static_cast<size_t>(clock)];
        const int16_t group = m_status.CycleGroup(clock);
        const int state = (!record.Sent ? 1 : record.WriteOk ? 2 : 3) + 10 * (group + 1);
        const auto at = static_cast<size_t>(clock);
        if (m_rowState[at] == state && m_rowWhenMs[at] == record.WhenMs) {
            if (record.Sent) {
                SetCell(m_table, row, kAge, Utf8(FormatAge(nowMs - record.WhenMs)),
                        static_cast<qlonglong>(nowMs - record.WhenMs));
            }
            continue;
        }
        m_rowState[at] = state;
        m_rowWhenMs[at] = record.WhenMs;
        SetCell(m_table, row, kClock, QString::number(clock), clock);
        SetCell(m_table, row, kGroup, group >= 0 ? Utf8(LetterOfGroup(group)) : QString(), group);
        // The columns fit their texts again when the rows change and when the first packets arrive.
        if (record.Sent && !m_fittedToPackets) fit = m_fittedToPackets = true;
        if (!record.Sent) {
            SetCell(m_table, row, kAge, QStringLiteral("not set yet"), kNeverKey);
            for (const int column : {kWrite, kSent, kCommand, kText, kDuration, kZone, kDaylight}) {
                SetCell(m_table, row, column, {}, kNeverKey);
            }
        } else {
            SetCell(m_table, row, kAge, Utf8(FormatAge(nowMs - record.WhenMs)),
                    static_cast<qlonglong>(nowMs - record.WhenMs));
            SetCell(m_table, row, kSent, UtcText(record.WhenMs), static_cast<qlonglong>(record.WhenMs));
            SetCell(m_table, row, kCommand, QString::number(record.Command), record.Command);
            SetCell(m_table, row, kZone, FromLatin1(ZoneLabel(record.ZoneIndex)).trimmed(), record.ZoneCode);
            SetCell(m_table, row, kDaylight, FromLatin1(DaylightLabel(record.DaylightIndex)).trimmed(),
                    record.DaylightCode);
            const std::string field(record.Text.begin(), record.Text.end());
            SetCell(m_table, row, kText, QLatin1Char('"') + FromLatin1(field) + QLatin1Char('"'));
            m_table->item(row, kText)->setFont(fixed);
            SetCell(m_table, row, kDuration, Utf8(FormatDuration(record.Duration)), record.Duration);
            SetCell(m_table, row, kWrite,
                    record.WriteOk ? QStringLiteral("OK")
                                   : QStringLiteral("FAILED: ") + FromLatin1(record.Failure),
                    record.WriteOk ? 0 : 1);
        }
        // Failed writes in red, clocks not set yet in grey italics: the texts say it as well.
        QFont font = m_table->font();
        font.setItalic(!record.Sent);
        font.setBold(record.Sent && !record.WriteOk);
        const QBrush ink = !record.Sent     ? palette().brush(QPalette::Disabled, QPalette::Text)
                           : record.WriteOk ? palette().brush(QPalette::Text)
                                            : QBrush(QColor(0xb0, 0, 0));
        for (int column = 0; column < kColumns; ++column) {
            QTableWidgetItem* item = m_table->item(row, column);
            if (column != kText) item->setFont(font);
            item->setForeground(ink);
        }
    }
    m_table->setSortingEnabled(true);
    // With sorting on, so that the headings keep room for the sort mark.
    if (fit) m_table->resizeColumnsToContents();
}

void frmClockStatus::RefreshEvents() {
    const std::deque<LinkEvent>& events = m_status.Events();
    const uint64_t added = m_status.EventsAdded();
    const size_t fresh = static_cast<size_t>(std::min<uint64_t>(added - m_eventsShown, events.size()));
    m_eventsShown = added;
    if (fresh == 0) return;
    const bool atEnd = m_events->count() == 0 || m_events->currentRow() == m_events->count() - 1 ||
                       m_events->currentRow() < 0;
    for (size_t i = events.size() - fresh; i < events.size(); ++i) {
        const LinkEvent& event = events[i];
        auto* item = new QListWidgetItem(UtcText(event.WhenMs) + QStringLiteral(" UTC  ") + Utf8(event.Text));
        if (event.Kind == LinkEventKind::WriteFailed || event.Kind == LinkEventKind::SetUpFailed) {
            item->setForeground(QColor(0xb0, 0, 0));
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
