/*
 * Lists the serial ports a system has and the COM numbers that reach them, explains in words why a
 * port cannot be opened, and plans and stores COM-to-device mappings. Device facts come from
 * SerialDevices and become PortRow values in ListPorts; the table, the listing and the failure
 * messages are all built from those rows, and advice on rights comes from AccessAdvice wherever it
 * is shown. MapPorts plans every request through PlanPortMapping before it writes any setting.
 * AdvisingSerialPort passes calls through to a SerialPort and turns a failed Open into a full
 * explanation, so SetPortNumber must come before Open, which reads the stored number.
 */
#include "serial_ports.h"

#include <algorithm>
#include <cstdio>

#include "core/app_info.h"
#include "core/clock_text.h"
#include "core/serial_mapping.h"
#include "core/settings.h"
#include "link_setup.h"
#include "send_cycle.h"

namespace {

std::string ComName(int32_t number) {
    return "COM" + std::to_string(number);
}

// Comma-joined without blanks, e.g. {1, 4} gives "COM1,COM4"; an empty list gives an empty string.
std::string JoinComNames(const std::vector<int32_t>& numbers) {
    std::string names;
    for (const int32_t number : numbers) names += (names.empty() ? "" : ",") + ComName(number);
    return names;
}

std::string Join(const std::vector<std::string>& lines, const char* separator) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? separator : "") + lines[i];
    return text;
}

// The number n of a name "<prefix><n>" written plainly, or nothing.
std::optional<int32_t> NumberAfter(const std::string& name, const std::string& prefix) {
    if (!name.starts_with(prefix)) return std::nullopt;
    const std::string digits = name.substr(prefix.size());
    const std::optional<int64_t> number = ParseWholeNumber(digits);
    // The round trip through std::to_string accepts only the plain decimal form, so "COM03" or
    // "COM+3" gives nothing whatever ParseWholeNumber makes of the digits; numbers above
    // kHighestSerialPort are refused too.
    if (!number || *number < 0 || *number > kHighestSerialPort || std::to_string(*number) != digits)
        return std::nullopt;
    return static_cast<int32_t>(*number);
}

std::string BaseName(const std::string& path) {
    // With no slash, find_last_of gives npos and npos + 1 wraps to 0, so the whole string is
    // returned: "ttyUSB0" stays "ttyUSB0".
    return path.substr(path.find_last_of('/') + 1);
}

// Both ids are needed; a port with only one of them shows no USB id rather than half of one.
std::string UsbId(const SystemPort& port) {
    if (!port.VendorId || !port.ProductId) return {};
    char text[10];
    std::snprintf(text, sizeof text, "%04x:%04x", *port.VendorId, *port.ProductId);
    return text;
}

std::string AccessText(const PortRow& row) {
    const DeviceFacts& facts = row.Facts;
    // The console check comes before the device kind, so a console that is an openable character
    // device still reads as refused.
    if (row.Console) return "no (system console)";
    switch (facts.Kind) {
        case DeviceKind::Unknown:
            return "unknown";
        case DeviceKind::Missing:
            return "no (missing)";
        case DeviceKind::Directory:
        case DeviceKind::Other:
            return "no (not a device)";
        case DeviceKind::CharacterDevice:
            break;
    }
    return facts.UserCanOpen ? "yes" : "no (permission)";
}

// True only for a character device the user may not open; a missing or unknown device is not
// counted as refused, so AccessAdvice gives nothing for it.
bool Refused(const DeviceFacts& facts) {
    return facts.Kind == DeviceKind::CharacterDevice && !facts.UserCanOpen;
}

std::string ComHint(const PortRow& row) {
    return row.ComNumbers.empty() ? row.Device : row.Device + " (" + JoinComNames(row.ComNumbers) + ")";
}

const char* const kConsoleReason =
    "the system console: the kernel writes its messages there, so it is never used as a clock line.";

