#include "group_preview.h"

#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "ui/twips.h"

namespace {

// The lists' right edge; the lines end there too.
constexpr int kRightTwips = 165 + 7485;
constexpr int kNowTopTwips = 840;       // the "Time Zone" label's line
constexpr int kChangesTopTwips = 1530;  // the "Daylight Savings" label's line
// Above Cancel, Apply and Exit, below the daylight-saving list: room for two lines.
constexpr int kNoteLeftTwips = 3810;
constexpr int kNoteTopTwips = 2060;
constexpr int kNoteBottomTwips = 2415;
constexpr int kGapPixels = 12;
constexpr int kRefreshMs = 1000;
const QColor kNoteColour(160, 0, 0);
// The status bar's smaller type, so that a line of changes fits.
constexpr double kLineFontScale = 0.85;

QLabel* MakeLine(QWidget* window, const char* name, const QFont& font) {
    auto* line = new QLabel(window);
    line->setFont(font);
    line->setObjectName(QString::fromLatin1(name));
    line->setTextFormat(Qt::PlainText);
    line->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return line;
}

void SetLine(QLabel* line, const std::string& text) {
    if (!line) return;
    const QString full = QString::fromUtf8(text);
    const QString shown =
        line->wordWrap() ? full : line->fontMetrics().elidedText(full, Qt::ElideRight, line->width());
    line->setText(shown);
    line->setToolTip(shown == full ? QString() : full);
}

}  // namespace

GroupPreviewLines::GroupPreviewLines(QWidget* window, QComboBox* timeZone, QComboBox* daylight)
    : QObject(window),
      m_timeZone(timeZone),
      m_daylight(daylight),
      m_now([] { return QDateTime::currentSecsSinceEpoch(); }),
      m_referenceZone(QTimeZone::systemTimeZone()) {
    setObjectName(QStringLiteral("GroupPreview"));
    PlaceLines(window);
    connect(timeZone, &QComboBox::currentIndexChanged, this, &GroupPreviewLines::Refresh);
    connect(daylight, &QComboBox::currentIndexChanged, this, &GroupPreviewLines::Refresh);
    // The time shown moves on.
    m_timer.setInterval(kRefreshMs);
    connect(&m_timer, &QTimer::timeout, this, &GroupPreviewLines::Refresh);
    m_timer.start();
    Refresh();
}

void GroupPreviewLines::PlaceLines(QWidget* window) {
    QFont lineFont = window->font();
    lineFont.setPointSizeF(lineFont.pointSizeF() * kLineFontScale);
    // A whole line, as the label lays it out: the exact height rounded up.
    const int lineHeight = static_cast<int>(std::ceil(QFontMetricsF(lineFont).height()));
    const int right = TwipsToPixels(kRightTwips, window);
    // Each line starts after the label that shares its top.
    auto leftAfterLabel = [window](int top) {
        int left = 0;
        for (const QLabel* label : window->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            if (label->y() == top) left = std::max(left, label->geometry().right() + 1);
        }
        return left + kGapPixels;
    };
    const int nowTop = TwipsToPixels(kNowTopTwips, window);
    const int changesTop = TwipsToPixels(kChangesTopTwips, window);
    const int nowLeft = leftAfterLabel(nowTop);
    const int changesLeft = leftAfterLabel(changesTop);
    // On the labels' baseline.
    const int drop = window->fontMetrics().ascent() - QFontMetrics(lineFont).ascent();

    m_nowLine = MakeLine(window, "ClockPreview", lineFont);
    m_nowLine->setGeometry(nowLeft, nowTop + drop, right - nowLeft, lineHeight);
    m_changesLine = MakeLine(window, "DaylightPreview", lineFont);
    m_changesLine->setGeometry(changesLeft, changesTop + drop, right - changesLeft, lineHeight);
    m_noteLine = MakeLine(window, "ZoneNote", lineFont);
    m_noteLine->setWordWrap(true);
    const QRect note = TwipsRect(kNoteLeftTwips, kNoteTopTwips, kRightTwips - kNoteLeftTwips,
                                 kNoteBottomTwips - kNoteTopTwips, window);
    m_noteLine->setGeometry(note);
    QPalette warning = m_noteLine->palette();
    warning.setColor(QPalette::WindowText, kNoteColour);
    m_noteLine->setPalette(warning);
}

void GroupPreviewLines::SetNowSource(std::function<qint64()> now) {
    m_now = std::move(now);
    Refresh();
}

void GroupPreviewLines::SetReferenceZone(const QTimeZone& zone) {
    m_referenceZone = zone;
    Refresh();
}

const ReferenceZone* GroupPreviewLines::Reference(qint64 now) {
    m_reference.reset();
    if (!m_referenceZone.isValid()) return nullptr;
    ReferenceZone reference;
    reference.name = m_referenceZone.id().toStdString();
    const QDateTime from = QDateTime::fromSecsSinceEpoch(now, Qt::UTC);
    reference.standardOffsetMinutes = m_referenceZone.standardTimeOffset(from) / 60;
    const qint64 to = now + kPreviewHorizonSeconds;
    for (const QTimeZone::OffsetData& data :
         m_referenceZone.transitions(from, QDateTime::fromSecsSinceEpoch(to, Qt::UTC))) {
        const qint64 at = data.atUtc.toSecsSinceEpoch();
        if (at <= now || at > to) continue;
        const int before = m_referenceZone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(at - 1, Qt::UTC));
        // A change of name alone moves no clock.
        if (before == data.offsetFromUtc) continue;
        reference.changes.push_back({at, before / 60, data.offsetFromUtc / 60});
    }
    m_reference = std::move(reference);
    return &*m_reference;
}

void GroupPreviewLines::Refresh() {
    if (!m_timeZone || !m_daylight) return;
    const qint64 now = m_now();
    const GroupPreview preview =
        PreviewGroup(m_timeZone->currentIndex(), m_daylight->currentIndex(), now, Reference(now));
    const PreviewLines lines = PreviewText(preview);
    if (lines == m_lines && m_nowLine && !m_nowLine->text().isEmpty()) return;
    m_lines = lines;
    SetLine(m_nowLine, lines.now);
    SetLine(m_changesLine, lines.changes);
    SetLine(m_noteLine, lines.note);
    QStringList all;
    for (const std::string* line : {&lines.now, &lines.changes, &lines.note}) {
        if (!line->empty()) all << QString::fromUtf8(*line);
    }
    const QString tip = all.join(QLatin1Char('\n'));
    m_timeZone->setToolTip(tip);
    m_daylight->setToolTip(tip);
}
