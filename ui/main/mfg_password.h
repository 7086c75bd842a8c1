#pragma once

#include <QString>

#include "platform/qt/qt_mfg_password_hash.h"
#include "platform/settings_store.h"

// True when the text is the password. The key derivation takes about a
// second: it runs on a thread of its own while this one keeps processing
// events, so the send timer keeps its cadence. A hash of fewer iterations
// that matched is stored again at the current count.
[[nodiscard]] bool CheckMfgPassword(SettingsStore& store, const QString& password);
