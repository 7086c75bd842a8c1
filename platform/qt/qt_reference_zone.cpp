/*
 * Builds the ReferenceZone for a Qt time zone at a given UTC second. It holds the zone's
 * identifier, its standard offset in minutes, and each offset change from kReferenceBeforeSeconds
 * before to kReferenceAfterSeconds after that second.
 */
#include "qt_reference_zone.h"

#include <QDateTime>

ReferenceZone ReferenceZoneOf(const QTimeZone& zone, int64_t utcNow) {
    ReferenceZone reference;
    // An invalid zone gives the default ReferenceZone.
    if (!zone.isValid()) return reference;
    reference.name = zone.id().toStdString();
    const QDateTime now = QDateTime::fromSecsSinceEpoch(utcNow, Qt::UTC);
    reference.standardOffsetMinutes = zone.standardTimeOffset(now) / 60;
    const int64_t from = utcNow - kReferenceBeforeSeconds;
    const int64_t to = utcNow + kReferenceAfterSeconds;
    for (const QTimeZone::OffsetData& data : zone.transitions(QDateTime::fromSecsSinceEpoch(from, Qt::UTC),
                                                              QDateTime::fromSecsSinceEpoch(to, Qt::UTC))) {
        const int64_t at = data.atUtc.toSecsSinceEpoch();
        // The window is half-open: a change exactly at from is left out, and one exactly at to is
        // kept.
        if (at <= from || at > to) continue;
        // The offset one second before the change is the one in force until it. Example: a change
        // from 3600 to 7200 seconds is stored as 60 to 120 minutes.
        const int before = zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(at - 1, Qt::UTC));
        // A change of name alone moves no clock.
        if (before == data.offsetFromUtc) continue;
        reference.changes.push_back({at, before / 60, data.offsetFromUtc / 60});
    }
    return reference;
}
