/*
 * Carries out the status, group export and group import commands against a running service, found
 * either as a system service by its link or as the service for the user's settings file.
 * FindService settles the socket and the name used in messages, AskService sends one request and
 * waits for the expected kind of reply, and ReplyFault turns any other outcome into one line.
 * Export and import fall back to the settings store itself when nothing answers on the socket, but
 * stop on any other failure.
 */
#include "service_commands.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cstdio>

#include "core/groups_file.h"
#include "core/modMain.h"
#include "core/settings.h"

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
    QString StoreFile;  // the store that belongs to it; empty for the user's own
    std::string Fault;  // why no address could be found
};

// Lists the words with commas, e.g. UDP5000 and UDP5001 give "UDP5000, UDP5001"; an empty list
// gives an empty text.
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

// A system service comes from the named link or, with no argument, from the single system service
// that has a socket: none or several is a fault, e.g. two give "2 system services run (UDP5000,
// UDP5001): name one". Otherwise the user's store place is checked first, since opening a named
// pipe there would block, and the store's file name gives the socket.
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
        address.StoreFile = SystemStoreFile(link);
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

// A status that cannot be learned still answers on standard output, as JSON or a report, with the
// unknown exit code, rather than as an error message.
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
    // A service that answers but sends on a link other than the one asked for counts as unknown,
    // not as that link's status.
    if (!address.Link.empty() && status.Link != address.Link) {
        return Unknown(line, address.Name + " sends on " + status.Link + ", not on " + address.Link);
    }
    return {JudgeStatus(status).ExitCode, line.Json ? StatusJson(status) : StatusReport(status), ""};
}

namespace {

// "-" names standard input for an import and standard output for an export.
constexpr const char* kStandardStream = "-";

// Errors go to standard error only, prefixed with the program name, with exit code 1.
CommandOutcome Failed(const std::string& programName, const std::string& text) {
    return {1, "", programName + ": " + text + "\n"};
}

// The groups of the scope's store, as start-up loads them; a fault when the store cannot be read.
std::optional<std::string> LoadStoreGroups(const ServiceAddress& address, GroupTable& groups,
                                           std::string& where) {
    // The place is checked before the store opens it; a system store (a non-empty file) must also
    // pass SystemStoreFault for its link. The where text is set only on success.
    if (const auto fault = QtSettingsStore::FindPlaceFault(address.StoreFile)) return fault->Sentence();
    if (!address.StoreFile.isEmpty()) {
        if (auto fault = SystemStoreFault(address.Link)) return fault;
    }
    QtSettingsStore store(address.StoreFile);
    ClockTables tables;
    FillGroupTables(tables, store);
    groups = tables.Groups;
    where = "the settings in " + store.FileName();
    return std::nullopt;
}

std::optional<std::string> ReadWholeFile(const std::string& name, std::string& bytes) {
    QFile file;
    if (name == kStandardStream) {
        if (!file.open(stdin, QIODevice::ReadOnly)) return "standard input cannot be read";
    } else {
        file.setFileName(QString::fromLocal8Bit(name.c_str()));
        if (!file.open(QIODevice::ReadOnly)) return name + ": " + file.errorString().toStdString();
    }
    // Reading one byte past the limit tells a file that is too large from one that fits exactly,
    // without reading the rest of it.
    const QByteArray read = file.read(static_cast<qint64>(kGroupsFileSizeLimit) + 1);
    if (read.size() > static_cast<qsizetype>(kGroupsFileSizeLimit))
        return name + ": larger than " + std::to_string(kGroupsFileSizeLimit / 1024) +
               " KiB; a groups file is far smaller";
    bytes.assign(read.constData(), static_cast<size_t>(read.size()));
    return std::nullopt;
}

// 1 gives "1 group"; 0 or 3 give "0 groups" or "3 groups".
std::string CountText(size_t count) {
    return std::to_string(count) + (count == 1 ? " group" : " groups");
}

}  // namespace

CommandOutcome RunExportGroups(const CommandLine& line, const std::string& programName) {
    const ServiceAddress address = FindService(line);
    if (!address.Fault.empty()) return Failed(programName, address.Fault);
    GroupTable groups{};
    std::string source;
    const ServiceReply reply = AskService(
        address.Socket, {GroupsRequestMessage{}},
        [](const ServiceMessage& message) { return std::holds_alternative<GroupsMessage>(message); });
    // The running service's groups are the ones it sends now, so they come first. Only when
    // nothing answers are the stored groups exported; any other outcome (denied, another version,
    // no answer) fails instead of reading the store.
    if (reply.Result == ServiceReply::Outcome::Answered) {
        groups = std::get<GroupsMessage>(*reply.Message).Groups;
        source = address.Name;
    } else if (reply.Result == ServiceReply::Outcome::NoService) {
        if (const auto fault = LoadStoreGroups(address, groups, source)) return Failed(programName, *fault);
    } else {
        return Failed(programName, ReplyFault(reply, address, line.System));
    }

    const std::string text = FormatGroupsFile(groups);
    // Only groups with at least one non-zero clock flag are counted for the message; every group
    // is still written to the file.
    const auto count =
        static_cast<size_t>(std::count_if(groups.begin(), groups.end(), [](const GroupRecord& group) {
            return std::any_of(group.Clocks.begin(), group.Clocks.end(),
                               [](int16_t flag) { return flag != 0; });
        }));
    // With "-" the file goes to standard output with no summary line, so the output is only the
    // groups file.
    if (line.ExportGroups == kStandardStream) return {0, text, ""};
    // QSaveFile writes beside the target and replaces it on commit, so a failed write leaves any
    // existing file as it was.
    QSaveFile file(QString::fromLocal8Bit(line.ExportGroups.c_str()));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !file.commit()) {
        return Failed(programName, line.ExportGroups + ": " + file.errorString().toStdString());
    }
    return {0, "Exported " + CountText(count) + " to " + line.ExportGroups + " from " + source + "\n", ""};
}

