// The clock status window of a window program that edits for a running
// service: the real program runs as `--service UDP<port>`, the whole window
// program runs here, and the operator opens the status window from status
// panel 1. It shows the service's clocks, round and events; when the service
// goes, one line says it does not answer and that what shows is not current;
// when it runs again, the window follows it again. Sends UDP: runs only
// inside a private network namespace.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QLocalSocket>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/program.h"
#include "platform/qt/qt_settings_store.h"
#include "sender/service_host.h"
#include "tests/e2e/service_process.h"

namespace {

constexpr quint16 kPort = 5091;
constexpr int kWaitMs = 8000;

QWidget* TopLevel(const char* name) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String(name) && window->isVisible()) return window;
    }
    return nullptr;
}

// The texts of one column, row by row as the view shows them.
QStringList Column(const QTableView* table, int column) {
    QStringList texts;
    const QAbstractItemModel* model = table->model();
    for (int row = 0; row < model->rowCount(); ++row) texts << model->index(row, column).data().toString();
    return texts;
}

}  // namespace

class ServiceStatusWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void ShowsTheServicesStatusAndSaysWhenItIsGone();

private:
    void StartService();
    void StopService();
    [[nodiscard]] QString Line(const char* name) const {
        return m_window->findChild<QLabel*>(QLatin1String(name))->text();
    }

    QTemporaryDir m_config;
    QTemporaryDir m_runtime{QDir::tempPath() + "/vk-run-XXXXXX"};
    QString m_socket;
    ServiceProcess m_service;
    QWidget* m_window = nullptr;
};

void ServiceStatusWindowTest::initTestCase() {
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    // A short runtime folder of its own (as /run/user/<uid> is): a socket's
    // path must stay within about 100 bytes.
    QVERIFY(m_runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile file(m_config.filePath(QStringLiteral("VelmKronvex-M.conf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        "[Settings]\n"
        "TimeWarn=False\n"
        "Group-A=1-2\\t8\\t30\\tLOBBY\\t0\n"
        "Group-C=5\\t13\\t10\\t\\t0\n");
    file.close();
    m_socket = ServiceSocketName(QString::fromStdString(QtSettingsStore().FileName()));
}

void ServiceStatusWindowTest::StartService() {
    const QString failure = m_service.Start(QStringLiteral(VK_PROGRAM_PATH), kPort, m_socket);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void ServiceStatusWindowTest::StopService() {
    m_service.Stop();
}

void ServiceStatusWindowTest::cleanup() {
    StopService();
}

void ServiceStatusWindowTest::ShowsTheServicesStatusAndSaysWhenItIsGone() {
    StartService();
    Program program(QStringLiteral("UDP%1").arg(kPort));
    QVERIFY(program.Start());
    QWidget* main = TopLevel("frmMain");
    QVERIFY(main);
    auto* panel1 = main->findChild<QLabel*>(QStringLiteral("Panel1"));
    auto* panel2 = main->findChild<QLabel*>(QStringLiteral("Panel2"));
    QTRY_COMPARE_WITH_TIMEOUT(panel2->text(), QStringLiteral("Service: Using UDP:%1").arg(kPort), kWaitMs);

    // The operator double-clicks status panel 1.
    QTest::mouseDClick(panel1, Qt::LeftButton);
    QTRY_VERIFY(TopLevel("frmClockStatus"));
    m_window = TopLevel("frmClockStatus");
    const auto* clocks = m_window->findChild<QTableView*>(QStringLiteral("ClockTable"));
    const auto* groups = m_window->findChild<QTableView*>(QStringLiteral("GroupTimes"));
    const auto* events = m_window->findChild<QListWidget*>(QStringLiteral("EventList"));
    const auto* service = m_window->findChild<QLabel*>(QStringLiteral("ServiceState"));
    QVERIFY(clocks && groups && events && service);

    // The service's clocks, each with the group it is in, and its round.
    const QString answering =
        QStringLiteral("Status of the service that sends to the clocks: UDP:%1, sending; as it answered at ")
            .arg(kPort);
    QTRY_VERIFY_WITH_TIMEOUT(Line("ServiceState").startsWith(answering), kWaitMs);
    QVERIFY(service->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(Column(clocks, 0), (QStringList{"1", "2", "5"}), kWaitMs);
    QCOMPARE(Column(clocks, 1), (QStringList{"A", "A", "C"}));
    QTRY_VERIFY_WITH_TIMEOUT(!Column(clocks, 3).contains(QStringLiteral("not set yet")), kWaitMs);
    QCOMPARE(Column(clocks, 2), (QStringList{"OK", "OK", "OK"}));
    QCOMPARE(Column(clocks, 6)[0], QStringLiteral("\"       LOBBY        \""));
    QTRY_VERIFY2(Line("RoundProgress").contains(QStringLiteral(" of 3 clocks set. A full round takes 1.0 s")),
                 qPrintable(Line("RoundProgress")));
    QCOMPARE(Column(groups, 0), (QStringList{"A", "C"}));
    QCOMPARE(Column(groups, 3), (QStringList{"2", "1"}));
    QVERIFY(!Column(groups, 1)[0].isEmpty());
    QVERIFY(!events->findItems(QStringLiteral("Using UDP:%1").arg(kPort), Qt::MatchEndsWith).isEmpty());
    QCOMPARE(Line("LinkState"), QStringLiteral("Writes to the link succeed."));
    QVERIFY(!service->font().bold());

    // The service goes: one line says so, and the rows stay, marked as not current.
    StopService();
    QTRY_VERIFY_WITH_TIMEOUT(
        Line("ServiceState")
            .startsWith(
                QStringLiteral("The service that sends to the clocks does not answer (it is not running). "
                               "What follows is as it answered at ")),
        kWaitMs);
    QVERIFY2(Line("ServiceState").endsWith(QStringLiteral(" ago: NOT current.")),
             qPrintable(Line("ServiceState")));
    QVERIFY(service->font().bold());
    QCOMPARE(Column(clocks, 0), (QStringList{"1", "2", "5"}));

    // It runs again: the window follows it again, with no event twice.
    StartService();
    QTRY_VERIFY_WITH_TIMEOUT(Line("ServiceState").startsWith(answering), kWaitMs);
    QVERIFY(!service->font().bold());
    QTRY_COMPARE_WITH_TIMEOUT(
        events->findItems(QStringLiteral("Using UDP:%1").arg(kPort), Qt::MatchEndsWith).size(), 2, kWaitMs);

    main->close();
    m_window = nullptr;
}

QTEST_MAIN(ServiceStatusWindowTest)
#include "service_status_window_test.moc"
