/*
 * Checks GroupOverlayStore as a layer over a user's settings store. Group records such as Group-A
 * are read from the table handed to SetGroups and are kept in memory when written. Every other
 * key, the bare Group key included, reads, writes, flushes and lists through to the user's store.
 */
#include "app/group_overlay_store.h"

#include <gtest/gtest.h>

#include "core/modMain.h"
#include "platform/memory_settings_store.h"

namespace {

TEST(GroupOverlayStore, GroupRecordsStayInMemoryEverythingElseIsTheUsers) {
    MemorySettingsStore user;
    user.values = {{"Group-A", "7\t0\t0\tUSER A\t0"}, {"Group", "C"}, {"MainLeft", "120"}};
    GroupOverlayStore store(user);
    GroupTable service{};
    service[0].Clocks[1] = -1;
    service[0].DisplayText = "SERVICE A";
    store.SetGroups(service);

    // Start-up loads the service's groups, not the user's.
    ClockTables tables;
    FillGroupTables(tables, store);
    EXPECT_EQ(tables.Groups[0].DisplayText, "SERVICE A");
    // A group with no record still reads as an empty record, not as the caller's default.
    EXPECT_EQ(store.Read("Group-B", "absent"), "\t0\t0\t\t0");
    EXPECT_EQ(store.Read("Group", "A"), "C");
    EXPECT_EQ(store.Read("MainLeft", ""), "120");

    // Apply's writes of group records never reach the user's store; the window's keys do.
    store.Write("Group-A", "1-2\t0\t0\tAPPLIED\t0");
    store.Write("Group", "A");
    store.Write("TextDisplayHistory", "APPLIED");
    EXPECT_EQ(store.Read("Group-A", ""), "1-2\t0\t0\tAPPLIED\t0");
    EXPECT_EQ(user.values["Group-A"], "7\t0\t0\tUSER A\t0");
    EXPECT_EQ(user.values["Group"], "A");
    EXPECT_EQ(user.values["TextDisplayHistory"], "APPLIED");
    EXPECT_FALSE(store.Flush().has_value());
    EXPECT_EQ(user.flushes, 1);
    const std::vector<std::string> keys = store.Keys();
    // Keys lists Group-A once, though both the overlay and the user's store hold it.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "Group-A"), 1);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "MainLeft"), 1);
}

}  // namespace
