/*
 * Tests the serial-port layer: how COM numbers reach devices through SerialDevice-COM<n> settings,
 * how the port list is built and printed, and what advice an open failure or a refused access
 * produces. It also covers how the system console is kept out and how --map-port requests are
 * checked and stored. FakeSerialDevices stands in for the system's ports, device facts, links,
 * stable names, terminals and consoles, and MemorySettingsStore stands in for the settings.
 * ListPorts turns both into rows, which the table formatters and the failure-description functions
 * then read. Some tests run only on Windows or only elsewhere, since on Windows COM<n> is always
 * the port's own name.
 */
#include "link/serial_ports.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/serial_mapping.h"
#include "fake_serial_devices.h"
#include "link/link_setup.h"
#include "platform/memory_settings_store.h"
#include "sender_rig.h"

// Readable failures: gtest finds this beside the type.
void PrintTo(const PortMapping& mapping, std::ostream* out) {
    *out << "COM" << mapping.ComNumber << " " << mapping.Device;
    // Notes follow the device, each after a bar, so a failing comparison shows every note on one
    // line.
    for (const std::string& note : mapping.Notes) *out << " | " << note;
}

namespace {

// The stable name SiteDevices gives to /dev/ttyUSB0; the list and mapping cases expect it in place
// of that device.
const std::string kById = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";

// Builds a port as the system would report it. The device path is /dev/ plus the name, and the USB
// fields stay empty unless a caller sets them.
SystemPort Port(const std::string& name, const std::string& description = {},
                const std::string& manufacturer = {}) {
    SystemPort port;
    port.Name = name;
    port.Device = "/dev/" + name;
    port.Description = description;
    port.Manufacturer = manufacturer;
    return port;
}

// ttyS0 and ttyS1 on the board, an FTDI adapter on ttyUSB0, and two ptys
// that only settings name.
FakeSerialDevices SiteDevices() {
    FakeSerialDevices devices;
    devices.ports = {Port("ttyS0"), Port("ttyS1"), Port("ttyUSB0", "FT232R USB UART", "FTDI")};
    // Only the adapter gets USB identity and a serial number, so only its row fills those columns.
    devices.ports[2].VendorId = 0x0403;
    devices.ports[2].ProductId = 0x6001;
    devices.ports[2].SerialNumber = "A50285BI";
    devices.AddDevice("/dev/ttyS0");
    devices.AddDevice("/dev/ttyS1");
    devices.AddDevice("/dev/ttyUSB0");
    // The second argument of AddDevice is the device that a path links to, so kById resolves to
    // ttyUSB0 and /tmp/vk/com7 to pts/4.
    devices.AddDevice(kById, "/dev/ttyUSB0");
    devices.AddDevice("/dev/pts/4");
    devices.AddDevice("/tmp/vk/com7", "/dev/pts/4");
    devices.AddDevice("/dev/pts/9");
    // stableNames maps the adapter back to kById; the list rows and the mapping cases expect that
    // name for it.
    devices.stableNames["/dev/ttyUSB0"] = kById;
    return devices;
}

// Facts for a root-owned character device that the user is refused. RealPath is ttyUSB0 unless a
// case changes it. groupCanReadWrite and groupIsRoots choose between the join-the-group advice and
// the root-only advice. Cases then set UserCanOpen, UserInGroup or SessionHasGroup on top.
DeviceFacts Refused(const std::string& group, bool groupCanReadWrite, bool groupIsRoots = false) {
    DeviceFacts facts;
    facts.Kind = DeviceKind::CharacterDevice;
    facts.RealPath = "/dev/ttyUSB0";
    facts.OwnerName = "root";
    facts.GroupName = group;
    facts.GroupCanReadWrite = groupCanReadWrite;
    facts.GroupIsRoots = groupIsRoots;
    facts.UserName = "alice";
    return facts;
}

// Only keys spelled exactly SerialDevice-COM<n>, with n from 1 to 32767 and no leading zero, count
// as mappings. COM07, COM0, COM32768, COM-1, COMx, a bare COM, a lower-case key and unrelated keys
// are all ignored.
TEST(SerialMapping, OnlyKeysThePortReadsAreMappings) {
    MemorySettingsStore store;
    store.values = {{"SerialDevice-COM3", "/dev/ttyUSB0"},   {"SerialDevice-COM32767", "/dev/pts/1"},
                    {"SerialDevice-COM07", "/dev/pts/2"},    {"SerialDevice-COM0", "/dev/pts/3"},
                    {"SerialDevice-COM32768", "/dev/pts/4"}, {"SerialDevice-COM-1", "/dev/pts/5"},
                    {"SerialDevice-COMx", "/dev/pts/6"},     {"SerialDevice-COM", "/dev/pts/7"},
                    {"serialdevice-com5", "/dev/pts/8"},     {"Group-A", "1-2\t8\t30\tLOBBY\t0"}};
    const std::map<int32_t, std::string> expected = {{3, "/dev/ttyUSB0"}, {32767, "/dev/pts/1"}};
    EXPECT_EQ(SerialMappings(store), expected);
#ifndef _WIN32
    EXPECT_EQ(SerialDeviceOf(store, 3), "/dev/ttyUSB0");
    EXPECT_EQ(SerialDeviceOf(store, 1), "/dev/ttyS0");
    EXPECT_EQ(SerialDeviceOf(store, 7), "/dev/ttyS6");
#endif
}

struct ListCase {
    const char* name;
    std::map<int32_t, std::string> mappings;
    // device -> COM numbers, in the order listed
    std::vector<std::pair<std::string, std::vector<int32_t>>> rows;
};

// Rows come from the system's ports plus every mapped device. A mapping resolves links and stable
// names to the real device and takes the default number away from the device it replaced. It adds
// its number to the device's own, listed ascending: COM8 and COM4 on ttyUSB0 give {4, 8}. Numbered
// rows come first, ordered by their first number, then the rest, as when ttyS0 loses COM1 and
// follows ttyS1. A mapped path that does not exist is still listed as written.
TEST(SerialPortList, ComNumbersAndDevices) {
    const ListCase cases[] = {
        {"no settings: ttyS<k> is COM<k+1>",
         {},
         {{"/dev/ttyS0", {1}}, {"/dev/ttyS1", {2}}, {"/dev/ttyUSB0", {}}}},
        {"a stable name maps to the adapter; a link to a pty",
         {{3, kById}, {7, "/tmp/vk/com7"}},
         {{"/dev/ttyS0", {1}}, {"/dev/ttyS1", {2}}, {"/dev/ttyUSB0", {3}}, {"/dev/pts/4", {7}}}},
        {"COM1 moved to a pty: ttyS0 is no longer COM1",
         {{1, "/dev/pts/9"}},
         {{"/dev/pts/9", {1}}, {"/dev/ttyS1", {2}}, {"/dev/ttyS0", {}}, {"/dev/ttyUSB0", {}}}},
        {"two numbers for one device, one of them its own",
         {{5, "/dev/ttyS1"}, {8, "/dev/ttyUSB0"}, {4, "/dev/ttyUSB0"}},
         {{"/dev/ttyS0", {1}}, {"/dev/ttyS1", {2, 5}}, {"/dev/ttyUSB0", {4, 8}}}},
        {"a missing device stays listed as written",
         {{9, "/dev/ttyUSB7"}},
         {{"/dev/ttyS0", {1}}, {"/dev/ttyS1", {2}}, {"/dev/ttyUSB7", {9}}, {"/dev/ttyUSB0", {}}}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSerialDevices devices = SiteDevices();
        const std::vector<PortRow> rows = ListPorts(devices, c.mappings);
        std::vector<std::pair<std::string, std::vector<int32_t>>> got;
        for (const PortRow& row : rows) got.emplace_back(row.Device, row.ComNumbers);
        EXPECT_EQ(got, c.rows);
    }
}

// A Windows port named COM3 gets number 3 with no setting, and its row keeps the device-namespace
// path.
TEST(SerialPortList, WindowsPortsAreTheirComNames) {
    FakeSerialDevices devices;
    SystemPort com3;
    com3.Name = "COM3";
    com3.Device = "\\\\.\\COM3";
    devices.ports = {com3};
    devices.facts[com3.Device].Kind = DeviceKind::Unknown;
    const std::vector<PortRow> rows = ListPorts(devices, {});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].ComNumbers, std::vector<int32_t>{3});
    EXPECT_EQ(rows[0].Device, "\\\\.\\COM3");
}

