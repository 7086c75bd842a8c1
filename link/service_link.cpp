/*
 * Turns link attempts and panel texts into log lines that are written only when something changes,
 * and builds the names and message texts for a line. LinkRetry keeps the last outcome and text, so
 * a repeated attempt yields no log line. PanelChangeLog keeps the last panel text with its
 * trailing digits stripped. LinkLockName passes the device or address through FileNameOf, so the
 * lock name holds only letters, digits, '-' and '_'.
 */
#include "service_link.h"

#include "send_cycle.h"

// RetryLater is set before the repeat check, so a second identical Held or Failed still asks for a
// retry but logs nothing. Example: Failed "x" twice gives a log line and a retry, then only a
// retry.
LinkStep LinkRetry::After(LinkOutcome outcome, const std::string& text) {
    LinkStep step;
    step.RetryLater = outcome != LinkOutcome::Open;
    if (m_last && m_last->first == outcome && m_last->second == text) return step;
    m_last = std::make_pair(outcome, text);
    switch (outcome) {
        case LinkOutcome::Open:
            step.LogLine = "Sending: " + text;
            break;
        case LinkOutcome::Held:
            // Integer division: 5000 / 1000 gives "…; trying again every 5 s".
            step.LogLine = text + "; trying again every " + std::to_string(kLinkRetryMs / 1000) + " s";
            break;
        case LinkOutcome::Failed:
            step.LogLine = text + "\rTrying again every " + std::to_string(kLinkRetryMs / 1000) + " s";
            break;
    }
    return step;
}

std::optional<std::string> PanelChangeLog::Note(const std::string& panelText) {
    // The kind is the text without the clock number that ends it.
    std::string kind = panelText;
    while (!kind.empty() && kind.back() >= '0' && kind.back() <= '9') kind.pop_back();
    // On the first call m_kind is empty, so even an empty kind differs from it and the text is
    // returned.
    if (m_kind == kind) return std::nullopt;
    m_kind = kind;
    return panelText;
}

namespace {

std::string FileNameOf(const std::string& text) {
    std::string name;
    for (const char c : text) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (plain) {
            name += c;
        } else {
            // Anything else is spelled out, so that two devices never share a name.
            static const char kHex[] = "0123456789abcdef";
            const auto byte = static_cast<unsigned char>(c);
            name += '_';
            name += kHex[byte >> 4];
            name += kHex[byte & 15];
        }
    }
    return name;
}

}  // namespace

std::string LinkLockName(const LinkChoice& choice, const std::string& serialDevice,
                         const std::string& udpAddress) {
    if (choice.LinkMode == kLinkUdp) {
        std::string address;
        for (const char c : udpAddress) address += c == '.' ? '-' : c;
        // An empty address (broadcast) leaves out the address part: "udp-5000".
        return "udp-" + (address.empty() ? "" : FileNameOf(address) + "-") + std::to_string(choice.Port);
    }
    // Example: "/dev/ttyUSB0" becomes "serial-_2fdev_2fttyUSB0".
    return "serial-" + FileNameOf(serialDevice);
}

std::string LinkPlaceText(const LinkChoice& choice, const std::string& serialDevice,
                          const std::string& udpAddress) {
    if (choice.LinkMode == kLinkUdp)
        return "UDP:" + std::to_string(choice.Port) + (udpAddress.empty() ? "" : " to " + udpAddress);
    return "COM" + std::to_string(choice.Port) + " (" + serialDevice + ")";
}

std::string LineInUseText(const std::string& place, int64_t holderPid) {
    // A pid of 0 or below gives "another process".
    return "Line " + place + " in use by " +
           (holderPid > 0 ? "process " + std::to_string(holderPid) : std::string("another process"));
}

std::string LineLockFailureText(const std::string& place, const std::string& lockFile,
                                const std::string& error) {
    return "Line " + place + " cannot be locked for this sender\r" + lockFile + ": " + error;
}
