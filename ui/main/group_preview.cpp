#include "group_preview.h"

#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "platform/qt/qt_reference_zone.h"
#include "ui/eliding_combo.h"
#include "ui/latin1.h"
#include "ui/readable_ink.h"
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
constexpr qint64 kReferenceReadSeconds = 3600;
const QColor kNoteColour(160, 0, 0);
// The status bar's smaller type, so that a line of changes fits.
constexpr double kLineFontScale = 0.85;

QLabel* MakeLine(QWidget* window, const char* name, const QFont& font) {
    auto* line = new QLabel(window);
    line->setFont(font);
    line->setObjectName(FromLatin1(name));
    line->setTextFormat(Qt::PlainText);
    line->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return line;
}

// A line may wrap between the words of a note, never inside the zone's name
// ("Australia/" and "Sydney" on two lines): a word joiner after each '/' and
// '-' of the name holds it together.
QString KeepNameWhole(QString text, const QString& name) {
    if (name.isEmpty()) return text;
    QString whole = name;
    whole.replace(QLatin1Char('/'), QStringLiteral("/\u2060"));
    whole.replace(QLatin1Char('-'), QStringLiteral("-\u2060"));
    return text.replace(name, whole);
}

void SetLine(QLabel* line, const std::string& text, const QString& keepWhole = {}) {
    if (!line) return;
    const QString full = KeepNameWhole(QString::fromUtf8(text), keepWhole);
    QString shown = full;
    if (!line->wordWrap()) {
        shown = line->fontMetrics().elidedText(full, Qt::ElideRight, line->width());
    } else {
        // Words from the end give way to an ellipsis until the rest fits the lines there are.
        const auto fits = [line](const QString& candidate) {
            return line->fontMetrics()
                       .boundingRect(QRect(0, 0, line->width(), 1 << 20), Qt::TextWordWrap, candidate)
                       .height() <= line->height();
        };
        while (!fits(shown) && shown.contains(QLatin1Char(' '))) {
            shown.truncate(shown.lastIndexOf(QLatin1Char(' ')));
            shown += QChar(0x2026);
            if (fits(shown)) break;
            shown.chop(1);
        }
    }
    line->setText(shown);
    line->setToolTip(shown == full ? QString() : QString(full).remove(QChar(0x2060)));
}

}  // namespace

GroupPreviewLines::GroupPreviewLines(QWidget* window, QComboBox* timeZone, QComboBox* daylight)
    : QObject(window),
      m_timeZone(timeZone),
      m_daylight(daylight),
      m_now([] { return QDateTime::currentSecsSinceEpoch(); }),
      m_referenceZone(QTimeZone::systemTimeZone()) {
    setObjectName(QStringLiteral("GroupPreview"));
    for (QComboBox* list : {timeZone, daylight}) {
        if (auto* eliding = qobject_cast<ElidingComboBox*>(list)) eliding->SetEntryToolTip(false);
    }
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
    KeepInkReadable(m_noteLine, kNoteColour);
}

void GroupPreviewLines::SetNowSource(std::function<qint64()> now) {
    m_now = std::move(now);
    m_reference.reset();
    Refresh();
}

void GroupPreviewLines::SetReferenceZone(const QTimeZone& zone) {
    m_referenceZone = zone;
    m_reference.reset();
    Refresh();
}

// Read again an hour later at most: the changes kept reach a year either side of now.
const ReferenceZone* GroupPreviewLines::Reference(qint64 now) {
    if (!m_referenceZone.isValid()) {
        m_reference.reset();
        return nullptr;
    }
    if (!m_reference || now < m_referenceFrom || now - m_referenceFrom >= kReferenceReadSeconds) {
        m_reference = ReferenceZoneOf(m_referenceZone, now);
        m_referenceFrom = now;
    }
    return &*m_reference;
}

void GroupPreviewLines::Refresh() {
    if (!m_timeZone || !m_daylight) return;
    const qint64 now = m_now();
    const GroupPreview preview =
        PreviewGroup(m_timeZone->currentIndex(), m_daylight->currentIndex(), now, Reference(now));
    const PreviewLines lines = PreviewText(preview);
    if (lines != m_lines || !m_nowLine || m_nowLine->text().isEmpty()) {
        m_lines = lines;
        SetLine(m_nowLine, lines.now);
        SetLine(m_changesLine, lines.changes);
        SetLine(m_noteLine, lines.note, m_reference ? QString::fromStdString(m_reference->name) : QString());
    }
    QStringList all;
    for (const std::string* line : {&lines.now, &lines.changes, &lines.note}) {
        if (!line->empty()) all << QString::fromUtf8(*line);
    }
    const QString tip = all.join(QLatin1Char('\n'));
    // A list too narrow for its entry names it whole first.
    for (QComboBox* list : {m_timeZone.data(), m_daylight.data()}) {
        const auto* eliding = qobject_cast<const ElidingComboBox*>(list);
        const QString listTip =
            eliding && eliding->Elided() ? list->currentText().trimmed() + QLatin1Char('\n') + tip : tip;
        if (list->toolTip() != listTip) list->setToolTip(listTip);
    }
}