// The ports there are, besides the device tried and the console, and how to
// make COM<n> open one of them.
std::vector<std::string> MappingAdvice(int32_t comNumber, const std::string& device,
                                       const std::vector<PortRow>& ports, const std::string& programName) {
    // Candidates leave out the device that failed and the console, so the advice never suggests
    // either of them.
    std::vector<const PortRow*> present;
    for (const PortRow& row : ports) {
        if (row.Facts.Kind == DeviceKind::CharacterDevice && row.Device != device && !row.Console)
            present.push_back(&row);
    }
    std::vector<std::string> lines;
    if (present.empty()) {
        lines.push_back("No serial ports found.");
    } else {
        std::string list;
        for (const PortRow* row : present) list += (list.empty() ? "" : ", ") + ComHint(*row);
        lines.push_back("Serial ports found: " + list + ".");
    }
    // With exactly one candidate the command names it outright; otherwise the placeholder DEVICE
    // stands in.
    const std::string target = present.size() == 1 ? present[0]->Device : "DEVICE";
    lines.push_back("To open " + std::string(present.size() == 1 ? "it" : "another device") + " as " +
                    ComName(comNumber) + ", run: " + programName + " --map-port " + ComName(comNumber) + " " +
                    target);
    lines.push_back("or set " + SerialDeviceKey(comNumber) + " in the settings.");
    return lines;
}

}  // namespace

std::optional<std::string> ConsoleDeviceRefusal(SerialDevices& devices, const std::string& device) {
    const DeviceFacts facts = devices.Inspect(device);
    if (facts.Kind != DeviceKind::CharacterDevice ||
        !IsSystemConsole(facts.RealPath, devices.ConsoleNames())) {
        return std::nullopt;
    }
    return device + ": is " + kConsoleReason;
}

// Empty console names are skipped so that they cannot match the bare path "/dev/".
bool IsSystemConsole(const std::string& realPath, const std::vector<std::string>& consoleNames) {
    if (realPath == "/dev/console") return true;
    return std::any_of(consoleNames.begin(), consoleNames.end(),
                       [&](const std::string& name) { return !name.empty() && realPath == "/dev/" + name; });
}

std::vector<PortRow> ListPorts(SerialDevices& devices, const std::map<int32_t, std::string>& mappings) {
    std::vector<PortRow> rows;
    // Each system port becomes a row keyed by its resolved path when Inspect finds one, else by
    // the path the system reported.
    for (const SystemPort& port : devices.SystemPorts()) {
        PortRow row;
        row.Port = port;
        row.Facts = devices.Inspect(port.Device);
        row.Device = row.Facts.RealPath.empty() ? port.Device : row.Facts.RealPath;
        // A Windows port is its COM name; a Unix ttyS<k> is COM<k+1> unless a setting moves that number.
        if (const auto number = NumberAfter(port.Name, "COM"); number && *number >= 1) {
            row.ComNumbers.push_back(*number);
        } else if (const auto k = NumberAfter(row.Device, "/dev/ttyS");
                   k && *k < kHighestSerialPort && !mappings.contains(*k + 1)) {
            row.ComNumbers.push_back(*k + 1);
        }
        rows.push_back(std::move(row));
    }
    // Each mapping attaches its COM number to the row with the same resolved device, or adds a row
    // with no system port data, so one device can carry several numbers, e.g. its ttyS default and
    // a mapped one.
    for (const auto& [number, device] : mappings) {
        DeviceFacts facts = devices.Inspect(device);
        const std::string key = facts.RealPath.empty() ? device : facts.RealPath;
        auto row = std::find_if(rows.begin(), rows.end(), [&](const PortRow& r) { return r.Device == key; });
        if (row == rows.end()) {
            PortRow added;
            added.Device = key;
            added.Facts = std::move(facts);
            rows.push_back(std::move(added));
            row = rows.end() - 1;
        }
        row->ComNumbers.push_back(number);
    }
    const std::vector<std::string> consoles = devices.ConsoleNames();
    // The console flag and sorting wait until all numbers are in; a missing device gets no stable
    // name lookup.
    for (PortRow& row : rows) {
        row.Console = IsSystemConsole(row.Facts.RealPath, consoles);
        std::sort(row.ComNumbers.begin(), row.ComNumbers.end());
        if (row.Facts.Kind != DeviceKind::Missing) row.StableName = devices.StableName(row.Device);
    }
    // Ports reached by a COM number first, in its order; the rest by device.
    std::stable_sort(rows.begin(), rows.end(), [](const PortRow& a, const PortRow& b) {
        if (a.ComNumbers.empty() != b.ComNumbers.empty()) return !a.ComNumbers.empty();
        if (!a.ComNumbers.empty() && a.ComNumbers[0] != b.ComNumbers[0])
            return a.ComNumbers[0] < b.ComNumbers[0];
        return a.Device < b.Device;
    });
    return rows;
}

