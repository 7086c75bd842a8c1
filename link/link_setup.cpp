/*
 * Turns the command-line argument into a link choice, opens the serial port or sets the UDP port,
 * and reports how that went. SetUp is the entry point. It resets the send cycle, parses the
 * argument and opens the link. When a status model is attached, it counts the cycle there and
 * records the outcome. On failure it shows an error box and disables sending, and in every case it
 * starts the tick timer. The message builders give the texts the box shows, with '\r' between
 * lines.
 */
#include "link_setup.h"

#include "core/app_info.h"
#include "core/clock_text.h"
#include "core/latin1.h"
#include "core/settings.h"
#include "send_cycle.h"

std::optional<LinkChoice> ParseLinkArgument(const std::string& argument) {
    std::string text = TrimBlanks(argument);
    for (char& c : text) {
        // Only ASCII letters are upper-cased, so " udp5000 " becomes "UDP5000" after trimming.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    // An empty or all-blank argument means the default, "COM1".
    if (text.empty()) text = kDefaultArgument;
    // With fewer than four characters no number can follow the three-letter prefix, so "COM" alone
    // is rejected.
    if (text.size() < 4) return std::nullopt;

    LinkChoice choice;
    if (text.starts_with("COM")) {
        choice.LinkMode = kLinkSerial;
    } else if (text.starts_with("UDP")) {
        choice.LinkMode = kLinkUdp;
    } else {
        return std::nullopt;
    }
    const std::optional<int64_t> number = ParseWholeNumber(text.substr(3));
    // The tail after the prefix must be a whole number from 1 to 65535, so "COM0" and "UDP70000"
    // are rejected.
    if (!number || *number < 1 || *number > 65535) return std::nullopt;
    choice.Port = static_cast<int32_t>(*number);
    return choice;
}

std::string NotRecognizedMessage(const std::string& argument) {
    return "The command line argument \"" + argument + "\"is not recognized\r" +
           "Please specify argument as \"COM#\" or \"UDP#\" alone, where # is replaced by\r" +
           "the serial COM port number or network UDP port number to use.";
}

std::string PortFailureMessage(int32_t port, PortFailure failure, const std::string& description) {
    return "Comm Port \"COM" + std::to_string(port) + "\"" +
           (failure == PortFailure::NotAvailable ? " is not available on this system" : " cannot be opened") +
           "\r" + description;
}

std::string LinkArgumentText(const LinkChoice& choice) {
    return (choice.LinkMode == kLinkSerial ? "COM" : "UDP") + std::to_string(choice.Port);
}

std::string LinkPanelText(const LinkChoice& choice) {
    return (choice.LinkMode == kLinkSerial ? kUsingComText : kUsingUdpText) + std::to_string(choice.Port);
}

MessageRequest LinkErrorBox(const std::string& text) {
    MessageRequest request;
    request.text = text;
    request.buttons = MessageButtons::Ok;
    request.icon = MessageIcon::Critical;
    request.defaultButton = MessageAnswer::Ok;
    request.title = kProgramTitle;
    return request;
}

void Sender::ResetCycle() {
    // The cursors start at the last group and the last clock, and the link stays disabled until
    // OpenLink succeeds.
    CursorGroup = kGroupCount - 1;
    CursorClock = kClockCount - 1;
    PacketBuffer = EmptyPacket();
    LinkMode = kLinkDisabled;
}

std::optional<std::string> Sender::OpenLink(const LinkChoice& choice) {
    if (choice.LinkMode == kLinkSerial) {
        const int32_t port = choice.Port;
        std::optional<std::string> refused;
        // Ports above kHighestSerialPort are refused before the number is narrowed to int16_t,
        // which could not hold them.
        if (port > kHighestSerialPort) {
            refused = kInvalidPortNumberText;
        } else {
            refused = m_serial.SetPortNumber(static_cast<int16_t>(port));
            // The settings are tried only after the port number was taken; either refusal is
            // reported as the port not being available.
            if (!refused) refused = m_serial.SetSettings(kSerialLineSettings);
        }
        if (refused) return PortFailureMessage(port, PortFailure::NotAvailable, *refused);
        // Only a failure to open is reported as "cannot be opened".
        if (const std::optional<std::string> notOpened = m_serial.Open())
            return PortFailureMessage(port, PortFailure::CannotOpen, *notOpened);
        m_panels.SetPanelText(2, LinkPanelText(choice));
        LinkMode = kLinkSerial;
        return std::nullopt;
    }
    // UDP set-up cannot fail here, because only the remote port is set.
    m_udp.SetRemotePort(choice.Port);
    m_panels.SetPanelText(2, LinkPanelText(choice));
    LinkMode = kLinkUdp;
    return std::nullopt;
}

void Sender::SetUp(const std::string& argument, MessageBoxes& boxes) {
    ResetCycle();
    const std::optional<LinkChoice> choice = ParseLinkArgument(argument);
    // A message means failure, from parsing or from OpenLink; no message means the link is open.
    const std::optional<std::string> message = choice ? OpenLink(*choice) : NotRecognizedMessage(argument);
    if (m_status) {
        std::string report;
        if (message) {
            report = "Sending disabled: " + *message;
            // Carriage returns become blanks so that the event stays on one line.
            for (char& c : report) {
                if (c == '\r') c = ' ';
            }
        } else if (LinkMode == kLinkSerial) {
            report = "Serial link COM" + std::to_string(choice->Port);
            // Where COM<n> is itself the device's name, it is not repeated.
            const std::string device = m_serialDeviceName ? m_serialDeviceName() : std::string();
            if (!device.empty() && device != "COM" + std::to_string(choice->Port))
                report += " (" + device + ")";
            report += std::string(" open at ") + kSerialLineSettings;
        } else {
            report = "UDP link: broadcasts to 255.255.255.255 port " + std::to_string(choice->Port);
        }
        // The cycle is counted now, so progress shows the clocks before the first packet.
        m_status->CountCycle(m_tables.SendGroups);
        // The report is built as Latin-1 and converted, because event text is UTF-8.
        m_status->RecordSetUp(!message, Latin1ToUtf8(report), StatusNowMs());
    }
    if (message) {
        boxes.Show(LinkErrorBox(*message));
        m_panels.SetPanelText(1, kSendingDisabledText);
        LinkMode = kLinkDisabled;
    }
    // The timer starts whether or not the link opened.
    m_timer.Start(kTickMs);
}