// ttyS1's refusing facts make its row read "no (permission)" and add the join advice below the
// table. The mapped ttyUSB7, absent from the fakes, reads "no (missing)". Each column is padded to
// its widest entry plus two blanks, empty cells hold a dash, and the USB ID prints vendor and
// product as four hex digits each.
TEST(SerialPortList, TheTableAnOperatorReads) {
    FakeSerialDevices devices = SiteDevices();
    devices.facts["/dev/ttyS1"] = Refused("dialout", true);
    devices.facts["/dev/ttyS1"].RealPath = "/dev/ttyS1";
    const std::vector<PortRow> rows =
        ListPorts(devices, {{3, kById}, {7, "/tmp/vk/com7"}, {9, "/dev/ttyUSB7"}});
    // Row 2 is the adapter, because ttyS0 and ttyS1 come first by COM number.
    EXPECT_EQ(rows[2].StableName, kById);
    // clang-format off
    const std::string expected =
        "COM   DEVICE        STABLE NAME                                                     "
            "DESCRIPTION      MANUFACTURER  USB ID     SERIAL NUMBER  ACCESS\n"
        "COM1  /dev/ttyS0    -                                                               "
            "-                -             -          -              yes\n"
        "COM2  /dev/ttyS1    -                                                               "
            "-                -             -          -              no (permission)\n"
        "COM3  /dev/ttyUSB0  /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0  "
            "FT232R USB UART  FTDI          0403:6001  A50285BI       yes\n"
        "COM7  /dev/pts/4    -                                                               "
            "-                -             -          -              yes\n"
        "COM9  /dev/ttyUSB7  -                                                               "
            "-                -             -          -              no (missing)\n"
        "\n"
        "/dev/ttyS1 (COM2): The device belongs to group dialout. To join it, run:\n"
        "sudo usermod -a -G dialout alice\n"
        "then log out and in again.\n"
        "\n"
        "Pseudo-terminals and devices the system does not report are listed only when a\n"
        "SerialDevice-COM<n> setting maps to them (velmkronvex --map-port COM<n> DEVICE).\n";
    // clang-format on
    EXPECT_EQ(FormatPortList(rows, "velmkronvex"), expected);
}

