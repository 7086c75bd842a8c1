#include "service_commands.h"

#include <QFileInfo>

#include "link/link_setup.h"
#include "link/service_status.h"
#include "platform/qt/qt_settings_store.h"
#include "sender/service_client.h"
#include "sender/service_host.h"
#include "sender/service_place.h"

namespace {

// Which service a command talks to: its socket, and how to name it in messages.
struct ServiceAddress {
    QString Socket;
    std::string Name;   // "the system service velmkronvex@UDP5000", "the service for ..."
    std::string Link;   // the link the service must send on; empty for any
    std::string Fault;  // why no address could be found
};

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : ", ") + word;
    return text;
}

// The link as the program reads it; empty for no argument (any link).
std::string CanonicalLink(const std::string& argument) {
    if (argument.empty()) return "";
    const std::optional<LinkChoice> choice = ParseLinkArgument(argument);
    return choice ? LinkArgumentText(*choice) : std::string();
}

ServiceAddress FindService(const CommandLine& line) {
    ServiceAddress address;
    if (line.System) {
        std::string link = CanonicalLink(line.Argument);
        if (line.Argument.empty()) {
            const std::vector<std::string> running = SystemLinksWithSocket();
            if (running.empty()) {
                address.Fault =
                    std::string("no system service runs (no socket in ") + kSystemRuntimeRoot + ")";
                return address;
            }
            if (running.size() > 1) {
                address.Fault = std::to_string(running.size()) + " system services run (" + Joined(running) +
                                "): name one";
                return address;
            }
            link = running.front();
        }
        address.Socket = SystemSocketPath(link);
        address.Name = "the system service velmkronvex@" + link;
        address.Link = link;
        return address;
    }
    if (const auto fault = QtSettingsStore::FindPlaceFault()) {
        address.Fault = fault->Sentence();
        return address;
    }
    const QtSettingsStore store;
    address.Socket = ServiceSocketName(QString::fromStdString(store.FileName()));
    address.Name = "the service for the settings in " + store.FileName();
    address.Link = CanonicalLink(line.Argument);
    return address;
}

// Why a request got no answer, in one line.
std::string ReplyFault(const ServiceReply& reply, const ServiceAddress& address, bool system) {
    switch (reply.Result) {
        case ServiceReply::Outcome::Answered:
            break;
        case ServiceReply::Outcome::NoService:
            return address.Name + " is not running (nothing answers on " + address.Socket.toStdString() + ")";
        case ServiceReply::Outcome::Denied:
            if (system) {
                return "permission denied on " + address.Socket.toStdString() + ": only members of group " +
                       kSystemGroup + " may talk to " + address.Name;
            }
            return "permission denied on " + address.Socket.toStdString();
        case ServiceReply::Outcome::Refused:
            return address.Name + " refused the request: " + reply.Text;
        case ServiceReply::Outcome::OtherVersion:
            return address.Name + " is of another version (" + reply.Text +
                   "): run the same version of the program and the service";
        case ServiceReply::Outcome::NoAnswer:
            return address.Name + " did not answer: " + reply.Text;
    }
    return "";
}

CommandOutcome Unknown(const CommandLine& line, const std::string& reason) {
    return {kStatusUnknown, line.Json ? UnknownJson(reason) : UnknownReport(reason), ""};
}

}  // namespace

CommandOutcome RunStatusCommand(const CommandLine& line, const std::string& programName) {
    static_cast<void>(programName);
    const ServiceAddress address = FindService(line);
    if (!address.Fault.empty()) return Unknown(line, address.Fault);
    const ServiceReply reply = AskService(
        address.Socket, {StatusRequestMessage{}},
        [](const ServiceMessage& message) { return std::holds_alternative<StatusMessage>(message); });
    if (reply.Result != ServiceReply::Outcome::Answered)
        return Unknown(line, ReplyFault(reply, address, line.System));
    const auto& status = std::get<StatusMessage>(*reply.Message);
    if (!address.Link.empty() && status.Link != address.Link) {
        return Unknown(line, address.Name + " sends on " + status.Link + ", not on " + address.Link);
    }
    return {JudgeStatus(status).ExitCode, line.Json ? StatusJson(status) : StatusReport(status), ""};
}
