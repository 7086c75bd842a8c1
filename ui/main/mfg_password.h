#pragma once

#include <QString>

#include "platform/settings_store.h"

// The manufacturing-mode password is kept only as a salted PBKDF2-SHA256
// hash in the setting MfgPasswordHash, in the form
//   pbkdf2-sha256$<iterations>$<salt, base64>$<key, base64>
// An absent setting means the factory password.

// Iterations of every new hash; a stored hash is checked with its own count.
inline constexpr int kMfgPasswordIterations = 600'000;

struct MfgPasswordVerdict {
    bool Matches = false;
    // The stored form at kMfgPasswordIterations, when the password matched a
    // hash of fewer iterations; empty otherwise.
    QString Rehashed;
};

// Whether the password matches the stored form.
// The comparison of the derived keys takes the same time whatever the input.
// Touches no shared state, so it may run on any thread.
[[nodiscard]] MfgPasswordVerdict VerifyMfgPassword(const QString& stored, const QString& password);

// True when the text is the password. The key derivation takes about a
// second: it runs on a thread of its own while this one keeps processing
// events, so the send timer keeps its cadence. A hash of fewer iterations
// that matched is stored again at the current count.
[[nodiscard]] bool CheckMfgPassword(SettingsStore& store, const QString& password);

// The stored form for a new password, with a fresh random salt.
[[nodiscard]] QString HashMfgPassword(const QString& password);
