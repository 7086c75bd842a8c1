/*
 * Runs modMain::Main against recording fake windows and clocks, one case per stored TimeWarn
 * value, warning answer and load time, and checks the result, the exact order of window calls,
 * that nothing is written to the store and that the wall clock is never read. RecordingWindows
 * moves the fake monotonic clock forward as each step would take time, so the number of
 * ProcessEvents calls shows how long start-up waited. It also copies the clock tables when the
 * main window is loaded, so the test can check they were already built from the stored groups by
 * then.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/clock_text.h"
#include "core/modMain.h"
#include "fakes.h"
#include "platform/memory_settings_store.h"

namespace {

// Start-up must measure its wait on the monotonic clock, never the time of day.
class MonotonicOnlyClocks : public FakeClocks {
public:
    DateTime UtcNow() override {
        ++wallClockReads;
        return FakeClocks::UtcNow();
    }
    DateTime LocalNow() override {
        ++wallClockReads;
        return FakeClocks::LocalNow();
    }
    int wallClockReads = 0;
};

class RecordingWindows : public StartupWindows {
public:
    RecordingWindows(MonotonicOnlyClocks& clocks, const ClockTables& tables)
        : m_clocks(clocks), m_tables(tables) {}

    // Time spent painting the splash lands on the monotonic clock before LoadMainHidden, so a case
    // can tell whether that time is counted in the wait.
    void ShowSplash() override {
        calls.push_back("ShowSplash");
        m_clocks.monotonicMs += splashMs;
    }
    void LoadMainHidden() override {
        calls.push_back("LoadMainHidden");
        // The copy is taken before the load's own time passes, so the assertions below see the
        // tables as they were when the main window was loaded.
        tablesAtMainLoad = m_tables;
        m_clocks.monotonicMs += loadMainMs;
    }
    void ProcessEvents() override {
        calls.push_back("ProcessEvents");
        // Each event pass costs 100 ms, so the count of passes measures the wait: after a 750 ms
        // load the clock reads 850, 950, then 1050, which is why that case expects three passes.
        m_clocks.monotonicMs += 100;
    }
    WarningOutcome ShowWarning() override {
        calls.push_back("ShowWarning");
        return warningOutcome;
    }
    void CloseSplash() override { calls.push_back("CloseSplash"); }
    void ShowMain() override { calls.push_back("ShowMain"); }
    void LoadSender() override { calls.push_back("LoadSender"); }

    int64_t splashMs = 0;
    int64_t loadMainMs = 0;
    WarningOutcome warningOutcome = WarningOutcome::Proceed;
    std::vector<std::string> calls;
    std::optional<ClockTables> tablesAtMainLoad;

private:
    MonotonicOnlyClocks& m_clocks;
    // Both are references, so the clocks and tables must outlive this object, as the locals in
    // each loop pass do.
    const ClockTables& m_tables;
};

// Builds the expected sequence: splash, hidden load, the given number of event passes, the warning
// if it is shown, and the closing steps only when start-up goes on.
std::vector<std::string> Calls(int processEvents, bool warning, bool proceeds) {
    std::vector<std::string> calls = {"ShowSplash", "LoadMainHidden"};
    calls.insert(calls.end(), static_cast<size_t>(processEvents), "ProcessEvents");
    if (warning) calls.push_back("ShowWarning");
    if (proceeds) calls.insert(calls.end(), {"CloseSplash", "ShowMain", "LoadSender"});
    return calls;
}

TEST(Main, StartupOrder) {
    struct Case {
        const char* name;
        std::optional<std::string> timeWarn;
        WarningOutcome outcome;
        int64_t splashMs;
        int64_t loadMainMs;
        bool result;
        std::vector<std::string> calls;
    };
    const Case kCases[] = {
        {"first start shows the warning", std::nullopt, WarningOutcome::Proceed, 0, 0, true,
         Calls(10, true, true)},
        {"warning switched off", "False", WarningOutcome::Proceed, 0, 0, true, Calls(10, false, true)},
        {"True shows the warning", "True", WarningOutcome::Proceed, 0, 0, true, Calls(10, true, true)},
        {"lower-case false is not False", "false", WarningOutcome::Proceed, 0, 0, true,
         Calls(10, true, true)},
        {"empty TimeWarn shows it", "", WarningOutcome::Proceed, 0, 0, true, Calls(10, true, true)},
        {"slow load waits only the rest", "False", WarningOutcome::Proceed, 0, 750, true,
         Calls(3, false, true)},
        {"load of a second or more: no wait", "False", WarningOutcome::Proceed, 0, 1000, true,
         Calls(0, false, true)},
        {"painting the splash is before the start instant", "False", WarningOutcome::Proceed, 5000, 0, true,
         Calls(10, false, true)},
        {"Cancel ends the program", std::nullopt, WarningOutcome::EndProgram, 0, 0, false,
         Calls(10, true, false)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        MemorySettingsStore store;
        // A case without timeWarn leaves the key absent, as on a first start.
        if (c.timeWarn) store.values["TimeWarn"] = *c.timeWarn;
        store.values["Group-A"] = "1-2\t8\t30\tLOBBY\t0";
        // Group B names clock 2 as well as 3; the checks below expect clock 2 to stay with A, so B
        // keeps only 3.
        store.values["Group-B"] = "2-3\t0\t0\tHALL\t0";
        MonotonicOnlyClocks clocks;
        clocks.monotonicMs = 86399000;  // just before midnight: the wait is the same
        ClockTables tables;
        RecordingWindows windows(clocks, tables);
        windows.splashMs = c.splashMs;
        windows.loadMainMs = c.loadMainMs;
        windows.warningOutcome = c.outcome;

        EXPECT_EQ(modMain::Main(windows, tables, store, clocks), c.result);
        EXPECT_EQ(windows.calls, c.calls);
        // Start-up only reads the store; even a first start with no TimeWarn must not write one.
        EXPECT_TRUE(store.writes.empty());
        EXPECT_EQ(clocks.wallClockReads, 0);

        // The tables were complete before the main window was loaded.
        ASSERT_TRUE(windows.tablesAtMainLoad.has_value());
        const ClockTables& atLoad = *windows.tablesAtMainLoad;
        EXPECT_EQ(atLoad.PendingGroup, -1);
        EXPECT_EQ(FormatClockList(atLoad.Groups[0].Clocks), "1-2");
        EXPECT_EQ(FormatClockList(atLoad.Groups[1].Clocks), "3");
        EXPECT_EQ(atLoad.Groups[1].FirstClock, 3);
        // Only two groups are stored, so the third has no first clock and reads -1.
        EXPECT_EQ(atLoad.Groups[2].FirstClock, -1);
        EXPECT_EQ(atLoad.SendGroups, atLoad.Groups);
    }
}

}  // namespace
