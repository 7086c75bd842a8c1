#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/service_messages.h"

// What came back from one request to a service over its local socket.
struct ServiceReply {
    enum class Outcome {
        Answered,      // Message holds the answer
        NoService,     // nothing listens on the socket
        Denied,        // the socket's mode keeps this user out
        Refused,       // the service refused the request; Text says why
        OtherVersion,  // the service speaks another message format; Text says which
        NoAnswer,      // the service closed the connection or did not answer in time
    };
    Outcome Result = Outcome::NoService;
    std::optional<ServiceMessage> Message;
    std::string Text;
};

// Sends the requests to the service at `socket` and waits, without an event
// loop, for the first message that `isAnswer` accepts; other messages (the
// greeting, panels) are passed over.
[[nodiscard]] ServiceReply AskService(const QString& socket, const std::vector<ServiceMessage>& requests,
                                      const std::function<bool(const ServiceMessage&)>& isAnswer,
                                      int timeoutMs = 5000);