// A Windows machine's ports, as the system reports them.
FakeSerialDevices WindowsDevices() {
    FakeSerialDevices devices;
    SystemPort usb;
    usb.Name = "COM3";
    usb.Device = "\\\\.\\COM3";
    usb.Description = "USB Serial Port";
    SystemPort board;
    board.Name = "COM12";
    board.Device = "\\\\.\\COM12";
    devices.ports = {usb, board};
    // Every port's Kind is Unknown, and the table shows that as access "unknown".
    for (const SystemPort& port : devices.ports) devices.facts[port.Device].Kind = DeviceKind::Unknown;
    return devices;
}

TEST(WindowsPortNames, FromTenOnInTheDeviceNamespace) {
    const std::pair<int32_t, std::string> cases[] = {{1, "COM1"},
                                                     {5, "COM5"},
                                                     {9, "COM9"},
                                                     {10, "\\\\.\\COM10"},
                                                     {255, "\\\\.\\COM255"},
                                                     {32767, "\\\\.\\COM32767"}};
    for (const auto& [number, name] : cases) EXPECT_EQ(WindowsPortName(number), name) << number;
#ifdef _WIN32
    // On Windows no setting moves a port: COM<n> is the port's own name.
    MemorySettingsStore store;
    store.values["SerialDevice-COM3"] = "\\\\.\\COM12";
    // The stored COM3 setting is ignored: COM3 stays COM3, and COM12 gets its prefixed name.
    EXPECT_EQ(SerialDeviceOf(store, 3), "COM3");
    EXPECT_EQ(SerialDeviceOf(store, 12), "\\\\.\\COM12");
#endif
}

// Ports 5 and 10, which the system does not report, get the list of ports found. Ports 3 and 12,
// which it does report, get only the failure, and with no ports at all the text says so. The
// description starts with the name that was opened, so ports from 10 on appear with their prefix.
TEST(SerialOpenFailure, WindowsDescriptionNamesThePortAndThePortsThere) {
    struct WindowsCase {
        const char* name;
        int32_t number;
        bool systemPorts;
        const char* failure;
        const char* description;
    };
    const WindowsCase cases[] = {
        {"no such port", 5, true, "The system cannot find the file specified.",
         "COM5: The system cannot find the file specified.\r"
         "Serial ports found: COM3 (USB Serial Port), COM12."},
        {"no ports at all", 1, false, "The system cannot find the file specified.",
         "COM1: The system cannot find the file specified.\rNo serial ports found."},
        {"from ten on, by its device name", 10, true, "The system cannot find the file specified.",
         "\\\\.\\COM10: The system cannot find the file specified.\r"
         "Serial ports found: COM3 (USB Serial Port), COM12."},
        {"a port that is there but in use", 3, true, "Access is denied.", "COM3: Access is denied."},
        {"a port from ten on that is there", 12, true, "Access is denied.",
         "\\\\.\\COM12: Access is denied."},
    };
    for (const WindowsCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSerialDevices devices = WindowsDevices();
        // Clearing ports gives the no-ports case while the failure text stays the same.
        if (!c.systemPorts) devices.ports.clear();
        EXPECT_EQ(WindowsOpenFailureDescription(c.number, WindowsPortName(c.number), c.failure,
                                                ListPorts(devices, {})),
                  c.description);
    }
}

// The Windows table ends without the pseudo-terminal advice, and an empty list is a single line.
// On Windows the command also ignores the stored mapping: its output equals a list built with no
// mappings.
TEST(SerialPortList, WindowsTableHasNoMappingAdvice) {
    FakeSerialDevices devices = WindowsDevices();
    // clang-format off
    EXPECT_EQ(FormatPortTable(ListPorts(devices, {})),
        "COM    DEVICE     STABLE NAME  DESCRIPTION      MANUFACTURER  USB ID  SERIAL NUMBER  ACCESS\n"
        "COM3   \\\\.\\COM3   -            USB Serial Port  -             -       -              unknown\n"
        "COM12  \\\\.\\COM12  -            -                -             -       -              unknown\n");
    // clang-format on
    EXPECT_EQ(FormatPortTable({}), "no serial ports found\n");
#ifdef _WIN32
    MemorySettingsStore store;
    store.values["SerialDevice-COM7"] = "/dev/pts/4";
    EXPECT_EQ(ListPortsCommand(store, devices, "velmkronvex").Out, FormatPortTable(ListPorts(devices, {})));
#endif
}

// Off Windows, the pseudo-terminal advice follows even an empty list. The command succeeds with an
// empty error output, and the program name passed in appears in the advice.
TEST(SerialPortList, NothingToList) {
#ifdef _WIN32
    GTEST_SKIP() << "on Windows the list has no mapping advice";
#endif
    FakeSerialDevices devices;
    MemorySettingsStore store;
    const CommandOutcome outcome = ListPortsCommand(store, devices, "vk");
    EXPECT_EQ(outcome.ExitCode, 0);
    EXPECT_EQ(outcome.Err, "");
    EXPECT_EQ(outcome.Out,
              "no serial ports found\n"
              "Pseudo-terminals and devices the system does not report are listed only when a\n"
              "SerialDevice-COM<n> setting maps to them (vk --map-port COM<n> DEVICE).\n");
}

