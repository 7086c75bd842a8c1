/*
 * Lists the system's serial ports through QSerialPortInfo and gathers facts about one device path.
 * The facts are its kind, its resolved path, its owner and group, whether the user can open it,
 * and whether the user and the running process belong to its group. Outside POSIX builds, Inspect
 * gives only the path back and IsTerminal gives nothing. StableName finds the entry of the
 * stable-name folder that resolves to the same file. ConsoleNames splits the console list into
 * words.
 */
#include "qt_serial_devices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <algorithm>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace {

std::string Text(const QString& text) {
    return text.toStdString();
}

QString Path(const std::string& path) {
    return QString::fromStdString(path);
}

#ifdef Q_OS_UNIX
// When the user database has no entry, the numeric id stands in: uid 1000 with no passwd line
// gives "1000".
std::string UserName(uid_t uid) {
    const passwd* entry = getpwuid(uid);
    return entry ? entry->pw_name : std::to_string(uid);
}

std::string GroupName(gid_t gid) {
    const group* entry = getgrgid(gid);
    return entry ? entry->gr_name : std::to_string(gid);
}

// Listed in the group database: as a member, or as the user's primary group.
bool ListedInGroup(uid_t uid, gid_t gid) {
    const passwd* user = getpwuid(uid);
    if (!user) return false;
    // The primary group counts even though the group's member list need not name the user.
    if (user->pw_gid == gid) return true;
    const std::string name = user->pw_name;
    const group* entry = getgrgid(gid);
    if (!entry) return false;
    for (char** member = entry->gr_mem; member && *member; ++member) {
        if (name == *member) return true;
    }
    return false;
}

// These are the groups this process holds. A user added to the group after the session began is
// listed in the database but lacks the group here.
bool SessionHasGroup(gid_t gid) {
    if (getegid() == gid) return true;
    // A size of 0 asks only for the count. The effective gid is checked first, since the
    // supplementary list may leave it out.
    const int count = getgroups(0, nullptr);
    if (count <= 0) return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = getgroups(count, groups.data());
    // Only the first `got` entries are searched, in case the list shrank between the two calls.
    return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

// Root's group is gid 0 or the primary group that root's passwd entry names.
bool IsRootsGroup(gid_t gid) {
    if (gid == 0) return true;
    const passwd* root = getpwuid(0);
    return root && root->pw_gid == gid;
}
#endif

}  // namespace

QtSerialDevices::QtSerialDevices(QString stableDirectory, QString consoleList)
    : m_stableDirectory(std::move(stableDirectory)), m_consoleList(std::move(consoleList)) {}

std::vector<SystemPort> QtSerialDevices::SystemPorts() {
    std::vector<SystemPort> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        SystemPort port;
        port.Name = Text(info.portName());
        port.Device = Text(info.systemLocation());
        port.Description = Text(info.description());
        port.Manufacturer = Text(info.manufacturer());
        port.SerialNumber = Text(info.serialNumber());
        if (info.hasVendorIdentifier()) port.VendorId = info.vendorIdentifier();
        if (info.hasProductIdentifier()) port.ProductId = info.productIdentifier();
        ports.push_back(std::move(port));
    }
    return ports;
}

DeviceFacts QtSerialDevices::Inspect(const std::string& device) {
    DeviceFacts facts;
#ifdef Q_OS_UNIX
    struct stat status {};
    // A failed stat ends the inspection with the system's reason, and every other fact stays at
    // its default.
    if (stat(device.c_str(), &status) != 0) {
        facts.Kind = DeviceKind::Missing;
        facts.Error = std::strerror(errno);
        return facts;
    }
    if (S_ISDIR(status.st_mode))
        facts.Kind = DeviceKind::Directory;
    else if (S_ISCHR(status.st_mode))
        facts.Kind = DeviceKind::CharacterDevice;
    else
        facts.Kind = DeviceKind::Other;
    facts.RealPath = Text(QFileInfo(Path(device)).canonicalFilePath());
    // access checks the real uid and gid, so it answers for the user as the session stands.
    facts.UserCanOpen = access(device.c_str(), R_OK | W_OK) == 0;
    facts.OwnerName = UserName(status.st_uid);
    facts.GroupName = GroupName(status.st_gid);
    facts.GroupIsRoots = IsRootsGroup(status.st_gid);
    // Group read and write must both be set; read alone gives false.
    facts.GroupCanReadWrite = (status.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    facts.UserName = UserName(getuid());
    facts.UserInGroup = ListedInGroup(getuid(), status.st_gid);
    facts.SessionHasGroup = SessionHasGroup(status.st_gid);
#else
    facts.RealPath = device;
#endif
    return facts;
}

std::optional<bool> QtSerialDevices::IsTerminal(const std::string& device) {
#ifdef Q_OS_UNIX
    // Never the controlling terminal, and no wait for the modem lines.
    int descriptor = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // If read-write is refused, read-only is tried, since isatty needs only some open descriptor.
    if (descriptor < 0) descriptor = open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // Neither open worked, so the answer is unknown, not false.
    if (descriptor < 0) return std::nullopt;
    const bool terminal = isatty(descriptor) == 1;
    close(descriptor);
    return terminal;
#else
    (void)device;
    return std::nullopt;
#endif
}

std::string QtSerialDevices::StableName(const std::string& device) {
    const QString target = QFileInfo(Path(device)).canonicalFilePath();
    // A device that does not resolve to an existing file has no stable name.
    if (target.isEmpty()) return {};
    const QDir directory(m_stableDirectory);
    for (const QFileInfo& entry :
         directory.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        // Entries are compared by resolved target in name order, so the first matching name wins.
        // The folder's own path of the entry is returned, not its target.
        if (entry.canonicalFilePath() == target) return Text(directory.absoluteFilePath(entry.fileName()));
    }
    return {};
}

std::vector<std::string> QtSerialDevices::ConsoleNames() {
    std::vector<std::string> names;
    QFile list(m_consoleList);
    // A missing or unreadable list gives no names.
    if (!list.open(QIODevice::ReadOnly)) return names;
    // Any run of whitespace separates words, and empty pieces are dropped: "tty0 ttyS0\n" gives
    // tty0 and ttyS0.
    for (const QString& word : QString::fromLatin1(list.readAll())
                                   .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        names.push_back(Text(word));
    return names;
}
