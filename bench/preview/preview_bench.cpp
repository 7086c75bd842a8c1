// What all 26 groups' clocks will show and their changes over the next twelve
// months, compared with this computer's zone. The budget is 1 ms for all groups.
#include <benchmark/benchmark.h>

#include "core/clock_preview.h"
#include "core/group_table.h"
#include "core/zone_tables.h"

namespace {

// This computer's zone as the main window would give it (America/New_York, 2026-27).
const ReferenceZone kReference = {
    "America/New_York",
    -300,
    {{SecondsFromCivil(2027, 3, 14, 7), -300, -240}, {SecondsFromCivil(2027, 11, 7, 6), -240, -300}}};

void PreviewAllGroups(benchmark::State& state) {
    // Every group on a rule that changes (codes 11 to 32 and 12), on zones of the whole table.
    std::array<std::pair<int, int>, kGroupCount> groups{};
    for (int g = 0; g < kGroupCount; ++g) {
        const int daylight = 11 + g % 22;
        groups[static_cast<size_t>(g)] = {1 + g % (kZoneCount - 1),
                                          daylight == 25 || daylight == 26 ? 12 : daylight};
    }
    int64_t now = SecondsFromCivil(2026, 12, 13, 9, 27);
    size_t changes = 0;
    for (auto _ : state) {
        for (const auto& [zone, daylight] : groups) {
            const GroupPreview preview = PreviewGroup(zone, daylight, now, &kReference);
            const auto year =
                ClockChanges(ZoneCode(zone), DaylightCode(daylight), now, now + kPreviewHorizonSeconds);
            changes += year.size() + preview.nextChanges.size();
            benchmark::DoNotOptimize(PreviewText(preview));
        }
        ++now;
    }
    benchmark::DoNotOptimize(changes);
    state.counters["groups"] = kGroupCount;
}
BENCHMARK(PreviewAllGroups)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
