#pragma once

#include <QTimeZone>
#include <cstdint>

#include "core/clock_preview.h"

// A zone of the system's time-zone database as the preview compares groups
// with it: its name, its standard offset now and its changes of offset from
// kReferenceBeforeSeconds before now to kReferenceAfterSeconds after it.
[[nodiscard]] ReferenceZone ReferenceZoneOf(const QTimeZone& zone, int64_t utcNow);
