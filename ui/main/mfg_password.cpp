#include "mfg_password.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

#include "core/settings.h"

namespace {

// The hash of the factory password.
constexpr const char* kFactoryPasswordHash =
    "pbkdf2-sha256$60000$WhyeB7PST2qhjAPn2VtvIQ==$neYRsOcl0g5K5gF5DaNHip4IKPdQpWNtWJk9UbGQ9RA=";
constexpr int kIterations = 60000;
constexpr int kKeyLength = 32;
constexpr const char* kScheme = "pbkdf2-sha256";

QByteArray DeriveKey(const QString& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kKeyLength);
}

bool ConstantTimeEqual(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

}  // namespace

bool CheckMfgPassword(SettingsStore& store, const QString& password) {
    const QString stored = QString::fromLatin1(store.Read(keys::kMfgPasswordHash, kFactoryPasswordHash));
    const QStringList parts = stored.split('$');
    if (parts.size() != 4 || parts[0] != kScheme) return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // A damaged setting unlocks nothing, and never makes the check run for minutes.
    if (!ok || iterations < 1 || iterations > 10'000'000) return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    if (salt.isEmpty() || expected.size() != kKeyLength) return false;
    return ConstantTimeEqual(DeriveKey(password, salt, iterations), expected);
}

QString HashMfgPassword(const QString& password) {
    QByteArray salt(16, '\0');
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(kScheme))
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(DeriveKey(password, salt, kIterations).toBase64()));
}
