// The manufacturing-mode password hash: the iteration count of new hashes,
// older hashes upgraded after a successful check, and a check that lets
// events run while it derives the key.

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "fakes.h"
#include "platform/memory_settings_store.h"
#include "ui/main/frmMfgMode.h"
#include "ui/main/mfg_password.h"

namespace {

// The factory password as the earlier releases hashed it, with 60,000 iterations.
const std::string kOldFactoryHash =
    "pbkdf2-sha256$60000$WhyeB7PST2qhjAPn2VtvIQ==$neYRsOcl0g5K5gF5DaNHip4IKPdQpWNtWJk9UbGQ9RA=";

int IterationsOf(const std::string& stored) {
    const QStringList parts = QString::fromStdString(stored).split('$');
    return parts.size() == 4 ? parts[1].toInt() : -1;
}

}  // namespace

class MfgPasswordTest : public QObject {
    Q_OBJECT

private slots:
    void NewHashesUseTheCurrentCount();
    void FactoryPasswordNeedsNoRewrite();
    void OlderHashIsRewrittenAfterASuccessfulCheck();
    void OlderHashIsKeptAfterAFailedCheck();
    void EventsRunWhileTheKeyIsDerived();
    void DialogAnswersNothingWhileChecking();
};

void MfgPasswordTest::NewHashesUseTheCurrentCount() {
    QVERIFY(kMfgPasswordIterations >= 600'000);
    const QString hash = HashMfgPassword("Another Secret");
    QCOMPARE(IterationsOf(hash.toStdString()), kMfgPasswordIterations);
    const MfgPasswordVerdict right = VerifyMfgPassword(hash, "Another Secret");
    QVERIFY(right.Matches);
    QVERIFY(right.Rehashed.isEmpty());
    QVERIFY(!VerifyMfgPassword(hash, "another secret").Matches);
    // A fresh salt every time.
    QVERIFY(HashMfgPassword("Another Secret") != hash);
}

void MfgPasswordTest::FactoryPasswordNeedsNoRewrite() {
    MemorySettingsStore store;
    QVERIFY(CheckMfgPassword(store, "pelwick"));
    QVERIFY(store.writes.empty());
    QCOMPARE(store.flushes, 0);
}

void MfgPasswordTest::OlderHashIsRewrittenAfterASuccessfulCheck() {
    MemorySettingsStore store;
    store.values["MfgPasswordHash"] = kOldFactoryHash;
    QVERIFY(CheckMfgPassword(store, "pelwick"));
    const std::string rewritten = store.values["MfgPasswordHash"];
    QCOMPARE(IterationsOf(rewritten), kMfgPasswordIterations);
    QCOMPARE(store.flushes, 1);
    QCOMPARE(store.flushedWrites, store.writes.size());
    QVERIFY(VerifyMfgPassword(QString::fromStdString(rewritten), "pelwick").Matches);
    QVERIFY(!VerifyMfgPassword(QString::fromStdString(rewritten), "Pelwick").Matches);
    // Checked again at the new count: nothing more to rewrite.
    QVERIFY(CheckMfgPassword(store, "pelwick"));
    QCOMPARE(store.writes.size(), size_t(1));
}

void MfgPasswordTest::OlderHashIsKeptAfterAFailedCheck() {
    MemorySettingsStore store;
    store.values["MfgPasswordHash"] = kOldFactoryHash;
    QVERIFY(!CheckMfgPassword(store, "pelwick "));
    QVERIFY(store.writes.empty());
    QCOMPARE(store.values["MfgPasswordHash"], kOldFactoryHash);
}

void MfgPasswordTest::EventsRunWhileTheKeyIsDerived() {
    MemorySettingsStore store;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start();
    QVERIFY(!CheckMfgPassword(store, "wrong"));
    timer.stop();
    // The derivation of 600,000 iterations leaves this thread free: the timer
    // (the sender's, in the program) kept running.
    QVERIFY2(ticks > 1, qPrintable(QString::number(ticks)));
}

void MfgPasswordTest::DialogAnswersNothingWhileChecking() {
    ScriptedMessageBoxes boxes;
    frmMfgMode* dialog = nullptr;
    int checks = 0;
    bool enabledDuringCheck = true;
    frmMfgMode::PasswordCheck check = [&](const QString& text) {
        ++checks;
        enabledDuringCheck = dialog->isEnabled();
        // What the operator might do while the check runs: none of it counts.
        dialog->findChild<QPushButton*>("OKButton")->click();
        dialog->findChild<QPushButton*>("CancelButton")->click();
        dialog->reject();
        return text == "right";
    };
    frmMfgMode window(nullptr, check, boxes);
    dialog = &window;
    window.show();
    window.findChild<QLineEdit*>("Password")->setText("right");
    window.findChild<QPushButton*>("OKButton")->click();
    QCOMPARE(checks, 1);
    QVERIFY(!enabledDuringCheck);
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QVERIFY(window.isEnabled());
    QVERIFY(boxes.shown.empty());
}

QTEST_MAIN(MfgPasswordTest)
#include "mfg_password_test.moc"
