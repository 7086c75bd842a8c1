// One sender per line between sender windows of this process (the lock
// behaves the same between processes). Sends UDP: runs only inside a private
// network namespace.

#include <unistd.h>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "fakes.h"
#include "link/service_link.h"
#include "platform/memory_settings_store.h"
#include "platform/qt/qt_clocks.h"
#include "sender/frmComm.h"

namespace {

QStringList g_log;

void Capture(QtMsgType, const QMessageLogContext&, const QString& message) {
    g_log << message;
}

struct Window {
    explicit Window(MemorySettingsStore& settings) : comm(tables, settings, panels, boxes, clocks) {
        tables.PendingGroup = -1;
    }
    ClockTables tables;
    RecordingPanels panels;
    ScriptedMessageBoxes boxes;
    QtClocks clocks;
    frmComm comm;
};

}  // namespace

class SenderLockTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        QVERIFY(!runtime.isEmpty());
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void SecondWindowWaitsForTheLine() {
        auto first = std::make_unique<Window>(m_settings);
        first->comm.Load("UDP5096");
        QVERIFY(first->comm.Sending());
        QCOMPARE(first->panels.texts[2], std::string("Using UDP:5096"));

        Window second(m_settings);
        second.comm.Load("udp5096");
        QVERIFY(!second.comm.Sending());
        QVERIFY(!second.comm.HoldsLine());
        QCOMPARE(second.panels.texts[1], std::string(kLineInUseText));
        QCOMPARE(second.panels.texts[2], std::string("Using UDP:5096"));
        QVERIFY(second.boxes.shown.empty());

        // Another port is another line.
        Window other(m_settings);
        other.comm.Load("UDP5097");
        QVERIFY(other.comm.Sending());

        // The first one ends: the second takes the line over at its next try.
        first.reset();
        QTRY_VERIFY_WITH_TIMEOUT(second.comm.Sending(), kLinkRetryMs + 3000);
        QVERIFY(second.boxes.shown.empty());
    }

    // The lock does not depend on the caller's runtime folder: a sender started
    // from cron, after su or by another user meets the same lock.
    void ALineIsOneForTheWholeMachine() {
        Window first(m_settings);
        first.comm.Load("UDP5098");
        QVERIFY(first.comm.Sending());

        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        QTemporaryDir otherRuntime;
        const QString expected = QStringLiteral("Line UDP:5098 in use by process %1").arg(getpid());
        for (const QByteArray& runtime : {otherRuntime.path().toLocal8Bit(), QByteArray()}) {
            if (runtime.isEmpty())
                qunsetenv("XDG_RUNTIME_DIR");
            else
                qputenv("XDG_RUNTIME_DIR", runtime);
            g_log.clear();
            const QtMessageHandler previous = qInstallMessageHandler(Capture);
            Window second(m_settings);
            second.comm.Load("UDP5098");
            qInstallMessageHandler(previous);
            QVERIFY2(!second.comm.Sending(), runtime.constData());
            QCOMPARE(second.panels.texts[1], std::string(kLineInUseText));
            QVERIFY2(g_log.contains(expected), qPrintable(g_log.join('|')));
        }
        qputenv("XDG_RUNTIME_DIR", saved);
    }

    void WindowThatCannotOpenLeavesTheLine() {
        m_settings.values["SerialDevice-COM9"] = QDir::tempPath().toStdString() + "/vk-no-such-device";
        Window window(m_settings);
        window.comm.Load("COM9");
        QVERIFY(!window.comm.Sending());
        QCOMPARE(window.boxes.shown.size(), size_t(1));
        QCOMPARE(window.panels.texts[1], std::string("Sending Disabled due to Error"));
        QVERIFY(!window.comm.HoldsLine());

        // A service for the same line gets it and waits for the device.
        Window service(m_settings);
        QVERIFY(service.comm.LoadService("COM9"));
        QVERIFY(service.comm.HoldsLine());
        QVERIFY(!service.comm.Sending());
        QVERIFY(service.boxes.shown.empty());

        // A window started now finds the line held.
        Window late(m_settings);
        late.comm.Load("COM9");
        QVERIFY(late.boxes.shown.empty());
        QCOMPARE(late.panels.texts[1], std::string(kLineInUseText));
    }

    void ServiceRefusesABadArgument() {
        Window service(m_settings);
        QVERIFY(!service.comm.LoadService("LPT1"));
        QVERIFY(!service.comm.HoldsLine());
        QVERIFY(service.boxes.shown.empty());
    }

private:
    MemorySettingsStore m_settings;
};

QTEST_MAIN(SenderLockTest)
#include "sender_lock_test.moc"
