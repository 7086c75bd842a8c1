#pragma once

// Checks that hold for the settings store wherever it keeps its values (a
// file, or the registry on Windows).

#include <QTest>
#include <string>

#include "platform/qt/qt_settings_store.h"

// A key never written reads as the default, in the store that wrote others
// and in a new one; a key written empty reads as empty, not as the default.
inline void CheckAbsentAndEmptyKeys() {
    {
        QtSettingsStore store;
        QCOMPARE(store.Read("NeverWritten", "dflt"), std::string("dflt"));
        store.Write("EmptyText", "");
    }
    QtSettingsStore store;
    QCOMPARE(store.Read("EmptyText", "dflt"), std::string());
    QCOMPARE(store.Read("NeverWritten", "dflt"), std::string("dflt"));
}
