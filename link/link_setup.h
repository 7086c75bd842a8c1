#pragma once

#include "core/layers.h"
static_assert(VK_LAYER >= VK_LAYER_LINK, "link/ sits above the code that includes it");

#include <cstdint>
#include <optional>
#include <string>

#include "platform/message_box.h"
#include "platform/serial_port.h"

// What the command-line argument asks for: the serial port or UDP, and the
// port number 1..65535.
struct LinkChoice {
    int32_t LinkMode = 0;  // kLinkSerial or kLinkUdp
    int32_t Port = 0;
    bool operator==(const LinkChoice&) const = default;
};

inline constexpr const char* kDefaultArgument = "COM1";
inline constexpr const char* kSerialLineSettings = "9600,N,8,1";
inline constexpr const char* kSendingDisabledText = "Sending Disabled due to Error";
inline constexpr const char* kUsingComText = "Using COM";
inline constexpr const char* kUsingUdpText = "Using UDP:";
// The highest port number the serial port can hold.
inline constexpr int32_t kHighestSerialPort = 32767;

// Blanks trimmed, upper-cased, "COM1" when empty; nothing when the argument
// is not recognized (a tail that is not a plain whole number included).
[[nodiscard]] std::optional<LinkChoice> ParseLinkArgument(const std::string& argument);

// The three-line message for an argument that is not recognized, quoting it
// as received.
[[nodiscard]] std::string NotRecognizedMessage(const std::string& argument);

enum class PortFailure { NotAvailable, CannotOpen };
[[nodiscard]] std::string PortFailureMessage(int32_t port, PortFailure failure,
                                             const std::string& description);

// The argument as the program reads it: "COM3", "UDP5000".
[[nodiscard]] std::string LinkArgumentText(const LinkChoice& choice);

// Panel 2 for an open link: "Using COM3", "Using UDP:5000".
[[nodiscard]] std::string LinkPanelText(const LinkChoice& choice);

// The box that reports a link failure: error icon, OK, the program's title.
[[nodiscard]] MessageRequest LinkErrorBox(const std::string& text);
