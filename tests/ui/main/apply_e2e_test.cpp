// The main window with the real sender window, its 333 ms timer and UDP
// socket, and a receiver on the same port. Runs only inside a private
// network namespace (loopback only).

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QTest>
#include <QUdpSocket>

#include "core/modMain.h"
#include "fakes.h"
#include "platform/memory_settings_store.h"
#include "platform/qt/qt_clocks.h"
#include "platform/qt/qt_event_pump.h"
#include "platform/qt/qt_pointer.h"
#include "sender/frmComm.h"
#include "ui/main/frmMain.h"

namespace {

constexpr quint16 kPort = 5093;

struct Received {
    int clock;
    int command;
    int zone;
    int daylight;
    QByteArray text;
    int duration;
};

}  // namespace

class ApplyEndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void ApplyReachesTheGroupsClocksNext();
    void CommandReachesEachClockOnce();

private:
    // Collects packets until the given number arrived or the time is up.
    QList<Received> Receive(int count, int timeoutMs = 6000);

    MemorySettingsStore m_settings;
    ClockTables m_tables;
    ScriptedMessageBoxes m_boxes;
    QtEventPump m_pump;
    QtPointer m_pointer;
    QtClocks m_clocks;
    std::unique_ptr<frmMain> m_window;
    std::unique_ptr<frmComm> m_comm;
    std::unique_ptr<QUdpSocket> m_receiver;
};

void ApplyEndToEndTest::init() {
    m_settings.values = {{"Group", "B"}, {"Group-A", "1-2\t0\t0\tA\t0"}, {"Group-B", "4,7\t0\t0\tOLD\t0"}};
    m_tables = ClockTables{};
    FillGroupTables(m_tables, m_settings);
    m_receiver = std::make_unique<QUdpSocket>();
    QVERIFY(m_receiver->bind(QHostAddress::AnyIPv4, kPort, QUdpSocket::ShareAddress));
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

QList<Received> ApplyEndToEndTest::Receive(int count, int timeoutMs) {
    QList<Received> packets;
    QElapsedTimer timer;
    timer.start();
    while (packets.size() < count && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        while (m_receiver->hasPendingDatagrams()) {
            const QByteArray data = m_receiver->receiveDatagram().data();
            if (data.size() != 50) continue;
            auto byte = [&data](int i) { return static_cast<unsigned char>(data[i]); };
            packets.append({byte(9), byte(8), byte(10), byte(11), data.mid(12, 20),
                            byte(32) | byte(33) << 8 | byte(34) << 16});
        }
    }
    return packets;
}

void ApplyEndToEndTest::ApplyReachesTheGroupsClocksNext() {
    QCOMPARE(Receive(3).size(), 3);
    m_window->findChild<QComboBox*>("TimeZone")->setCurrentIndex(8);
    m_window->findChild<QComboBox*>("Daylight")->setCurrentIndex(30);
    m_window->findChild<QComboBox*>("TextDisplay")->setEditText("HALL");
    m_window->findChild<QLineEdit*>("Duration")->setText("1:30");
    while (m_receiver->hasPendingDatagrams()) m_receiver->receiveDatagram();
    m_window->findChild<QPushButton*>("ApplyButton")->click();

    // The tick that took the group already sent to clock 4.
    const QList<Received> packets = Receive(4);
    QCOMPARE(packets.size(), 4);
    QList<int> clocks;
    for (const Received& p : packets) clocks << p.clock;
    QCOMPARE(clocks.mid(clocks.indexOf(4), 2), QList<int>({4, 7}));
    for (const Received& p : packets) {
        if (p.clock != 4 && p.clock != 7) continue;
        QCOMPARE(p.zone, 27);
        QCOMPARE(p.daylight, 30);
        QCOMPARE(p.text, QByteArray("        HALL        "));
        QCOMPARE(p.duration, 90);
    }
    QCOMPARE(m_settings.values["Group-B"], std::string("4,7\t8\t30\tHALL\t00:01:30"));
}

void ApplyEndToEndTest::CommandReachesEachClockOnce() {
    m_tables.MfgMode = -1;
    QCOMPARE(Receive(2).size(), 2);
    QTest::keyClick(m_window->focusWidget() ? m_window->focusWidget() : m_window.get(), Qt::Key_F6);
    // From the hand-off on: B's clocks with the code once, then everything without it.
    const QList<Received> packets = Receive(9);
    QCOMPARE(packets.size(), 9);
    const qsizetype first =
        std::find_if(packets.begin(), packets.end(), [](const Received& p) { return p.command == 172; }) -
        packets.begin();
    QVERIFY(first < packets.size());
    QList<QPair<int, int>> sent;
    for (qsizetype i = first; i < packets.size(); ++i)
        sent << qMakePair(packets[i].clock, packets[i].command);
    QVERIFY(sent.size() >= 4);
    QList<QPair<int, int>> expected = {{4, 172}, {7, 172}};
    while (expected.size() < sent.size()) {
        for (int clock : {1, 2, 4, 7}) expected << qMakePair(clock, 0);
    }
    QCOMPARE(sent, expected.mid(0, sent.size()));
    QCOMPARE(m_tables.Groups[1].Command, int16_t(0));
}

QTEST_MAIN(ApplyEndToEndTest)
#include "apply_e2e_test.moc"
