/*
 * Checks and creates manufacturing-password hashes in the pbkdf2-sha256 stored form.
 * VerifyMfgPassword splits the stored text at '$' and rejects any malformed form before deriving a
 * key. It then compares the derived key with the stored one in constant time. A match against a
 * hash with fewer than kMfgPasswordIterations iterations also yields a new stored form, which
 * HashMfgPassword makes at the current count with a fresh 16-byte salt.
 */
#include "qt_mfg_password_hash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

const char* const kFactoryMfgPasswordHash =
    "pbkdf2-sha256$600000$NUtlZu2kn+ADM3IE/TOy5A==$G/dyRbJvFO/85hiEEbWXxthKWZaUIlSCbTSsm4Y2i/0=";

namespace {

constexpr int kKeyLength = 32;
constexpr const char* kScheme = "pbkdf2-sha256";
// A damaged setting unlocks nothing, and never makes the check run for minutes.
constexpr int kMaxIterations = 10'000'000;

QByteArray DeriveKey(const QString& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kKeyLength);
}

bool ConstantTimeEqual(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    // OR-ing every byte's difference visits all bytes even after a mismatch, so the time taken
    // does not show where the keys first differ.
    for (qsizetype i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

}  // namespace

MfgPasswordVerdict VerifyMfgPassword(const QString& stored, const QString& password) {
    const QStringList parts = stored.split('$');
    // Each malformed form returns the default verdict, whose Matches is false.
    if (parts.size() != 4 || parts[0] != QLatin1String(kScheme)) return {};
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations) return {};
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    // A key of another length could never equal the 32-byte derived key, so that form is rejected
    // before the costly derivation.
    if (salt.isEmpty() || expected.size() != kKeyLength) return {};
    MfgPasswordVerdict verdict;
    verdict.Matches = ConstantTimeEqual(DeriveKey(password, salt, iterations), expected);
    // Example: a matching stored count of 100000 gets Rehashed at 600000. A matching count of
    // 600000 or more leaves Rehashed empty.
    if (verdict.Matches && iterations < kMfgPasswordIterations) verdict.Rehashed = HashMfgPassword(password);
    return verdict;
}

QString HashMfgPassword(const QString& password) {
    QByteArray salt(16, '\0');
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(kScheme))
        .arg(kMfgPasswordIterations)
        .arg(QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(DeriveKey(password, salt, kMfgPasswordIterations).toBase64()));
}