CommandOutcome RunImportGroups(const CommandLine& line, const std::string& programName) {
    std::string bytes;
    // The file is read before the service is asked, so an unreadable file fails without contacting
    // it.
    if (const auto fault = ReadWholeFile(line.ImportGroups, bytes)) return Failed(programName, *fault);
    const ServiceAddress address = FindService(line);
    if (!address.Fault.empty()) return Failed(programName, address.Fault);

    GroupTable current{};
    std::string target;
    const ServiceReply reply = AskService(
        address.Socket, {GroupsRequestMessage{}},
        [](const ServiceMessage& message) { return std::holds_alternative<GroupsMessage>(message); });
    const bool toService = reply.Result == ServiceReply::Outcome::Answered;
    if (toService) {
        current = std::get<GroupsMessage>(*reply.Message).Groups;
        target = address.Name;
    } else if (reply.Result == ServiceReply::Outcome::NoService) {
        if (const auto fault = LoadStoreGroups(address, current, target)) return Failed(programName, *fault);
    } else {
        return Failed(programName, ReplyFault(reply, address, line.System));
    }

    const GroupsFileContents contents = ReadGroupsFile(bytes, current);
    const std::string name = line.ImportGroups == kStandardStream ? "<standard input>" : line.ImportGroups;
    // A single error stops the whole import. Each error is reported as name:line: text, and, e.g.,
    // two errors in groups.txt end with "prog: groups.txt: 2 errors; nothing was imported".
    if (!contents.Errors.empty()) {
        std::string errors;
        for (const GroupsFileError& error : contents.Errors)
            errors += name + ":" + std::to_string(error.Line) + ": " + error.Text + "\n";
        errors += programName + ": " + name + ": " + std::to_string(contents.Errors.size()) +
                  (contents.Errors.size() == 1 ? " error" : " errors") + "; nothing was imported\n";
        return {1, "", errors};
    }
    // The count is the number of entries in the file, not the flagged groups counted on export.
    const std::string done =
        "Imported " + CountText(contents.Entries.size()) + " from " + name + " into " + target;

    if (toService) {
        ImportGroupsMessage import;
        for (const GroupsFileEntry& entry : contents.Entries)
            import.Groups.push_back({entry.Group, entry.Record});
        // All entries go to the service in one message, and a refusal is reported as nothing
        // imported.
        const ServiceReply imported = AskService(address.Socket, {import}, [](const ServiceMessage& message) {
            return std::holds_alternative<ImportedMessage>(message);
        });
        if (imported.Result == ServiceReply::Outcome::Refused)
            return Failed(programName,
                          address.Name + " refused the groups: " + imported.Text + "; nothing was imported");
        if (imported.Result != ServiceReply::Outcome::Answered)
            return Failed(programName, ReplyFault(imported, address, line.System));
        const std::string& failure = std::get<ImportedMessage>(*imported.Message).StoreFailure;
        // The service took the groups into its sender but could not store them. The exit code is 1
        // though standard output still says they were imported, and each \r becomes a space to
        // keep the error on one line.
        if (!failure.empty()) {
            std::string oneLine = failure;
            std::replace(oneLine.begin(), oneLine.end(), '\r', ' ');
            return {1, done + "; its sender takes them at its next ticks\n",
                    programName + ": but the service could not store them: " + oneLine + "\n"};
        }
        return {0, done + "; its sender takes them at its next ticks\n", ""};
    }

    // No service runs, so the groups go straight into its store. The table starts from the current
    // groups, so each SaveGroup writes one entry's group into a full table.
    QtSettingsStore store(address.StoreFile);
    ClockTables tables;
    tables.Groups = current;
    for (const GroupsFileEntry& entry : contents.Entries) {
        tables.Groups[static_cast<size_t>(entry.Group)] = entry.Record;
        SaveGroup(store, tables.Groups, entry.Group);
    }
    // Flush gives a value only on failure; the message then says nothing was imported.
    if (const std::optional<std::string> failure = store.Flush()) {
        std::string oneLine = *failure;
        std::replace(oneLine.begin(), oneLine.end(), '\r', ' ');
        return Failed(programName, oneLine + " Nothing was imported.");
    }
    KeepFolderOwner(QString::fromStdString(store.FileName()));
    return {0, done + "\n", ""};
}
