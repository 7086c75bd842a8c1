// The manufacturing-mode password check: how long the key derivation takes
// at the current iteration count, and how late a 333 ms timer on the calling
// thread (the sender's, in the program) fires while a check runs.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

#include "platform/memory_settings_store.h"
#include "ui/main/mfg_password.h"

namespace {

void VerifyAtCurrentCount(benchmark::State& state) {
    const QString stored = HashMfgPassword(QStringLiteral("pelwick"));
    for (auto _ : state) benchmark::DoNotOptimize(VerifyMfgPassword(stored, QStringLiteral("wrong")).Matches);
    state.counters["iterations"] = kMfgPasswordIterations;
}
BENCHMARK(VerifyAtCurrentCount)->Unit(benchmark::kMillisecond)->Iterations(5);

// A whole check through the store, as the dialog runs it, with a 333 ms
// precise timer ticking on this thread: the largest interval between two
// ticks shows whether the check held the thread up.
void CheckWithSenderTimer(benchmark::State& state) {
    MemorySettingsStore store;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(333);
    QElapsedTimer clock;
    qint64 lastTick = -1;
    qint64 largestGap = 0;
    int ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (lastTick >= 0) largestGap = std::max(largestGap, now - lastTick);
        lastTick = now;
        ++ticks;
    });
    clock.start();
    timer.start();
    for (auto _ : state) benchmark::DoNotOptimize(CheckMfgPassword(store, QStringLiteral("wrong")));
    timer.stop();
    state.counters["ticks"] = ticks;
    state.counters["largest_tick_gap_ms"] = static_cast<double>(largestGap);
}
BENCHMARK(CheckWithSenderTimer)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
