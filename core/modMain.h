#pragma once

#include "group_table.h"
#include "platform/clocks.h"
#include "platform/settings_store.h"

// Fills Groups and SendGroups from the store: each group loaded, cleared of
// clocks that an earlier group holds, given its first clock, then copied.
void FillGroupTables(ClockTables& tables, SettingsStore& store);

enum class WarningOutcome { Proceed, EndProgram };

// The windows that start-up drives, in the order Main uses them.
class StartupWindows {
public:
    virtual ~StartupWindows() = default;
    virtual void ShowSplash() = 0;  // shown and painted completely before returning
    virtual void LoadMainHidden() = 0;
    virtual void ProcessEvents() = 0;  // handles pending window events, waiting briefly for them
    virtual WarningOutcome ShowWarning() = 0;
    virtual void CloseSplash() = 0;
    virtual void ShowMain() = 0;
    virtual void LoadSender() = 0;
};

inline constexpr int64_t kSplashMinimumMs = 1000;

namespace modMain {

// The start-up order. Returns false when the operator ended the program in
// the clock warning; nothing has been written or sent then.
[[nodiscard]] bool Main(StartupWindows& windows, ClockTables& tables, SettingsStore& store, Clocks& clocks);

}  // namespace modMain
