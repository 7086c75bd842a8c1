#pragma once

#include <string>

#include "core/group_table.h"

// The summary table of every group that has clocks, as the summary window
// shows it: three heading rows, then one row per group in letter order.
// Every cell is padded or cut to its column's width; every row ends with a
// blank and CR LF. Latin-1 text.
[[nodiscard]] std::string BuildSummaryText(const GroupTable& groups);
