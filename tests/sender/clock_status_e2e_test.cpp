// The clock status window on the real sender window: its 333 ms timer and a
// serial port that is a socat pty pair. The pair is taken away under the
// sender and brought back; the window marks the failing writes and clears
// the mark, and the log has one line for each change, not one per packet.

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "core/modMain.h"
#include "fakes.h"
#include "platform/memory_settings_store.h"
#include "platform/qt/qt_clocks.h"
#include "programs_common/event_log.h"
#include "sender/frmComm.h"
#include "ui/extra/frmClockStatus.h"

namespace {

QStringList g_linkLines;
QtMessageHandler g_previous = nullptr;

void KeepLinkLines(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (qstrcmp(context.category, "velmkronvex.link") == 0) g_linkLines << message;
    if (g_previous) g_previous(type, context, message);
}

using C = frmClockStatus;

}  // namespace

class ClockStatusEndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void MarksTheFailingDeviceAndClearsTheMark();
    void cleanup() {
        if (m_socat) {
            m_socat->terminate();
            m_socat->waitForFinished(5000);
        }
    }

private:
    bool StartLine();
    QString Cell(int clock, int column) const;
    [[nodiscard]] bool AllRows(const QString& write) const;

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_socat;
    frmClockStatus* m_window = nullptr;
};

bool ClockStatusEndToEndTest::StartLine() {
    m_socat = std::make_unique<QProcess>();
    m_socat->start(QStringLiteral("socat"),
                   {QStringLiteral("pty,raw,echo=0,link=") + m_dir.filePath("com7"),
                    QStringLiteral("pty,raw,echo=0,link=") + m_dir.filePath("clocks")});
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000) {
        if (QFileInfo::exists(m_dir.filePath("com7")) && QFileInfo::exists(m_dir.filePath("clocks")))
            return true;
        QTest::qWait(20);
    }
    return false;
}

QString ClockStatusEndToEndTest::Cell(int clock, int column) const {
    const QAbstractItemModel* rows = m_window->findChild<QTableView*>(QStringLiteral("ClockTable"))->model();
    for (int row = 0; row < rows->rowCount(); ++row) {
        if (rows->index(row, C::kClock).data().toString() == QString::number(clock))
            return rows->index(row, column).data().toString();
    }
    return QStringLiteral("(no row)");
}

bool ClockStatusEndToEndTest::AllRows(const QString& write) const {
    for (const int clock : {1, 2, 5}) {
        if (!Cell(clock, C::kWrite).startsWith(write) || Cell(clock, C::kSent).isEmpty()) return false;
    }
    return true;
}

void ClockStatusEndToEndTest::MarksTheFailingDeviceAndClearsTheMark() {
    if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty()) QSKIP("socat not found");
    QVERIFY(m_dir.isValid());
    QVERIFY(StartLine());

    MemorySettingsStore settings;
    settings.values["SerialDevice-COM7"] = m_dir.filePath("com7").toStdString();
    settings.values["Group-A"] = "1-2\t8\t30\tLOBBY\t01:30:00";
    settings.values["Group-C"] = "5\t15\t16\tHALL 2\t02:00:05";
    ClockTables tables;
    FillGroupTables(tables, settings);
    RecordingPanels panels;
    ScriptedMessageBoxes boxes;
    QtClocks clocks;
    ClockStatus status;
    QElapsedTimer sinceFailure;
    status.SetEventSink([&sinceFailure](const LinkEvent& event) {
        if (event.Kind == LinkEventKind::WriteFailed) sinceFailure.start();
        LogLinkEvent(event);
    });
    g_previous = qInstallMessageHandler(KeepLinkLines);
    struct Restore {
        ~Restore() { qInstallMessageHandler(g_previous); }
    } restore;

    frmComm comm(tables, settings, panels, boxes, clocks);
    comm.AttachStatus(status);
    comm.Load("COM7");
    QVERIFY(boxes.shown.empty());
    frmClockStatus window(status, settings);
    m_window = &window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Each configured clock with its last packet within a round (3 ticks), drawn at most one tick later.
    QTRY_VERIFY_WITH_TIMEOUT(AllRows(QStringLiteral("OK")), 4 * kTickMs + 300);
    QCOMPARE(Cell(1, C::kText), QStringLiteral("\"       LOBBY        \""));
    QCOMPARE(Cell(5, C::kDuration), QStringLiteral("02:00:05"));

    // The device goes away: marked within one tick of the first failed write.
    m_socat->terminate();
    QVERIFY(m_socat->waitForFinished(5000));
    QTRY_VERIFY_WITH_TIMEOUT(sinceFailure.isValid(), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(Cell(1, C::kWrite).startsWith(QLatin1String("FAILED")) ||
                                 Cell(2, C::kWrite).startsWith(QLatin1String("FAILED")) ||
                                 Cell(5, C::kWrite).startsWith(QLatin1String("FAILED")),
                             2000);
    QVERIFY2(sinceFailure.elapsed() <= kTickMs + 150, qPrintable(QString::number(sinceFailure.elapsed())));
    auto* linkState = m_window->findChild<QLabel*>(QStringLiteral("LinkState"));
    QVERIFY(linkState->text().contains(QLatin1String("FAILING")));
    QTRY_VERIFY_WITH_TIMEOUT(AllRows(QStringLiteral("FAILED")), 4 * kTickMs + 300);

    // Back again: the sender opens it anew and the marks clear.
    QVERIFY(StartLine());
    QTRY_VERIFY_WITH_TIMEOUT(AllRows(QStringLiteral("OK")), 5 * kTickMs + 500);
    QCOMPARE(linkState->text(), QStringLiteral("Writes to the link succeed."));

    // One line for the set-up, one for the first failed write, one for the recovery.
    QCOMPARE(g_linkLines.size(), 3);
    QCOMPARE(g_linkLines[0],
             QStringLiteral("Serial link COM7 (%1) open at 9600,N,8,1").arg(m_dir.filePath("com7")));
    QVERIFY2(g_linkLines[1].startsWith(QLatin1String("Write to clock ")), qPrintable(g_linkLines[1]));
    QVERIFY2(g_linkLines[2].startsWith(QLatin1String("Writes succeed again from clock ")),
             qPrintable(g_linkLines[2]));
}

QTEST_MAIN(ClockStatusEndToEndTest)
#include "clock_status_e2e_test.moc"
