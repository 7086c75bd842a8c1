// The window as the editor of a running service: the real program runs as
// `--service UDP<port>`, this test builds the main window with its sender
// window in editor mode and receives the service's broadcasts. Runs only
// inside a private network namespace (loopback only).

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <csignal>
#include <thread>

#include "platform/qt/qt_settings_store.h"
#include "sender/editor_link.h"
#include "sender/service_host.h"
#include "tests/e2e/apply_rig.h"
#include "tests/e2e/sender_window_rig.h"
#include "tests/e2e/service_process.h"

namespace {

// The UDP port the service is started on and the rig's receiver listens at; the window's second
// panel must name it, as in "Service: Using UDP:5095".
constexpr quint16 kPort = 5095;

// Encodes one service message as the bytes a window writes to the service's local socket. The
// version argument lets a case claim another format, as the version case does with 9.
QByteArray Frame(const ServiceMessage& message, uint8_t version = kServiceMessageVersion) {
    const std::vector<uint8_t> bytes = EncodeServiceMessage(message, version);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

// Each test gets a freshly written settings file, a newly started service process and a window
// linked to it as editor; cleanup tears all of that down, so no test sees another's service or
// edits.
class ServiceEditorTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void WindowSendsNothingItself();
    void ApplyReachesTheWireThroughTheService();
    void CommandReachesEachClockOnce();
    void ServiceGoneIsReportedAndNothingIsLost();
    void StuckServiceDoesNotHangTheWindow();
    void MalformedMessagesNeverChangeAGroup();
    void OtherVersionsRefuseEachOther();
    void ImportShowsAtTheNextGroupSwitch();

private:
    void StartService();
    void OpenWindow();
    // Collects up to count packets from the rig's UDP receiver within timeoutMs; fewer may come,
    // so callers compare the size.
    QList<ReceivedPacket> Receive(int count, int timeoutMs = 6000) {
        return m_rig->receiver.Receive(count, timeoutMs);
    }
    // Reads the text of the label named PanelN; the label must exist, as the findChild result is
    // used unchecked.
    QString Panel(int n) const {
        return m_rig->window->findChild<QLabel*>(QStringLiteral("Panel%1").arg(n))->text();
    }

    QString m_configFile;
    // Removed with its contents when the test object goes; initTestCase points XDG_RUNTIME_DIR
    // here so the service's socket is created inside it.
    QTemporaryDir m_runtime{QDir::tempPath() + "/vk-run-XXXXXX"};
    ServiceProcess m_service;
    std::unique_ptr<QtSettingsStore> m_settings;
    std::unique_ptr<SenderWindowRig> m_rig;
    std::unique_ptr<EditorLink> m_editor;
};

void ServiceEditorTest::initTestCase() {
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // Each init truncates and rewrites the settings file, so it has to lie under a folder of its
    // own.
    QVERIFY2(!config.isEmpty(), "XDG_CONFIG_HOME must point at a private folder");
    QDir().mkpath(config);
    m_configFile = config + "/VelmKronvex-M.conf";
    // A short runtime folder of its own (as /run/user/<uid> is): a socket's
    // path must stay within about 100 bytes, wherever the build tree is.
    QVERIFY(m_runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    // Owner-only access, as a per-user runtime folder has.
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Starts the real program as a service on kPort. The socket name is derived from the settings
// file's name, the same way OpenWindow derives it, so both sides meet without other configuration.
// Start returns an empty string on success, else the reason, which the check prints.
void ServiceEditorTest::StartService() {
    const QString failure =
        m_service.Start(QStringLiteral(VK_PROGRAM_PATH), kPort,
                        ServiceSocketName(QString::fromStdString(m_settings->FileName())));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// Connect must succeed before LoadEditor hands the window a tick that drives the link; a tick
// reaching a link that never connected would find nothing to talk to.
void ServiceEditorTest::OpenWindow() {
    QVERIFY(m_rig->OpenWindows());
    m_editor =
        std::make_unique<EditorLink>(m_rig->tables, *m_rig->window, m_rig->boxes,
                                     ServiceSocketName(QString::fromStdString(m_settings->FileName())));
    QVERIFY(m_editor->Connect());
    m_rig->comm->LoadEditor([this] { m_editor->Tick(); });
}

// The file is written, with group B shown, before the store is built and the service started, so
// the store and the service both read these settings.
void ServiceEditorTest::init() {
    QFile file(m_configFile);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(SettingsFileOf(kGroupBShown));
    file.close();
    m_settings = std::make_unique<QtSettingsStore>();
    m_service.log.clear();
    m_rig = std::make_unique<SenderWindowRig>(*m_settings, kPort);
    // Binding the receiver fails outside a private network namespace, and every test below needs
    // it.
    QVERIFY2(m_rig->bound, "a receiver is bound only inside a private network namespace");
    StartService();
    OpenWindow();
}

// The order matters: the window's comm is dropped first, since its editor tick calls into
// m_editor; the link goes before the rig, whose tables, window and boxes it holds; the settings go
// last, as the rig refers to them.
void ServiceEditorTest::cleanup() {
    if (m_rig) m_rig->comm.reset();
    m_editor.reset();
    m_rig.reset();
    m_service.Stop();
    m_settings.reset();
}

void ServiceEditorTest::WindowSendsNothingItself() {
    QCOMPARE(Panel(2), QStringLiteral("Service: Using UDP:%1").arg(kPort));
    QVERIFY(!m_rig->comm->Sending());
    // Only the service sends: about three packets a second, one cycle.
    Receive(1);
    const QList<ReceivedPacket> packets = Receive(100, 4000);
    QVERIFY2(packets.size() >= 9 && packets.size() <= 14, qPrintable(QString::number(packets.size())));
    // Each packet's clock must follow the previous one in the cycle 1, 2, 4, 7, then 1 again, so
    // no clock repeats or is skipped.
    for (qsizetype i = 1; i < packets.size(); ++i) {
        const int previous = packets[i - 1].clock;
        QCOMPARE(packets[i].clock, previous == 1 ? 2 : previous == 2 ? 4 : previous == 4 ? 7 : 1);
    }
    QTRY_VERIFY(Panel(1).startsWith("Sending to Clock Number "));
    QVERIFY(m_rig->boxes.shown.empty());
}

void ServiceEditorTest::ApplyReachesTheWireThroughTheService() {
    QVERIFY(m_rig->ApplyEditOfGroupB());
    // The hand-off ended when the service's sender took the group.
    QCOMPARE(m_rig->tables.PendingGroup, int16_t(-1));

    // Four packets are one pass of the four clocks; the edit must be on the wire and in the
    // settings file, and no message box may have been shown.
    const QList<ReceivedPacket> packets = Receive(4);
    QCOMPARE(packets.size(), 4);
    QCOMPARE(EditedGroupFaults(packets), QString());
    QCOMPARE(m_settings->Read("Group-B", ""), kEditedGroupB);
    QVERIFY(m_rig->boxes.shown.empty());
}

void ServiceEditorTest::CommandReachesEachClockOnce() {
    // From the hand-off on: B's clocks with the code once, then everything without it.
    const QList<ReceivedPacket> packets = m_rig->CommandPass();
    QCOMPARE(packets.size(), 9);
    QCOMPARE(CommandPassFaults(packets), QString());
}

// The kill is waited for, so the process is surely gone before the panel is checked.
void ServiceEditorTest::ServiceGoneIsReportedAndNothingIsLost() {
    QCOMPARE(Receive(2).size(), 2);
    m_service.Process().kill();
    m_service.Process().waitForFinished();
    QTRY_COMPARE(Panel(1), QString(kServiceGoneText));
    QVERIFY(m_rig->boxes.shown.empty());

    // An apply while the service is away shows one box, yet the group is still stored:
    // "4,7\t0\t0\tNEW\t0" is group B's line with the new text.
    m_rig->window->findChild<QComboBox*>("TextDisplay")->setEditText("NEW");
    m_rig->window->findChild<QPushButton*>("ApplyButton")->click();
    QTRY_COMPARE(m_rig->boxes.shown.size(), size_t(1));
    QCOMPARE(m_rig->boxes.shown[0].text, std::string(kServiceGoneMessage));
    QCOMPARE(m_settings->Read("Group-B", ""), std::string("4,7\t0\t0\tNEW\t0"));
    // Nothing from this window while the service is away.
    m_rig->receiver.Drain();
    QCOMPARE(Receive(1, 1500).size(), 0);

    // A restarted service reads the applied group and the window edits for it again.
    StartService();
    // Restart and reconnect can take longer than the default five seconds of QTRY, hence 8000 ms.
    QTRY_VERIFY_WITH_TIMEOUT(m_editor->Connected(), 8000);
    QTRY_VERIFY(Panel(1).startsWith("Sending to Clock Number "));
    // Eight packets are two passes; clocks 4 and 7 belong to B and show NEW centred in 20
    // characters: 8 spaces, NEW, 9 spaces.
    const QList<ReceivedPacket> packets = Receive(8);
    QCOMPARE(packets.size(), 8);
    for (const ReceivedPacket& p : packets) {
        if (p.clock == 4 || p.clock == 7) QCOMPARE(p.text, QByteArray("        NEW         "));
    }
    // Reconnecting adds no box: still the one from the apply.
    QCOMPARE(m_rig->boxes.shown.size(), size_t(1));
}

// SIGSTOP freezes the service with its socket still open, so the hand-off is sent and never
// answered.
void ServiceEditorTest::StuckServiceDoesNotHangTheWindow() {
    QCOMPARE(Receive(2).size(), 2);
    ::kill(static_cast<pid_t>(m_service.Process().processId()), SIGSTOP);
    QElapsedTimer waited;
    waited.start();
    m_rig->window->findChild<QComboBox*>("TextDisplay")->setEditText("STUCK");
    m_rig->window->findChild<QPushButton*>("ApplyButton")->click();
    // The click must come back within 15 s, with the hand-off given up, the service reported gone
    // and the group stored all the same.
    QVERIFY2(waited.elapsed() < 15000, "the hand-off waited too long for a stuck service");
    QCOMPARE(m_rig->tables.PendingGroup, int16_t(-1));
    QCOMPARE(Panel(1), QString(kServiceGoneText));
    QTRY_COMPARE(m_rig->boxes.shown.size(), size_t(1));
    QCOMPARE(m_rig->boxes.shown[0].text, std::string(kServiceGoneMessage));
    QCOMPARE(m_settings->Read("Group-B", ""), std::string("4,7\t0\t0\tSTUCK\t0"));
    ::kill(static_cast<pid_t>(m_service.Process().processId()), SIGCONT);
}

// A hand-off for group index 1 with the text BAD; if any case got through, B's clocks would show
// BAD.
void ServiceEditorTest::MalformedMessagesNeverChangeAGroup() {
    GroupRecord changed = m_rig->tables.Groups[1];
    changed.DisplayText = "BAD";
    const QByteArray good = Frame(HandOffMessage{1, changed});
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* logged;
    };
    // Copies of the frame with one byte overwritten; the case table names the refusal each one
    // must produce in the service's log.
    QByteArray noSuchGroup = good;
    noSuchGroup[4 + 7] = 26;
    QByteArray longText = good;
    longText[4 + 26] = 21;
    const Case cases[] = {
        {"a hand-off before the greeting", good, "a message before the greeting"},
        {"a group that does not exist", Frame(HelloMessage{"x", ""}) + noSuchGroup, "no such group"},
        {"a text longer than the line", Frame(HelloMessage{"x", ""}) + longText,
         "the display text is longer than 20 characters"},
        {"a foreign protocol", "GET / HTTP/1.1\r\n\r\n", "message of 1195725856 bytes"},
        {"another version", Frame(HelloMessage{"x", ""}, 9),
         "message format 9 where this program speaks format 2"},
    };
    const QString name = ServiceSocketName(QString::fromStdString(m_settings->FileName()));
    // A new connection each case, since the service hangs up after a refusal; the log is cleared
    // so the next case's check sees only its own lines.
    for (const Case& c : cases) {
        QLocalSocket intruder;
        intruder.connectToServer(name);
        QVERIFY(intruder.waitForConnected(2000));
        intruder.write(c.bytes);
        intruder.flush();
        // The service refuses and hangs up.
        QTRY_COMPARE_WITH_TIMEOUT(intruder.state(), QLocalSocket::UnconnectedState, 5000);
        QTRY_VERIFY2(m_service.log.contains(QByteArray("Refused a message from a window: ")), c.name);
        QVERIFY2(m_service.log.contains(c.logged), qPrintable(QString(c.name) + ": " + m_service.log));
        m_service.log.clear();
    }
    // After every case, B's clocks 4 and 7 still show OLD: no refused message changed the group.
    const QList<ReceivedPacket> packets = Receive(8);
    QCOMPARE(packets.size(), 8);
    for (const ReceivedPacket& p : packets) {
        if (p.clock == 4 || p.clock == 7) QCOMPARE(p.text, QByteArray("        OLD         "));
    }
    // The window's own link is not disturbed.
    QVERIFY(m_editor->Connected());
}

void ServiceEditorTest::OtherVersionsRefuseEachOther() {
    // A service of the first format answers this window's greeting, from its own thread
    // as another process would, while the window waits for the answer.
    const QString name = QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath("other-version.socket");
    // Removes a socket left by an earlier run, so listen does not fail on it.
    QLocalServer::removeServer(name);
    std::atomic<bool> listening = false;
    // The thread has no event loop, so it uses blocking waits; the server and its socket live and
    // die in the thread.
    std::thread other([&name, &listening] {
        QLocalServer server;
        listening = server.listen(name);
        // If listen fails or nobody connects within 5 s, the thread just ends; with listening
        // false the wait below then fails.
        if (!listening || !server.waitForNewConnection(5000)) return;
        QLocalSocket* socket = server.nextPendingConnection();
        socket->write(Frame(HelloMessage{"VelmKronvex-M 2.1", "Using UDP:1"}, 1));
        socket->waitForBytesWritten(2000);
        socket->waitForDisconnected(3000);
    });
    // Connect only after the server listens; Connect blocks awaiting the greeting's answer while
    // the thread writes it.
    QTRY_VERIFY(listening.load());
    ScriptedMessageBoxes boxes;
    RecordingPanels panels;
    ClockTables tables;
    EditorLink link(tables, panels, boxes, name);
    QVERIFY(!link.Connect());
    // One box, its lines joined by "\r"; no panel text was set.
    QCOMPARE(boxes.shown.size(), size_t(1));
    QCOMPARE(
        boxes.shown[0].text,
        std::string("The service that sends to the clocks for these settings cannot work with this window:\r"
                    "message format 1 where this program speaks format 2\r"
                    "This window does not send to the clocks itself while that service runs."));
    QVERIFY(panels.history.empty());
    // The thread ends when the link hangs up or after 3 s, so join does not wait long.
    other.join();
}

// A separate run of the program imports group A from standard input ("-"); the service stores it
// and tells the window.
void ServiceEditorTest::ImportShowsAtTheNextGroupSwitch() {
    QComboBox* text = m_rig->window->findChild<QComboBox*>("TextDisplay");
    QCOMPARE(text->currentText(), QString("OLD"));
    QProcess import;
    import.start(VK_PROGRAM_PATH, {"--import-groups", "-"});
    QVERIFY(import.waitForStarted());
    import.write("A=10-11\t8\t30\tIMPORTED\t0\n");
    import.closeWriteChannel();
    QVERIFY(import.waitForFinished(20000));
    QCOMPARE(import.exitCode(), 0);
    // The window's tables change only when the service's message arrives, hence the wait.
    QTRY_COMPARE(m_rig->tables.Groups[0].DisplayText, std::string("IMPORTED"));
    // The shown group B stays as it is until the operator switches.
    QCOMPARE(text->currentText(), QString("OLD"));
    QComboBox* letter = m_rig->window->findChild<QComboBox*>("GroupLetter");
    letter->setFocus();
    // Up from B selects A, and switching is what loads the imported values into the boxes.
    QTest::keyClick(letter, Qt::Key_Up);
    QCOMPARE(letter->currentText(), QString("A"));
    QCOMPARE(text->currentText(), QString("IMPORTED"));
    QCOMPARE(m_rig->window->findChild<QComboBox*>("GroupClockNumbers")->currentText(), QString("10-11"));
    // The service stored it and sends it.
    QCOMPARE(QtSettingsStore().Read("Group-A", ""), std::string("10-11\t8\t30\tIMPORTED\t0"));
    // Looks through eight packets for clock 10 with IMPORTED centred in 20 characters: 6 spaces, 8
    // letters, 6 spaces.
    bool sent = false;
    for (const ReceivedPacket& p : Receive(8))
        sent = sent || (p.clock == 10 && p.text == "      IMPORTED      ");
    QVERIFY(sent);
}

QTEST_MAIN(ServiceEditorTest)
#include "service_editor_e2e_test.moc"