// A pty reachable only through the stored COM3 setting is listed, and listing writes nothing to
// the store.
TEST(SerialPortList, TheCommandReadsTheMappingsFromTheStore) {
#ifdef _WIN32
    GTEST_SKIP() << "on Windows COM<n> is the port's own name: no setting maps it";
#endif
    FakeSerialDevices devices;
    devices.AddDevice("/dev/pts/4");
    MemorySettingsStore store;
    store.values["SerialDevice-COM3"] = "/dev/pts/4";
    const CommandOutcome outcome = ListPortsCommand(store, devices, "velmkronvex");
    EXPECT_EQ(outcome.ExitCode, 0);
    EXPECT_NE(outcome.Out.find("\nCOM3  /dev/pts/4  -  "), std::string::npos) << outcome.Out;
    EXPECT_TRUE(store.writes.empty());
}

struct AdviceCase {
    const char* name;
    DeviceFacts facts;
    std::vector<std::string> advice;
};

// No advice is given when the user may open the device, when it is missing, or when it is not a
// device. A read-write group that is not root's leads to joining it, to logging in again once
// joined, or to an administrator when the session already has it. A group without those rights, or
// root's own group even with them, leaves only root.
TEST(SerialAccess, AdviceLeadsToTheFix) {
    // member, inSession and allowed each start from the dialout facts and change one flag, so each
    // case differs from its neighbour in one fact.
    DeviceFacts member = Refused("dialout", true);
    member.UserInGroup = true;
    DeviceFacts inSession = member;
    inSession.SessionHasGroup = true;
    DeviceFacts allowed = Refused("dialout", true);
    allowed.UserCanOpen = true;
    DeviceFacts missing;
    missing.Kind = DeviceKind::Missing;
    // The directory case carries root-only group facts, yet gives no advice, because it is not a
    // device.
    DeviceFacts directory = Refused("root", false, true);
    directory.Kind = DeviceKind::Directory;

    const AdviceCase cases[] = {
        {"may open it", allowed, {}},
        {"missing", missing, {}},
        {"not a device", directory, {}},
        {"a group to join",
         Refused("dialout", true),
         {"The device belongs to group dialout. To join it, run:", "sudo usermod -a -G dialout alice",
          "then log out and in again."}},
        {"joined, not yet in this session",
         member,
         {"You are in the device's group dialout, but this session began before you joined it:",
          "log out and in again."}},
        {"in the group and still refused",
         inSession,
         {"This session has the device's group dialout, yet access is refused: an administrator must check "
          "the device's rights."}},
        {"the group may not read and write",
         Refused("tty", false),
         {"Only root may open it: its group tty may not read and write it.",
          "An administrator must give the device to a group with read and write rights",
          "(for example with a udev rule) and add you to that group."}},
        {"root's own group, even with read and write",
         Refused("root", true, true),
         {"Only root may open it: its group root is the super-user's.",
          "An administrator must give the device to a group with read and write rights",
          "(for example with a udev rule) and add you to that group."}},
    };
    for (const AdviceCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AccessAdvice(c.facts), c.advice);
    }
}

struct FailureCase {
    const char* name;
    std::map<int32_t, std::string> mappings;
    bool systemPorts;
    DeviceFacts facts;
    const char* failure;
    std::string description;
};