std::string FormatPortList(const std::vector<PortRow>& rows, const std::string& programName) {
    const std::string footer =
        "Pseudo-terminals and devices the system does not report are listed only when a\n"
        "SerialDevice-COM<n> setting maps to them (" +
        programName + " --map-port COM<n> DEVICE).\n";
    // An empty list already says "no serial ports found", so no blank line goes before the footer.
    if (rows.empty()) return FormatPortTable(rows) + footer;
    return FormatPortTable(rows) + "\n" + footer;
}

std::string FormatPortTable(const std::vector<PortRow>& rows) {
    if (rows.empty()) return "no serial ports found\n";

    std::vector<std::vector<std::string>> table = {
        {"COM", "DEVICE", "STABLE NAME", "DESCRIPTION", "MANUFACTURER", "USB ID", "SERIAL NUMBER", "ACCESS"}};
    for (const PortRow& row : rows) {
        table.push_back({JoinComNames(row.ComNumbers), row.Device, row.StableName, row.Port.Description,
                         row.Port.Manufacturer, UsbId(row.Port), row.Port.SerialNumber, AccessText(row)});
    }
    // Widths are measured after empty cells become "-", so the dash counts; each column but the
    // last is padded to its width plus two spaces.
    std::vector<size_t> widths(table[0].size(), 0);
    for (std::vector<std::string>& line : table) {
        for (size_t column = 0; column < line.size(); ++column) {
            if (line[column].empty()) line[column] = "-";
            widths[column] = std::max(widths[column], line[column].size());
        }
    }
    std::string text;
    for (const std::vector<std::string>& line : table) {
        std::string out;
        for (size_t column = 0; column < line.size(); ++column) {
            out += line[column];
            if (column + 1 < line.size()) out += std::string(widths[column] - line[column].size() + 2, ' ');
        }
        text += out + "\n";
    }
    // Notes follow the table, one per console row and one per row whose access is refused, each
    // headed by its device and COM numbers.
    for (const PortRow& row : rows) {
        if (row.Console) {
            text += "\n" + ComHint(row) + ": " + kConsoleReason + "\n";
            continue;
        }
        const std::vector<std::string> advice = AccessAdvice(row.Facts);
        if (!advice.empty()) text += "\n" + ComHint(row) + ": " + Join(advice, "\n") + "\n";
    }
    return text;
}

std::vector<std::string> AccessAdvice(const DeviceFacts& facts) {
    if (!Refused(facts)) return {};
    const std::string& group = facts.GroupName;
    // A group with read and write rights that is not the super-user's can be joined, so the advice
    // depends on whether this session already has it, the user joined after logging in, or
    // neither.
    if (facts.GroupCanReadWrite && !facts.GroupIsRoots) {
        if (facts.SessionHasGroup) {
            return {"This session has the device's group " + group +
                    ", yet access is refused: an administrator must check the device's rights."};
        }
        if (facts.UserInGroup) {
            return {
                "You are in the device's group " + group + ", but this session began before you joined it:",
                "log out and in again."};
        }
        return {"The device belongs to group " + group + ". To join it, run:",
                "sudo usermod -a -G " + group + " " + facts.UserName, "then log out and in again."};
    }
    // Otherwise joining the group would not help, and only an administrator can change the device.
    const std::string why = facts.GroupIsRoots ? "its group " + group + " is the super-user's"
                                               : "its group " + group + " may not read and write it";
    return {"Only " + facts.OwnerName + " may open it: " + why + ".",
            "An administrator must give the device to a group with read and write rights",
            "(for example with a udev rule) and add you to that group."};
}

std::string OpenFailureDescription(int32_t comNumber, const std::string& device, const std::string& failure,
                                   const DeviceFacts& facts, bool mapped, const std::vector<PortRow>& ports,
                                   const std::string& programName) {
    std::vector<std::string> lines = {device + ": " + failure};
    // A missing device that a setting names keeps its mapping; one reached only by the default
    // path gets the list of other ports and how to map to one of them.
    if (facts.Kind == DeviceKind::Missing && mapped) {
        // The setting names the right device, which is only not there now:
        // mapping COM<n> to whatever is present would lose it.
        lines.push_back(SerialDeviceKey(comNumber) + " maps " + ComName(comNumber) +
                        " to this device: is it plugged in?");
    } else if (facts.Kind == DeviceKind::Missing) {
        const std::vector<std::string> advice = MappingAdvice(comNumber, device, ports, programName);
        lines.insert(lines.end(), advice.begin(), advice.end());
    } else {
        const std::vector<std::string> advice = AccessAdvice(facts);
        lines.insert(lines.end(), advice.begin(), advice.end());
    }
    // Lines are joined with carriage returns, not line feeds, for the message shown on failure.
    return Join(lines, "\r");
}

