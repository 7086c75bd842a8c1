#include "mfg_password.h"

#include <QEventLoop>
#include <QThread>
#include <memory>

#include "core/settings.h"
#include "ui/latin1.h"

bool CheckMfgPassword(SettingsStore& store, const QString& password) {
    const QString stored = FromLatin1(store.Read(keys::kMfgPasswordHash, kFactoryMfgPasswordHash));
    MfgPasswordVerdict verdict;
    std::unique_ptr<QThread> worker(
        QThread::create([&verdict, stored, password] { verdict = VerifyMfgPassword(stored, password); }));
    QEventLoop waiting;
    QObject::connect(worker.get(), &QThread::finished, &waiting, &QEventLoop::quit);
    worker->start();
    waiting.exec();
    // The wait also ends early when the program quits; the verdict is needed all the same.
    worker->wait();
    if (!verdict.Rehashed.isEmpty()) {
        store.Write(keys::kMfgPasswordHash, verdict.Rehashed.toStdString());
        // On failure the old hash keeps working; the next flush tries again.
        static_cast<void>(store.Flush());
    }
    return verdict.Matches;
}
