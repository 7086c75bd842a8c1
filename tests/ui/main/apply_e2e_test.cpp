// The main window with the real sender window, its 333 ms timer and UDP
// socket, and a receiver on the same port. Runs only inside a private
// network namespace (loopback only).

#include <QPushButton>
#include <QTest>

#include "core/modMain.h"
#include "fakes.h"
#include "platform/memory_settings_store.h"
#include "platform/qt/qt_clocks.h"
#include "platform/qt/qt_event_pump.h"
#include "platform/qt/qt_pointer.h"
#include "sender/frmComm.h"
#include "tests/e2e/apply_rig.h"
#include "tests/e2e/udp_packets.h"
#include "ui/main/frmMain.h"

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
    QList<ReceivedPacket> Receive(int count) { return m_receiver->Receive(count); }

    MemorySettingsStore m_settings;
    ClockTables m_tables;
    ScriptedMessageBoxes m_boxes;
    QtEventPump m_pump;
    QtPointer m_pointer;
    QtClocks m_clocks;
    std::unique_ptr<frmMain> m_window;
    std::unique_ptr<frmComm> m_comm;
    std::unique_ptr<PacketReceiver> m_receiver;
};

void ApplyEndToEndTest::init() {
    m_settings.values = kGroupBShown;
    m_tables = ClockTables{};
    FillGroupTables(m_tables, m_settings);
    m_receiver = std::make_unique<PacketReceiver>();
    QVERIFY2(m_receiver->Bind(kPort), "a receiver is bound only inside a private network namespace");
    m_window = std::make_unique<frmMain>(m_tables, m_settings, m_boxes, m_pump, m_pointer);
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_comm = std::make_unique<frmComm>(m_tables, m_settings, *m_window, m_boxes, m_clocks);
    m_comm->Load("UDP" + std::to_string(kPort));
    QVERIFY(m_boxes.shown.empty());
}

void ApplyEndToEndTest::cleanup() {
    m_comm.reset();
    m_window.reset();
    m_receiver.reset();
}

void ApplyEndToEndTest::ApplyReachesTheGroupsClocksNext() {
    QCOMPARE(Receive(3).size(), 3);
    EditGroupB(*m_window);
    m_receiver->Drain();
    m_window->findChild<QPushButton*>("ApplyButton")->click();

    // The tick that took the group already sent to clock 4.
    const QList<ReceivedPacket> packets = Receive(4);
    QCOMPARE(packets.size(), 4);
    QCOMPARE(EditedGroupFaults(packets), QString());
    QCOMPARE(m_settings.values["Group-B"], kEditedGroupB);
}

void ApplyEndToEndTest::CommandReachesEachClockOnce() {
    m_tables.MfgMode = -1;
    QCOMPARE(Receive(2).size(), 2);
    QTest::keyClick(m_window->focusWidget() ? m_window->focusWidget() : m_window.get(), Qt::Key_F6);
    // From the hand-off on: B's clocks with the code once, then everything without it.
    const QList<ReceivedPacket> packets = Receive(9);
    QCOMPARE(packets.size(), 9);
    QCOMPARE(CommandPassFaults(packets), QString());
    QCOMPARE(m_tables.Groups[1].Command, int16_t(0));
}

QTEST_MAIN(ApplyEndToEndTest)
#include "apply_e2e_test.moc"