// For a missing device, the description lists the ports found other than the one tried, then says
// how to map COM1. Exactly one candidate gives a concrete --map-port command; none or several give
// the generic DEVICE form. A pty is named by its real path, /dev/pts/4, not the link mapped to it,
// and a device without a number is shown bare. Permission failures add the access advice; a busy
// device the user may open gets only the failure.
TEST(SerialOpenFailure, DescriptionNamesTheDeviceAndTheFix) {
    DeviceFacts missing;
    missing.Kind = DeviceKind::Missing;
    // UserCanOpen marks the failure as something other than rights, so no access advice is added.
    DeviceFacts busy = Refused("dialout", true);
    busy.UserCanOpen = true;
    const FailureCase cases[] = {
        {"missing, nothing else there",
         {},
         false,
         missing,
         "No such file or directory",
         "/dev/ttyS0: No such file or directory\rNo serial ports found.\r"
         "To open another device as COM1, run: velmkronvex --map-port COM1 DEVICE\r"
         "or set SerialDevice-COM1 in the settings."},
        {"missing, one pty mapped elsewhere",
         {{7, "/tmp/vk/com7"}},
         false,
         missing,
         "No such file or directory",
         "/dev/ttyS0: No such file or directory\rSerial ports found: /dev/pts/4 (COM7).\r"
         "To open it as COM1, run: velmkronvex --map-port COM1 /dev/pts/4\r"
         "or set SerialDevice-COM1 in the settings."},
        {"missing, the system's ports but the one tried",
         {},
         true,
         missing,
         "No such file or directory",
         "/dev/ttyS0: No such file or directory\r"
         "Serial ports found: /dev/ttyS1 (COM2), /dev/ttyUSB0.\r"
         "To open another device as COM1, run: velmkronvex --map-port COM1 DEVICE\r"
         "or set SerialDevice-COM1 in the settings."},
        {"permission denied, a group to join",
         {},
         true,
         Refused("dialout", true),
         "Permission denied",
         "/dev/ttyS0: Permission denied\rThe device belongs to group dialout. To join it, run:\r"
         "sudo usermod -a -G dialout alice\rthen log out and in again."},
        {"permission denied, root only",
         {},
         true,
         Refused("root", true, true),
         "Permission denied",
         "/dev/ttyS0: Permission denied\r"
         "Only root may open it: its group root is the super-user's.\r"
         "An administrator must give the device to a group with read and write rights\r"
         "(for example with a udev rule) and add you to that group."},
        {"in use", {}, true, busy, "Device or resource busy", "/dev/ttyS0: Device or resource busy"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSerialDevices devices = SiteDevices();
        if (!c.systemPorts) devices.ports.clear();
        // The fifth argument is false here; the last case of the next test shows what true
        // changes.
        EXPECT_EQ(OpenFailureDescription(1, "/dev/ttyS0", c.failure, c.facts, false,
                                         ListPorts(devices, c.mappings), "velmkronvex"),
                  c.description);
    }
}

// The advice never offers the console, and never re-maps a COM number whose
// mapped device is only unplugged.
TEST(SerialOpenFailure, AdviceLeavesTheConsoleAndAMappedDeviceAlone) {
    DeviceFacts missing;
    missing.Kind = DeviceKind::Missing;
    FakeSerialDevices devices = SiteDevices();
    // ttyS0 is a console, so it is left out of the ports offered even though the device tried is
    // ttyS4.
    devices.consoles = {"ttyS0", "tty0"};
    EXPECT_EQ(OpenFailureDescription(5, "/dev/ttyS4", "No such file or directory", missing, false,
                                     ListPorts(devices, {}), "velmkronvex"),
              "/dev/ttyS4: No such file or directory\r"
              "Serial ports found: /dev/ttyS1 (COM2), /dev/ttyUSB0.\r"
              "To open another device as COM5, run: velmkronvex --map-port COM5 DEVICE\r"
              "or set SerialDevice-COM5 in the settings.");

    // Only the console besides the device tried: nothing to offer.
    devices.ports.resize(1);
    EXPECT_EQ(OpenFailureDescription(6, kById, "No such file or directory", missing, false,
                                     ListPorts(devices, {}), "velmkronvex"),
              kById +
                  ": No such file or directory\rNo serial ports found.\r"
                  "To open another device as COM6, run: velmkronvex --map-port COM6 DEVICE\r"
                  "or set SerialDevice-COM6 in the settings.");

    // COM6 is mapped to the adapter, which is unplugged: the mapping is right.
    EXPECT_EQ(
        OpenFailureDescription(6, kById, "No such file or directory", missing, true,
                               ListPorts(devices, {{6, kById}}), "velmkronvex"),
        kById + ": No such file or directory\rSerialDevice-COM6 maps COM6 to this device: is it plugged in?");
}

struct ConsoleCase {
    const char* name;
    const char* argument;
    std::string text;  // the message box; empty when the port opens
};

// The console is refused before the port is opened, whichever way COM<n> reaches it.
TEST(SerialOpenFailure, TheSystemConsoleIsNeverOpened) {
#ifdef _WIN32
    GTEST_SKIP() << "on Windows COM<n> opens the port of that name";
#endif
    // COM1 reaches ttyS0 by default, COM3 reaches it through the /dev/serial0 link, and COM4 maps
    // to /dev/tty0. Each is refused with the console text, followed by the ports left once the
    // console and the mappings to it are dropped. COM2 and the pty COM7 open normally.
    const ConsoleCase cases[] = {
        {"COM1 unmapped is ttyS0, the console", "COM1",
         "Comm Port \"COM1\" cannot be opened\r/dev/ttyS0 is the system console: the kernel writes its "
         "messages there, so it is never used as a clock line.\r"
         "Serial ports found: /dev/ttyS1 (COM2), /dev/pts/4 (COM7).\r"
         "To open another device as COM1, run: velmkronvex --map-port COM1 DEVICE\r"
         "or set SerialDevice-COM1 in the settings."},
        {"a link to the console", "COM3",
         "Comm Port \"COM3\" cannot be opened\r/dev/serial0 (/dev/ttyS0) is the system console: the kernel "
         "writes its messages there, so it is never used as a clock line.\r"
         "Serial ports found: /dev/ttyS1 (COM2), /dev/pts/4 (COM7).\r"
         "To open another device as COM3, run: velmkronvex --map-port COM3 DEVICE\r"
         "or set SerialDevice-COM3 in the settings."},
        {"the foreground virtual console, by its kernel name", "COM4",
         "Comm Port \"COM4\" cannot be opened\r/dev/tty0 is the system console: the kernel writes its "
         "messages there, so it is never used as a clock line.\r"
         "Serial ports found: /dev/ttyS1 (COM2), /dev/pts/4 (COM7).\r"
         "To open another device as COM4, run: velmkronvex --map-port COM4 DEVICE\r"
         "or set SerialDevice-COM4 in the settings."},
        {"another port of the same kind", "COM2", ""},
        {"a pty", "COM7", ""},
    };
    for (const ConsoleCase& c : cases) {
        SCOPED_TRACE(c.name);
        SenderRig rig;
        FakeSerialDevices devices;
        devices.ports = {Port("ttyS0"), Port("ttyS1")};
        devices.AddDevice("/dev/ttyS0");
        devices.AddDevice("/dev/ttyS1");
        devices.AddDevice("/dev/serial0", "/dev/ttyS0");
        devices.AddDevice("/dev/tty0");
        devices.AddDevice("/dev/pts/4");
        // Consoles are kernel names without /dev, compared against each resolved device.
        devices.consoles = {"ttyS0", "tty0"};
        MemorySettingsStore store;
        store.values["SerialDevice-COM3"] = "/dev/serial0";
        store.values["SerialDevice-COM4"] = "/dev/tty0";
        store.values["SerialDevice-COM7"] = "/dev/pts/4";
        // AdvisingSerialPort wraps the rig's fake port together with these devices and this store.
        // The test builds its own sender on it instead of using the rig's.
        AdvisingSerialPort port(rig.serial, devices, store);
        Sender sender(rig.tables, rig.clocks, rig.panels, port, rig.udp, rig.timer);
        sender.SetUp(c.argument, rig.boxes);
        if (c.text.empty()) {
            EXPECT_TRUE(rig.boxes.shown.empty());
            EXPECT_EQ(rig.serial.openCalls, 1);
            EXPECT_EQ(sender.LinkMode, kLinkSerial);
            continue;
        }
        ASSERT_EQ(rig.boxes.shown.size(), 1u);
        EXPECT_EQ(rig.boxes.shown[0].text, c.text);
        // openCalls of 0 shows the refusal happens before any open is tried.
        EXPECT_EQ(rig.serial.openCalls, 0);
        EXPECT_EQ(sender.LinkMode, kLinkDisabled);
        EXPECT_EQ(rig.panels.texts[1], "Sending Disabled due to Error");
    }
}

// ttyS0 is flagged as the console: its row keeps COM1, its access reads "no (system console)", and
// a note below the table explains why.
TEST(SerialPortList, TheConsoleIsMarked) {
    FakeSerialDevices devices = SiteDevices();
    devices.consoles = {"ttyS0", "tty0"};
    const std::vector<PortRow> rows = ListPorts(devices, {});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[0].Console);
    EXPECT_FALSE(rows[1].Console);
    const std::string table = FormatPortList(rows, "velmkronvex");
    EXPECT_NE(table.find("\nCOM1  /dev/ttyS0    -  "), std::string::npos) << table;
    EXPECT_NE(table.find("  no (system console)\n"), std::string::npos) << table;
    EXPECT_NE(
        table.find("\n/dev/ttyS0 (COM1): the system console: the kernel writes its messages there, so it "
                   "is never used as a clock line.\n"),
        std::string::npos)
        << table;
}

