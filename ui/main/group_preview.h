#pragma once

#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <QTimer>
#include <functional>
#include <optional>

#include "core/clock_preview.h"

class QComboBox;
class QLabel;
class QWidget;

// The preview of what the shown group's clocks will show, from the zone and
// daylight-saving lists as they stand: a line beside the "Time Zone" label
// (the time now), one beside the "Daylight Savings" label (the next two
// changes, or why there are none) and a note above the buttons when the rule
// differs from this computer's zone. The lists' tool tips repeat it all.
class GroupPreviewLines : public QObject {
    Q_OBJECT
public:
    GroupPreviewLines(QWidget* window, QComboBox* timeZone, QComboBox* daylight);

    // The instant taken as now, seconds since 1970 UTC (the system clock by default).
    void SetNowSource(std::function<qint64()> now);
    // The zone to compare with (this computer's by default); an invalid zone compares with none.
    void SetReferenceZone(const QTimeZone& zone);

    void Refresh();
    [[nodiscard]] const PreviewLines& Lines() const { return m_lines; }

private:
    void PlaceLines(QWidget* window);
    const ReferenceZone* Reference(qint64 now);

    QPointer<QComboBox> m_timeZone;
    QPointer<QComboBox> m_daylight;
    QPointer<QLabel> m_nowLine;
    QPointer<QLabel> m_changesLine;
    QPointer<QLabel> m_noteLine;
    QTimer m_timer;
    std::function<qint64()> m_now;
    QTimeZone m_referenceZone;
    std::optional<ReferenceZone> m_reference;
    qint64 m_referenceFrom = 0;
    PreviewLines m_lines;
};
