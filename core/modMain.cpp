/*
 * Runs start-up. It fills the shared group tables from the settings store, then keeps the splash
 * up for at least kSplashMinimumMs while pumping events. It shows the clock warning unless that
 * warning is turned off. Only after that does it show the main window and load the sender.
 */
#include "modMain.h"

#include "settings.h"

void FillGroupTables(ClockTables& tables, SettingsStore& store) {
    tables.PendingGroup = -1;
    for (int16_t g = 0; g < kGroupCount; ++g) {
        LoadGroup(store, tables.Groups, g);
        // Groups load in letter order, so each one is reconciled against lower groups that are
        // already final.
        ReconcileGroup(tables.Groups, g);
        FindFirstClock(tables.Groups, g);
        tables.SendGroups[g] = tables.Groups[g];
    }
}

bool modMain::Main(StartupWindows& windows, ClockTables& tables, SettingsStore& store, Clocks& clocks) {
    windows.ShowSplash();
    const int64_t start = clocks.MonotonicMs();
    FillGroupTables(tables, store);
    windows.LoadMainHidden();
    while (clocks.MonotonicMs() - start < kSplashMinimumMs) windows.ProcessEvents();
    // Anything but the exact text "False" keeps the warning on.
    if (store.Read(keys::kTimeWarn, kTrueText) != kFalseText) {
        if (windows.ShowWarning() == WarningOutcome::EndProgram) return false;
    }
    windows.CloseSplash();
    windows.ShowMain();
    windows.LoadSender();
    return true;
}