// A path matches only if it is /dev/ followed by a name in the list, and /dev/console always
// matches. ttyS01 is not ttyS0, and a path outside /dev never matches. An empty path matches
// nothing, and an empty list matches only /dev/console.
TEST(SerialConsoleNames, ComparedByKernelName) {
    const std::vector<std::string> consoles = {"ttyS0", "tty0"};
    EXPECT_TRUE(IsSystemConsole("/dev/ttyS0", consoles));
    EXPECT_TRUE(IsSystemConsole("/dev/tty0", consoles));
    EXPECT_TRUE(IsSystemConsole("/dev/console", {}));
    EXPECT_FALSE(IsSystemConsole("/dev/ttyS1", consoles));
    EXPECT_FALSE(IsSystemConsole("/dev/tty1", consoles));
    EXPECT_FALSE(IsSystemConsole("/dev/ttyS01", consoles));
    EXPECT_FALSE(IsSystemConsole("/tmp/ttyS0", consoles));
    EXPECT_FALSE(IsSystemConsole("", consoles));
    EXPECT_FALSE(IsSystemConsole("/dev/ttyS0", {}));
}

// On a failed open, the sender shows its "cannot be opened" line followed by the description for
// the device the COM number reaches. COM3 goes through the store to ttyUSB0 and is refused, so the
// join advice follows. Unmapped COM5 goes to ttyS4, which is missing, so the mapped ports are
// offered.
TEST(SerialOpenFailure, TheSenderShowsTheCannotBeOpenedLineAndThenTheDevice) {
#ifdef _WIN32
    GTEST_SKIP() << "on Windows COM<n> opens the port of that name: no device is mapped to it";
#endif
    SenderRig rig;
    FakeSerialDevices devices;
    devices.AddDevice("/dev/pts/4");
    MemorySettingsStore store;
    store.values["SerialDevice-COM3"] = "/dev/ttyUSB0";
    store.values["SerialDevice-COM7"] = "/dev/pts/4";
    devices.facts["/dev/ttyUSB0"] = Refused("dialout", true);
    AdvisingSerialPort port(rig.serial, devices, store);
    Sender sender(rig.tables, rig.clocks, rig.panels, port, rig.udp, rig.timer);

    rig.serial.failOpen = "Permission denied";
    sender.SetUp("COM3", rig.boxes);
    ASSERT_EQ(rig.boxes.shown.size(), 1u);
    EXPECT_EQ(rig.boxes.shown[0].text,
              "Comm Port \"COM3\" cannot be opened\r/dev/ttyUSB0: Permission denied\r"
              "The device belongs to group dialout. To join it, run:\r"
              "sudo usermod -a -G dialout alice\rthen log out and in again.");
    EXPECT_EQ(rig.serial.portNumber, 3);
    // The open requests 9600 baud, no parity, 8 data bits and 1 stop bit.
    EXPECT_EQ(rig.serial.settings, "9600,N,8,1");
    EXPECT_EQ(sender.LinkMode, kLinkDisabled);

    rig.serial.failOpen = "No such file or directory";
    sender.SetUp("COM5", rig.boxes);
    ASSERT_EQ(rig.boxes.shown.size(), 2u);
    EXPECT_EQ(rig.boxes.shown[1].text,
              "Comm Port \"COM5\" cannot be opened\r/dev/ttyS4: No such file or directory\r"
              "Serial ports found: /dev/ttyUSB0 (COM3), /dev/pts/4 (COM7).\r"
              "To open another device as COM5, run: velmkronvex --map-port COM5 DEVICE\r"
              "or set SerialDevice-COM5 in the settings.");

    // Refused settings and a good open pass through unchanged.
    rig.serial.failOpen.reset();
    // A settings failure keeps the sender's "not available" line with the error unchanged; the
    // advising port adds nothing to it.
    rig.serial.failSettings = "Unsupported line settings";
    sender.SetUp("COM2", rig.boxes);
    ASSERT_EQ(rig.boxes.shown.size(), 3u);
    EXPECT_EQ(rig.boxes.shown[2].text,
              "Comm Port \"COM2\" is not available on this system\rUnsupported line settings");
    rig.serial.failSettings.reset();
    rig.panels.texts.clear();
    // A good open adds no message box, and panel 2 names the port.
    sender.SetUp("COM7", rig.boxes);
    EXPECT_EQ(rig.boxes.shown.size(), 3u);
    EXPECT_EQ(rig.panels.texts[2], "Using COM7");
    EXPECT_EQ(sender.LinkMode, kLinkSerial);
    // The advising port consulted the device facts during these set-ups.
    EXPECT_TRUE(devices.inspected.size() > 0);
}

