/*
 * Tests QtSerialDevices against real paths. init opens a fresh pseudo-terminal for each test
 * function and keeps the slave's name in m_pty, and cleanup closes the master, so every slot can
 * treat m_pty as a live terminal device. The slots cover how Inspect classifies paths and follows
 * links, IsTerminal's three answers, the owner and group facts Inspect gives, StableName's lookup
 * in a given folder of links, and SystemPorts leaving out pseudo-terminals. Off Unix, the skip in
 * init skips every test function.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <string>

#include "platform/qt/qt_serial_devices.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// The device facts against the real file system: a pseudo-terminal stands
// for a serial port, /dev/null for a device that is no terminal.
class QtSerialDevicesTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void kindsOfPaths();
    void terminals();
    void groupRights();
    void stableNameFromTheGivenDirectory();
    void systemPortsLeaveOutPseudoTerminals();

private:
    int m_master = -1;
    std::string m_pty;
};

void QtSerialDevicesTest::init() {
#ifdef Q_OS_UNIX
    // O_NOCTTY keeps the new terminal from becoming the test process's controlling terminal.
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(m_master >= 0);
    // grantpt and unlockpt must both succeed before the slave device named by ptsname can be
    // opened.
    QVERIFY(grantpt(m_master) == 0 && unlockpt(m_master) == 0);
    // ptsname returns a static buffer, so its text is copied into m_pty at once.
    m_pty = ptsname(m_master);
#else
    QSKIP("device facts are known on Unix only");
#endif
}

void QtSerialDevicesTest::cleanup() {
#ifdef Q_OS_UNIX
    if (m_master >= 0) close(m_master);
    m_master = -1;
#endif
}

void QtSerialDevicesTest::kindsOfPaths() {
    QtSerialDevices devices;
    QTemporaryDir folder;
    const std::string file = (folder.path() + "/plain").toStdString();
    // The QFile is a temporary, so the empty file is created and closed within this line.
    QFile(QString::fromStdString(file)).open(QIODevice::WriteOnly);

    const DeviceFacts missing = devices.Inspect("/nonexistent/vk-tty");
    QCOMPARE(missing.Kind, DeviceKind::Missing);
    // The C library's text for a missing file or folder.
    QCOMPARE(missing.Error, std::string("No such file or directory"));
    QCOMPARE(missing.RealPath, std::string());
    QCOMPARE(devices.Inspect(folder.path().toStdString()).Kind, DeviceKind::Directory);
    QCOMPARE(devices.Inspect(file).Kind, DeviceKind::Other);
    // /dev/null is a character device but not a terminal, which keeps Inspect's kind apart from
    // IsTerminal below.
    QCOMPARE(devices.Inspect("/dev/null").Kind, DeviceKind::CharacterDevice);

    // Through a link: the real device.
    const std::string link = (folder.path() + "/com7").toStdString();
    QVERIFY(QFile::link(QString::fromStdString(m_pty), QString::fromStdString(link)));
    const DeviceFacts pty = devices.Inspect(link);
    QCOMPARE(pty.Kind, DeviceKind::CharacterDevice);
    // RealPath is the link resolved to the device itself.
    QCOMPARE(pty.RealPath, m_pty);
}

void QtSerialDevicesTest::terminals() {
    QtSerialDevices devices;
    QCOMPARE(devices.IsTerminal(m_pty), std::optional<bool>(true));
    QCOMPARE(devices.IsTerminal("/dev/null"), std::optional<bool>(false));
    // An empty optional means there was no answer, because the path does not exist.
    QCOMPARE(devices.IsTerminal("/nonexistent/vk-tty"), std::optional<bool>());
}

void QtSerialDevicesTest::groupRights() {
#ifdef Q_OS_UNIX
    if (geteuid() != 0) QSKIP("changing a device's group needs root");
    QtSerialDevices devices;
    const group* dialout = getgrnam("dialout");
    if (!dialout) QSKIP("no dialout group");
    // Group dialout with mode 0660 gives the group read and write, with root as owner.
    QVERIFY(chown(m_pty.c_str(), 0, dialout->gr_gid) == 0);
    QVERIFY(chmod(m_pty.c_str(), 0660) == 0);
    DeviceFacts facts = devices.Inspect(m_pty);
    QCOMPARE(facts.GroupName, std::string("dialout"));
    QCOMPARE(facts.OwnerName, std::string("root"));
    QVERIFY(facts.GroupCanReadWrite);
    QVERIFY(!facts.GroupIsRoots);
    QVERIFY(facts.UserCanOpen);  // root
    QCOMPARE(facts.UserName, std::string("root"));

    QVERIFY(chown(m_pty.c_str(), 0, 0) == 0);
    // Mode 0600 with group root leaves the group no rights.
    QVERIFY(chmod(m_pty.c_str(), 0600) == 0);
    facts = devices.Inspect(m_pty);
    QCOMPARE(facts.GroupName, std::string("root"));
    QVERIFY(facts.GroupIsRoots);
    QVERIFY(!facts.GroupCanReadWrite);
    // root's primary group: the session has it, the database lists root in it.
    QVERIFY(facts.SessionHasGroup);
    QVERIFY(facts.UserInGroup);
#endif
}

void QtSerialDevicesTest::stableNameFromTheGivenDirectory() {
    QTemporaryDir byId;
    const QString stable = byId.path() + "/usb-VK_Test_Adapter_0001-if00-port0";
    QVERIFY(QFile::link(QString::fromStdString(m_pty), stable));
    // A dangling link in the same folder must not stop the search from finding the working one.
    QVERIFY(QFile::link("/nonexistent/vk-tty", byId.path() + "/usb-Gone-if00-port0"));
    QtSerialDevices devices(byId.path());
    QCOMPARE(devices.StableName(m_pty), stable.toStdString());
    QCOMPARE(devices.StableName("/dev/null"), std::string());
    // Paths with no link in the folder give an empty name rather than an error.
    QCOMPARE(devices.StableName("/nonexistent/vk-tty"), std::string());
    QtSerialDevices noDirectory(byId.path() + "/absent");
    // A folder that does not exist also gives an empty name.
    QCOMPARE(noDirectory.StableName(m_pty), std::string());
}

void QtSerialDevicesTest::systemPortsLeaveOutPseudoTerminals() {
    QtSerialDevices devices;
    // The machine decides which ports exist, so only these properties are checked, and an empty
    // list passes.
    for (const SystemPort& port : devices.SystemPorts()) {
        QVERIFY2(port.Device != m_pty, port.Device.c_str());
        QVERIFY(!port.Device.empty());
    }
}

QTEST_GUILESS_MAIN(QtSerialDevicesTest)
#include "qt_serial_devices_test.moc"