std::string WindowsOpenFailureDescription(int32_t comNumber, const std::string& portName,
                                          const std::string& failure, const std::vector<PortRow>& ports) {
    std::vector<std::string> lines = {portName + ": " + failure};
    std::vector<std::string> found;
    bool reported = false;
    // Every COM number of every row is listed, and noting whether the failed number is among them
    // decides if the list is shown at all.
    for (const PortRow& row : ports) {
        for (const int32_t number : row.ComNumbers) {
            if (number == comNumber) reported = true;
            found.push_back(row.Port.Description.empty()
                                ? ComName(number)
                                : ComName(number) + " (" + row.Port.Description + ")");
        }
    }
    // A port the system reports is there; the system's words say what is wrong with it.
    if (!reported)
        lines.push_back(found.empty() ? "No serial ports found."
                                      : "Serial ports found: " + Join(found, ", ") + ".");
    return Join(lines, "\r");
}

std::string ConsoleRefusal(int32_t comNumber, const std::string& device, const std::string& realPath,
                           const std::vector<PortRow>& ports, const std::string& programName) {
    // The resolved path is added only when it differs from the given name.
    const std::string named =
        realPath.empty() || realPath == device ? device : device + " (" + realPath + ")";
    std::vector<std::string> lines = {named + " is " + kConsoleReason};
    // Advice excludes the console by its resolved path when known, so the list never offers the
    // console back.
    const std::vector<std::string> advice =
        MappingAdvice(comNumber, realPath.empty() ? device : realPath, ports, programName);
    lines.insert(lines.end(), advice.begin(), advice.end());
    return Join(lines, "\r");
}

std::variant<PortMapping, std::string> PlanPortMapping(SerialDevices& devices, const std::string& comText,
                                                       const std::string& deviceText) {
    const std::optional<LinkChoice> choice =
        TrimBlanks(comText).empty() ? std::nullopt : ParseLinkArgument(comText);
    // A blank COM text is rejected here rather than being passed to ParseLinkArgument; UDP or
    // disabled choices and numbers above the highest port give the same message.
    if (!choice || choice->LinkMode != kLinkSerial || choice->Port > kHighestSerialPort) {
        return "\"" + comText + "\" is not a serial port: COM1 to COM" + std::to_string(kHighestSerialPort);
    }
    if (deviceText.empty()) return std::string("no device given for ") + ComName(choice->Port);
    // A bare name such as "ttyUSB0" is taken to live under /dev.
    const std::string device = deviceText.starts_with('/') ? deviceText : "/dev/" + deviceText;

    const DeviceFacts facts = devices.Inspect(device);
    switch (facts.Kind) {
        case DeviceKind::Unknown:
            return device + ": cannot be checked on this system";
        case DeviceKind::Missing:
            return device + ": " + facts.Error;
        case DeviceKind::Directory:
            return device + ": is a directory, not a serial device";
        case DeviceKind::Other:
            return device + ": is not a character device";
        case DeviceKind::CharacterDevice:
            break;
    }
    // Only character devices reach this point, so the console check sees the same kind of device
    // that Open would refuse.
    if (std::optional<std::string> refusal = ConsoleDeviceRefusal(devices, device)) return *refusal;
    // An unset result means the test could not be made; only a definite false refuses the device.
    const std::optional<bool> terminal = devices.IsTerminal(device);
    if (terminal == false) return device + ": is not a terminal device";

    PortMapping mapping;
    mapping.ComNumber = choice->Port;
    mapping.Device = device;
    const std::string kernelName = BaseName(facts.RealPath);
    const bool usbAdapter = kernelName.starts_with("ttyUSB") || kernelName.starts_with("ttyACM");
    // Given through a link, the path is kept as chosen; the kernel name of a
    // USB adapter changes on replug, its stable name does not.
    if (usbAdapter && device == facts.RealPath) {
        const std::string stable = devices.StableName(device);
        if (!stable.empty()) {
            mapping.Device = stable;
            mapping.Notes.push_back("This is the stable name of " + device +
                                    ": it stays the same when the adapter is plugged in again.");
        } else {
            mapping.Notes.push_back("No stable name found for " + device +
                                    ": its number may change when the adapter is plugged in again.");
        }
    }
    // A refused device is still mapped, with notes on how to gain access; an unchecked terminal
    // gets a note instead, since terminal is unset here when not false.
    if (Refused(facts)) {
        mapping.Notes.push_back("You cannot open " + device + " yet.");
        const std::vector<std::string> advice = AccessAdvice(facts);
        mapping.Notes.insert(mapping.Notes.end(), advice.begin(), advice.end());
    } else if (!terminal) {
        mapping.Notes.push_back(device + " could not be opened to check it: is another program using it?");
    }
    return mapping;
}

