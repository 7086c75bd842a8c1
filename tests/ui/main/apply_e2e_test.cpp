// The main window with the real sender window, its 333 ms timer and UDP
// socket, and a receiver on the same port. Runs only inside a private
// network namespace (loopback only).

#include <QPushButton>
#include <QTest>

#include "platform/memory_settings_store.h"
#include "tests/e2e/apply_rig.h"
#include "tests/e2e/sender_window_rig.h"

namespace {

constexpr quint16 kPort = 5093;

}  // namespace

class ApplyEndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void ApplyReachesTheGroupsClocksNext();
    void CommandReachesEachClockOnce();

private:
    QList<ReceivedPacket> Receive(int count) { return m_rig->receiver.Receive(count); }

    MemorySettingsStore m_settings;
    std::unique_ptr<SenderWindowRig> m_rig;
};

void ApplyEndToEndTest::init() {
    m_settings.values = kGroupBShown;
    m_rig = std::make_unique<SenderWindowRig>(m_settings, kPort);
    QVERIFY2(m_rig->bound, "a receiver is bound only inside a private network namespace");
    QVERIFY(m_rig->OpenWindows());
    m_rig->comm->Load("UDP" + std::to_string(kPort));
    QVERIFY(m_rig->boxes.shown.empty());
}

void ApplyEndToEndTest::cleanup() {
    m_rig.reset();
}

void ApplyEndToEndTest::ApplyReachesTheGroupsClocksNext() {
    QVERIFY(m_rig->ApplyEditOfGroupB());

    // The tick that took the group already sent to clock 4.
    const QList<ReceivedPacket> packets = Receive(4);
    QCOMPARE(packets.size(), 4);
    QCOMPARE(EditedGroupFaults(packets), QString());
    QCOMPARE(m_settings.values["Group-B"], kEditedGroupB);
}

void ApplyEndToEndTest::CommandReachesEachClockOnce() {
    // From the hand-off on: B's clocks with the code once, then everything without it.
    const QList<ReceivedPacket> packets = m_rig->CommandPass();
    QCOMPARE(packets.size(), 9);
    QCOMPARE(CommandPassFaults(packets), QString());
    QCOMPARE(m_rig->tables.Groups[1].Command, int16_t(0));
}

QTEST_MAIN(ApplyEndToEndTest)
#include "apply_e2e_test.moc"
