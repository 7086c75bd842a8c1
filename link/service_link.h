#pragma once

#include "core/layers.h"
static_assert(VK_LAYER >= VK_LAYER_LINK, "link/ sits above the code that includes it");

#include <cstdint>
#include <optional>
#include <string>

#include "link/link_setup.h"

// How often a sender without a window tries again to open a link it could
// not open (a USB adapter plugged in later, a line another sender gave up).
inline constexpr int kLinkRetryMs = 5000;

// Panel 1 while another process sends on the line.
inline constexpr const char* kLineInUseText = "Line in Use by Another Sender";

// The outcome of one attempt to open the link.
enum class LinkOutcome {
    Open,    // sending; the text is panel 2
    Held,    // another process sends on this line; the text is LineInUseText
    Failed,  // the link refused; the text is the message the window would show
};

struct LinkStep {
    std::optional<std::string> LogLine;  // present only when the state changed
    bool RetryLater = false;
};

// The service's link attempts: each change of state is logged once, and a
// link that is not open is tried again at a steady interval.
class LinkRetry {
public:
    [[nodiscard]] LinkStep After(LinkOutcome outcome, const std::string& text);
    [[nodiscard]] bool IsOpen() const { return m_last && m_last->first == LinkOutcome::Open; }

private:
    std::optional<std::pair<LinkOutcome, std::string>> m_last;
};

// What the service logs of panel 1: a line whenever the kind of text
// changes (sending, sending failed, no clocks, disabled), never one per packet.
class PanelChangeLog {
public:
    [[nodiscard]] std::optional<std::string> Note(const std::string& panelText);

private:
    std::optional<std::string> m_kind;
};

// The name of the lock that the process sending on a line holds: the UDP
// port, or the serial device the port number opens. Only letters, digits,
// '-' and '_' appear in it (any other byte is written as _ and two hex digits),
// so it is a plain file name and two devices never share one.
// UDP packets sent to another address than the broadcast one are another
// line: its address joins the name ("udp-10-1-2-255-5000").
[[nodiscard]] std::string LinkLockName(const LinkChoice& choice, const std::string& serialDevice,
                                       const std::string& udpAddress = "");

// Where the line is, for messages: "UDP:5000", "UDP:5000 to 10.1.2.255", "COM7 (/dev/ttyUSB0)".
// `udpAddress` is empty for the broadcast address.
[[nodiscard]] std::string LinkPlaceText(const LinkChoice& choice, const std::string& serialDevice,
                                        const std::string& udpAddress = "");

// "Line UDP:5000 in use by process 1234"; "by another process" when the
// holder cannot be learnt (0).
[[nodiscard]] std::string LineInUseText(const std::string& place, int64_t holderPid);

// The line's lock could not be taken at all: the lock file and the system's words.
[[nodiscard]] std::string LineLockFailureText(const std::string& place, const std::string& lockFile,
                                              const std::string& error);