// COM14 is not among the system's ports, so the ports found follow its failure. "com3" appears
// upper-cased in the message and is denied access, so only the failure follows. portNumber is 3
// because that was the last port tried.
TEST(SerialOpenFailure, TheSenderOnWindowsShowsThePortAndThePortsThere) {
#ifndef _WIN32
    GTEST_SKIP() << "on Windows only: elsewhere COM<n> opens the device a setting names";
#endif
    SenderRig rig;
    FakeSerialDevices devices = WindowsDevices();
    MemorySettingsStore store;
    AdvisingSerialPort port(rig.serial, devices, store);
    Sender sender(rig.tables, rig.clocks, rig.panels, port, rig.udp, rig.timer);

    rig.serial.failOpen = "The system cannot find the file specified.";
    sender.SetUp("COM14", rig.boxes);
    rig.serial.failOpen = "Access is denied.";
    sender.SetUp("com3", rig.boxes);
    ASSERT_EQ(rig.boxes.shown.size(), 2u);
    EXPECT_EQ(
        rig.boxes.shown[0].text,
        "Comm Port \"COM14\" cannot be opened\r\\\\.\\COM14: The system cannot find the file specified.\r"
        "Serial ports found: COM3 (USB Serial Port), COM12.");
    EXPECT_EQ(rig.boxes.shown[1].text, "Comm Port \"COM3\" cannot be opened\rCOM3: Access is denied.");
    EXPECT_EQ(rig.serial.portNumber, 3);
    EXPECT_EQ(sender.LinkMode, kLinkDisabled);
}

// A case fills mapping when the plan should succeed and error when it should fail.
struct MappingCase {
    const char* name;
    const char* com;
    const char* device;
    std::optional<PortMapping> mapping;
    std::string error;
};

// Builds the expected mapping; notes default to none.
PortMapping Mapped(int32_t number, const std::string& device, std::vector<std::string> notes = {}) {
    return PortMapping{number, device, std::move(notes)};
}

