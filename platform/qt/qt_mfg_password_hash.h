#pragma once

#include <QString>

// The manufacturing-mode password is kept only as a salted PBKDF2-SHA256
// hash in the setting MfgPasswordHash, in the form
//   pbkdf2-sha256$<iterations>$<salt, base64>$<key, base64>
// An absent setting means the factory password, whose hash this is.
extern const char* const kFactoryMfgPasswordHash;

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

// The stored form for a new password, with a fresh random salt.
[[nodiscard]] QString HashMfgPassword(const QString& password);
