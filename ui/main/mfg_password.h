#pragma once

#include <QString>

#include "platform/settings_store.h"

// The manufacturing-mode password is kept only as a salted PBKDF2-SHA256
// hash in the setting MfgPasswordHash, in the form
//   pbkdf2-sha256$<iterations>$<salt, base64>$<key, base64>
// An absent setting means the factory password.

// True when the text is the password. The comparison of the derived keys
// takes the same time whatever the input.
[[nodiscard]] bool CheckMfgPassword(SettingsStore& store, const QString& password);

// The stored form for a new password, with a fresh random salt.
[[nodiscard]] QString HashMfgPassword(const QString& password);