// The COM text accepts any letter case and leading zeros within 1 to 32767, unlike settings keys.
// A bare name is taken under /dev, and a link is kept as given. A USB adapter named by its kernel
// path is replaced by its stable name with a note; one given by that stable name gets no note. A
// device without a stable name gets a warning, plus access advice when the user cannot open it.
// Empty, missing, directory, regular-file, non-terminal and console devices are refused.
TEST(SerialPortMapping, Validation) {
    const std::vector<std::string> acmNotes = {
        "No stable name found for /dev/ttyACM0: its number may change when the adapter is plugged in again.",
        "You cannot open /dev/ttyACM0 yet.",
        "The device belongs to group dialout. To join it, run:", "sudo usermod -a -G dialout alice",
        "then log out and in again."};
    const MappingCase cases[] = {
        {"a pty", "COM3", "/dev/pts/9", Mapped(3, "/dev/pts/9"), ""},
        {"any letter case, leading zeros", "com03", "/dev/pts/9", Mapped(3, "/dev/pts/9"), ""},
        {"the highest number", "COM32767", "/dev/pts/9", Mapped(32767, "/dev/pts/9"), ""},
        {"a link is kept as given", "COM7", "/tmp/vk/com7", Mapped(7, "/tmp/vk/com7"), ""},
        {"a name is taken under /dev", "COM2", "ttyS1", Mapped(2, "/dev/ttyS1"), ""},
        {"a USB adapter by its stable name", "COM4", "/dev/ttyUSB0",
         Mapped(4, kById,
                {"This is the stable name of /dev/ttyUSB0: it stays the same when the adapter is "
                 "plugged in again."}),
         ""},
        {"a USB adapter given by a stable name already", "COM4", kById.c_str(), Mapped(4, kById), ""},
        {"an ACM adapter without a stable name, that this user cannot open yet", "COM5", "/dev/ttyACM0",
         Mapped(5, "/dev/ttyACM0", acmNotes), ""},
        {"a terminal that could not be opened to check", "COM6", "/dev/pts/4",
         Mapped(6, "/dev/pts/4",
                {"/dev/pts/4 could not be opened to check it: is another program using it?"}),
         ""},
        {"COM0", "COM0", "/dev/pts/9", {}, "\"COM0\" is not a serial port: COM1 to COM32767"},
        {"above a port number",
         "COM32768",
         "/dev/pts/9",
         {},
         "\"COM32768\" is not a serial port: COM1 to COM32767"},
        {"UDP", "UDP5000", "/dev/pts/9", {}, "\"UDP5000\" is not a serial port: COM1 to COM32767"},
        {"empty", "", "/dev/pts/9", {}, "\"\" is not a serial port: COM1 to COM32767"},
        {"blanks", "  ", "/dev/pts/9", {}, "\"  \" is not a serial port: COM1 to COM32767"},
        {"a number alone", "3", "/dev/pts/9", {}, "\"3\" is not a serial port: COM1 to COM32767"},
        {"a second word", "COM3 X", "/dev/pts/9", {}, "\"COM3 X\" is not a serial port: COM1 to COM32767"},
        {"no device", "COM3", "", {}, "no device given for COM3"},
        {"missing", "COM3", "/nonexistent", {}, "/nonexistent: No such file or directory"},
        {"a directory", "COM3", "/dev", {}, "/dev: is a directory, not a serial device"},
        {"a file", "COM3", "/etc/passwd", {}, "/etc/passwd: is not a character device"},
        {"not a terminal", "COM3", "/dev/null", {}, "/dev/null: is not a terminal device"},
        {"the system console",
         "COM1",
         "/dev/ttyS0",
         {},
         "/dev/ttyS0: is the system console: the kernel writes its messages there, so it is never used as a "
         "clock line."},
        {"the system console through a link",
         "COM2",
         "/dev/serial0",
         {},
         "/dev/serial0: is the system console: the kernel writes its messages there, so it is never used as "
         "a "
         "clock line."},
    };
    for (const MappingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from fresh devices: /dev a directory, /etc/passwd a regular file,
        // /dev/null a non-terminal device, ttyACM0 refused, and /dev/serial0 a link to the
        // console.
        FakeSerialDevices devices = SiteDevices();
        devices.facts["/dev"].Kind = DeviceKind::Directory;
        devices.facts["/etc/passwd"].Kind = DeviceKind::Other;
        devices.AddDevice("/dev/null", "", false);
        devices.facts["/dev/ttyACM0"] = Refused("dialout", true);
        devices.facts["/dev/ttyACM0"].RealPath = "/dev/ttyACM0";
        // Without pts/4 among the terminals, the check cannot open it, and the mapping is kept
        // with a note instead of being refused.
        devices.terminals.erase("/dev/pts/4");
        devices.AddDevice("/dev/serial0", "/dev/ttyS0");
        devices.consoles = {"ttyS0", "tty0"};

        const auto planned = PlanPortMapping(devices, c.com, c.device);
        if (c.mapping) {
            // The streamed text shows the planner's error when a mapping that should succeed
            // fails.
            ASSERT_TRUE(std::holds_alternative<PortMapping>(planned)) << std::get<std::string>(planned);
            EXPECT_EQ(std::get<PortMapping>(planned), *c.mapping);
        } else {
            ASSERT_TRUE(std::holds_alternative<std::string>(planned));
            EXPECT_EQ(std::get<std::string>(planned), c.error);
        }
    }
}

// MapPorts plans every request before it writes. One bad device refuses them all with exit code 2
// and a message naming the program and the option, and the store stays untouched. When all
// requests are good, each is written in request order: COM3's old value is overwritten, and com4
// is stored under COM4 with the adapter's stable name. The output reports each mapping with its
// notes.
TEST(SerialPortMapping, StoredOnlyWhenEveryRequestIsGood) {
    FakeSerialDevices devices = SiteDevices();
    MemorySettingsStore store;
    store.values["SerialDevice-COM3"] = "/dev/pts/1";

    const CommandOutcome refused =
        MapPorts(store, devices, {{"COM2", "/dev/pts/9"}, {"COM3", "/nonexistent"}}, "velmkronvex");
    EXPECT_EQ(refused,
              (CommandOutcome{2, "", "velmkronvex: --map-port: /nonexistent: No such file or directory\n"}));
    EXPECT_TRUE(store.writes.empty());

    const CommandOutcome stored =
        MapPorts(store, devices, {{"COM3", "/dev/pts/9"}, {"com4", "/dev/ttyUSB0"}}, "velmkronvex");
    EXPECT_EQ(stored.ExitCode, 0);
    EXPECT_EQ(stored.Err, "");
    EXPECT_EQ(stored.Out,
              "COM3 now opens /dev/pts/9\nCOM4 now opens " + kById +
                  "\nThis is the stable name of /dev/ttyUSB0: it stays the same when the adapter is "
                  "plugged in again.\n");
    const std::vector<std::pair<std::string, std::string>> writes = {{"SerialDevice-COM3", "/dev/pts/9"},
                                                                     {"SerialDevice-COM4", kById}};
    EXPECT_EQ(store.writes, writes);

    // The same mapping again writes nothing.
    store.writes.clear();
    // COM3 already holds /dev/pts/9, so the request succeeds without a write.
    EXPECT_EQ(MapPorts(store, devices, {{"COM3", "/dev/pts/9"}}, "velmkronvex").ExitCode, 0);
    EXPECT_TRUE(store.writes.empty());
}

}  // namespace
