#pragma once

#include "core/layers.h"
static_assert(VK_LAYER >= VK_LAYER_LINK, "link/ sits above the code that includes it");

#include <string>

#include "link/service_messages.h"

// How often the service writes its metrics file.
inline constexpr int kMetricsIntervalMs = 15000;

// The status in the Prometheus text exposition format, for the node
// exporter's textfile collector: per clock the packets sent and refused
// (counters), whether the line sends, the seconds since the last packet the
// link took, the round's length and clocks, and whether the computer's clock
// is synchronised (left out when the system cannot tell). Every sample
// carries the link, so that several services can share the collector's folder.
[[nodiscard]] std::string MetricsText(const StatusMessage& status);