CommandOutcome MapPorts(SettingsStore& store, SerialDevices& devices,
                        const std::vector<std::pair<std::string, std::string>>& requests,
                        const std::string& programName) {
    CommandOutcome outcome;
    std::vector<PortMapping> mappings;
    // All requests are planned first: the first error ends the command with exit code 2 and
    // nothing written.
    for (const auto& [comText, deviceText] : requests) {
        auto planned = PlanPortMapping(devices, comText, deviceText);
        if (const std::string* error = std::get_if<std::string>(&planned)) {
            outcome.ExitCode = 2;
            outcome.Err = programName + ": --map-port: " + *error + "\n";
            return outcome;
        }
        mappings.push_back(std::get<PortMapping>(std::move(planned)));
    }
    for (const PortMapping& mapping : mappings) {
        // The default device for the COM number goes along with the chosen one so that the store
        // can compare them.
        WriteIfDifferent(store, SerialDeviceKey(mapping.ComNumber), mapping.Device,
                         DefaultSerialDevice(mapping.ComNumber));
        outcome.Out += ComName(mapping.ComNumber) + " now opens " + mapping.Device + "\n";
        for (const std::string& note : mapping.Notes) outcome.Out += note + "\n";
    }
    return outcome;
}

CommandOutcome ListPortsCommand(SettingsStore& store, SerialDevices& devices,
                                const std::string& programName) {
    CommandOutcome outcome;
#ifdef _WIN32
    // COM<n> is the port's own name: no setting maps it.
    (void)store;
    (void)programName;
    // On Windows no mappings are read, and the footer about settings is left off.
    outcome.Out = FormatPortTable(ListPorts(devices, {}));
#else
    outcome.Out = FormatPortList(ListPorts(devices, SerialMappings(store)), programName);
#endif
    return outcome;
}

AdvisingSerialPort::AdvisingSerialPort(SerialPort& port, SerialDevices& devices, SettingsStore& store)
    : m_port(port), m_devices(devices), m_store(store) {}

std::optional<std::string> AdvisingSerialPort::SetPortNumber(int16_t number) {
    m_number = number;
    return m_port.SetPortNumber(number);
}

std::optional<std::string> AdvisingSerialPort::SetSettings(const std::string& line) {
    return m_port.SetSettings(line);
}

std::optional<std::string> AdvisingSerialPort::Open() {
    // The device comes from the settings for the number last passed to SetPortNumber.
    const std::string device = SerialDeviceOf(m_store, m_number);
    const DeviceFacts facts = m_devices.Inspect(device);
    const std::map<int32_t, std::string> mappings = SerialMappings(m_store);
    // The console is refused before the port is opened, so it is never opened at all.
    if (IsSystemConsole(facts.RealPath, m_devices.ConsoleNames()))
        return ConsoleRefusal(m_number, device, facts.RealPath, ListPorts(m_devices, mappings),
                              kProgramCommand);
    const std::optional<std::string> failure = m_port.Open();
    // On success the empty result is returned as it is; the port list is built only when the open
    // failed.
    if (!failure) return failure;
#ifdef _WIN32
    return WindowsOpenFailureDescription(m_number, device, *failure, ListPorts(m_devices, {}));
#else
    // The device is inspected again after the failed open, so the explanation reflects its state
    // at that moment.
    return OpenFailureDescription(m_number, device, *failure, m_devices.Inspect(device),
                                  mappings.contains(m_number), ListPorts(m_devices, mappings),
                                  kProgramCommand);
#endif
}

std::optional<std::string> AdvisingSerialPort::Write(std::span<const uint8_t> bytes) {
    return m_port.Write(bytes);
}
