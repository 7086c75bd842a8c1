/*
 * Serves windows over a local socket for one service: it accepts connections, decodes each
 * window's frames, answers status and group requests, imports groups into the store and queues
 * hand-offs so the sender takes one group at a time. A hand-off waits in m_waiting until no group
 * is pending. StartNext then writes it into the tables and sets PendingGroup, and AfterTick, run
 * after each sender tick, tells its window once PendingGroup is back at -1. On a system service,
 * non-zero commands need the manufacturing password, checked on a thread of its own.
 */
#include "service_host.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QThread>

#include "core/app_info.h"
#include "core/groups_file.h"
#include "core/settings.h"
#include "platform/qt/qt_latin1.h"
#include "platform/qt/qt_mfg_password_hash.h"
#include "programs_common/event_log.h"
#include "sender/frmComm.h"

// Each store location gets its own socket name, the first 16 hex digits of its SHA-256, so the
// same location always yields the same RuntimeFolder()/vk-<16 hex>.sock.
QString ServiceSocketName(const QString& storeLocation) {
    const QByteArray hash = QCryptographicHash::hash(storeLocation.toUtf8(), QCryptographicHash::Sha256);
    // Short, since a socket's whole path must stay within about 100 bytes.
    return RuntimeFolder() + QStringLiteral("/vk-") + QString::fromLatin1(hash.toHex().left(16)) +
           QStringLiteral(".sock");
}

std::string ProgramHelloText() {
    return std::string(kProgramTitle) + " " + std::to_string(kVersionMajor) + "." +
           std::to_string(kVersionMinor);
}

ServiceHost::ServiceHost(ClockTables& tables, std::function<std::string(int)> panel)
    : m_tables(tables), m_panel(std::move(panel)) {
    // Only the same user may connect unless SetGroupAccess widens this before Listen.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &ServiceHost::Accept);
}

ServiceHost::~ServiceHost() {
    // A password check still running finishes first; its answer goes nowhere.
    for (const auto& check : m_checks) {
        // Disconnecting before the wait keeps the finished handler from running on a host being
        // destroyed; wait blocks until the derivation ends.
        check->disconnect(this);
        check->wait();
    }
    m_server.close();
    // Cutting these signals keeps the disconnected handler, which erases from m_editors, from
    // running while m_editors is being destroyed.
    for (const auto& editor : m_editors) {
        if (editor->Socket) editor->Socket->disconnect(this);
    }
}

void ServiceHost::SetGroupAccess(bool group) {
    m_groupAccess = group;
    m_server.setSocketOptions(group ? QLocalServer::UserAccessOption | QLocalServer::GroupAccessOption
                                    : QLocalServer::UserAccessOption);
}

bool ServiceHost::Listen(const QString& name) {
    // A socket that answers belongs to a running service; one that does not
    // is left over from a service that ended without cleaning up.
    QLocalSocket probe;
    probe.connectToServer(name);
    // A connection within 500 ms means another process listens; the warning is logged only the
    // first time, as a retry timer may call this repeatedly.
    if (probe.waitForConnected(500)) {
        if (!m_toldBusy)
            qCWarning(lcService).noquote()
                << "Another service takes the windows' hand-offs for these settings";
        m_toldBusy = true;
        return false;
    }
    // Only a stale name reaches here, since a live one returned above.
    QLocalServer::removeServer(name);
    if (!m_server.listen(name)) {
        if (!m_toldFailure) {
            qCWarning(lcService).noquote()
                << "Windows cannot reach this service:" << m_server.errorString() << "(" << name << ")";
        }
        m_toldFailure = true;
        return false;
    }
    // Read and write for the owner and the group, as for a file; Qt sets the execute bits too.
    if (m_groupAccess) {
        QFile::setPermissions(m_server.fullServerName(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    }
    if (m_toldBusy) qCInfo(lcService) << "This service now takes the windows' hand-offs";
    return true;
}

void ServiceHost::Accept() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        // m_editors owns the editor; the lambdas keep its raw address, valid until the
        // disconnected handler erases it.
        auto editor = std::make_unique<Editor>();
        editor->Socket = socket;
        Editor* raw = editor.get();
        m_editors.push_back(std::move(editor));
        connect(socket, &QLocalSocket::readyRead, this, [this, raw] { Read(*raw); });
        connect(socket, &QLocalSocket::disconnected, this, [this, raw] {
            if (raw->Greeted) qCInfo(lcService) << "A window stopped editing for this service";
            std::erase_if(m_editors, [raw](const auto& known) {
                if (known.get() != raw) return false;
                // Deleted later, not now, because this runs inside the socket's own signal.
                if (known->Socket) known->Socket->deleteLater();
                return true;
            });
        });
    }
}

void ServiceHost::Send(QLocalSocket* socket, const ServiceMessage& message) {
    // Writes to a null or closed socket are dropped, so an imported hand-off (null socket) or a
    // window that left gets no answer.
    if (!socket || socket->state() != QLocalSocket::ConnectedState) return;
    const std::vector<uint8_t> frame = EncodeServiceMessage(message);
    socket->write(reinterpret_cast<const char*>(frame.data()), static_cast<qint64>(frame.size()));
    socket->flush();
}

void ServiceHost::Refuse(Editor& editor, const std::string& reason) {
    qCWarning(lcService).noquote() << "Refused a message from a window:" << FromLatin1(reason);
    Send(editor.Socket, RefusedMessage{"The service refused a message: " + reason});
    // Nothing more is read from it, and nothing it still waits for is taken.
    editor.Greeted = false;
    std::erase_if(m_waiting, [&editor](const Waiting& waiting) { return waiting.Socket == editor.Socket; });
    if (editor.Socket) editor.Socket->disconnectFromServer();
}

void ServiceHost::Read(Editor& editor) {
    if (!editor.Socket) return;
    const QByteArray bytes = editor.Socket->readAll();
    editor.Reader.Feed(
        std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())));
    // Complete frames are handled in order while partial bytes wait in the reader for the next
    // readyRead; each refusal returns at once, as the editor may be disconnecting.
    while (std::optional<DecodeResult> next = editor.Reader.Next()) {
        if (const auto* error = std::get_if<DecodeError>(&*next)) {
            Refuse(editor, error->Text);
            return;
        }
        const ServiceMessage& message = std::get<ServiceMessage>(*next);
        if (std::holds_alternative<StatusRequestMessage>(message)) {
            if (!m_statusAnswer) {
                Refuse(editor, "this service keeps no status");
                return;
            }
            Send(editor.Socket, m_statusAnswer());
        } else if (std::holds_alternative<GroupsRequestMessage>(message)) {
            Send(editor.Socket, GroupsMessage{m_tables.Groups});
        } else if (const auto* import = std::get_if<ImportGroupsMessage>(&message)) {
            if (!Import(editor, *import)) return;
        } else if (std::holds_alternative<HelloMessage>(message)) {
            editor.Greeted = true;
            qCInfo(lcService) << "A window edits for this service";
            Send(editor.Socket, HelloMessage{ProgramHelloText(), m_panel(2)});
            Send(editor.Socket, PanelMessage{1, m_panel(1)});
        } else if (const auto* unlock = std::get_if<UnlockMessage>(&message);
                   unlock && editor.Greeted && m_system) {
            if (editor.Checking) {
                Refuse(editor, "a password while the last one is being checked");
                return;
            }
            CheckPassword(editor, unlock->Password);
        } else if (const auto* handOff = std::get_if<HandOffMessage>(&message); handOff && editor.Greeted) {
            // Command 0 is a plain hand-off; any other command on a system service needs an
            // unlocked editor.
            if (m_system && handOff->Record.Command != 0 && !editor.Unlocked) {
                Refuse(editor, "command " + std::to_string(handOff->Record.Command) +
                                   " needs the manufacturing password");
                return;
            }
            // Queued with its socket so that the Taken answer reaches the window that sent it.
            m_waiting.push_back({editor.Socket, *handOff});
            StartNext();
        } else {
            Refuse(editor,
                   editor.Greeted ? "a message only the service sends" : "a message before the greeting");
            return;
        }
    }
}

bool ServiceHost::Import(Editor& editor, const ImportGroupsMessage& import) {
    if (!m_store) {
        Refuse(editor, "this service keeps no store");
        return false;
    }
    // The groups are built on a copy, with the command cleared and the first clock found, so a
    // clash found below leaves the live tables untouched.
    GroupTable after = m_tables.Groups;
    std::string letters;
    for (const HandOffMessage& group : import.Groups) {
        GroupRecord& record = after[static_cast<size_t>(group.Group)];
        record = group.Record;
        record.Command = 0;
        FindFirstClock(after, group.Group);
        letters += (letters.empty() ? "" : ", ") + LetterOfGroup(group.Group);
    }
    // Checked again here: a window may have applied a group since the importer looked.
    if (const std::string shared = SharedClockText(after); !shared.empty()) {
        Refuse(editor, shared);
        return false;
    }
    for (const HandOffMessage& group : import.Groups) {
        m_tables.Groups[static_cast<size_t>(group.Group)] = after[static_cast<size_t>(group.Group)];
        SaveGroup(*m_store, m_tables.Groups, group.Group);
    }
    // A failed flush does not undo the import: the groups stay in the tables and the failure goes
    // back in the Imported message and to the log.
    const std::optional<std::string> failure = m_store->Flush();
    qCInfo(lcService).noquote() << QStringLiteral("Imported %1 %2 (%3)")
                                       .arg(import.Groups.size())
                                       .arg(import.Groups.size() == 1 ? "group" : "groups")
                                       .arg(FromLatin1(letters));
    if (failure)
        qCWarning(lcService).noquote() << FromLatin1(*failure).replace(QLatin1Char('\r'), QLatin1Char(' '));
    // The sender takes them one at a time, as the window's hand-offs.
    for (const HandOffMessage& group : import.Groups)
        m_waiting.push_back({nullptr, HandOffMessage{group.Group, after[static_cast<size_t>(group.Group)]}});
    StartNext();
    Send(editor.Socket, ImportedMessage{static_cast<int16_t>(import.Groups.size()), failure.value_or("")});
    for (const auto& other : m_editors) {
        if (other->Greeted) Send(other->Socket, GroupsMessage{m_tables.Groups});
    }
    return true;
}

void ServiceHost::StartNext() {
    // Only one hand-off is in flight: nothing starts while one sits in m_inCell or a group is
    // still pending.
    if (m_inCell || m_tables.PendingGroup != -1 || m_waiting.empty()) return;
    Waiting next = std::move(m_waiting.front());
    m_waiting.pop_front();
    const int16_t g = next.HandOff.Group;
    m_tables.Groups[g] = next.HandOff.Record;
    FindFirstClock(m_tables.Groups, g);
    // AfterTick takes PendingGroup's return to -1 as the sign that this group was taken.
    m_tables.PendingGroup = g;
    // A window's Apply: the window cannot write a system service's store, so the service does.
    if (m_system && m_store && next.Socket) {
        // Import saved its groups itself, which is why hand-offs without a socket are not saved
        // here.
        SaveGroup(*m_store, m_tables.Groups, g);
        if (const std::optional<std::string> failure = m_store->Flush())
            qCWarning(lcService).noquote()
                << FromLatin1(*failure).replace(QLatin1Char('\r'), QLatin1Char(' '));
    }
    m_inCell = std::move(next);
}

ServiceHost::Editor* ServiceHost::EditorOf(const QLocalSocket* socket) const {
    for (const auto& editor : m_editors) {
        // A null socket never matches, so a window whose socket was deleted yields nullptr.
        if (socket && editor->Socket == socket) return editor.get();
    }
    return nullptr;
}

// The key derivation takes about a second: it runs on a thread of its own, so
// the sender keeps its cadence. The password is neither kept nor logged.
void ServiceHost::CheckPassword(Editor& editor, const std::string& password) {
    // Checking stays set until the finished handler clears it, refusing a second password
    // meanwhile.
    editor.Checking = true;
    // Without a store, or with the key unset, the password is checked against the factory hash.
    const QString stored = FromLatin1(m_store ? m_store->Read(keys::kMfgPasswordHash, kFactoryMfgPasswordHash)
                                              : std::string(kFactoryMfgPasswordHash));
    auto verdict = std::make_shared<MfgPasswordVerdict>();
    std::unique_ptr<QThread> check(QThread::create(
        [verdict, stored, typed = FromUtf8(password)] { *verdict = VerifyMfgPassword(stored, typed); }));
    QThread* raw = check.get();
    // A QPointer, since the window may disconnect and its socket be deleted before the check ends.
    const QPointer<QLocalSocket> socket = editor.Socket;
    connect(raw, &QThread::finished, this, [this, raw, verdict, socket] {
        if (Editor* asking = EditorOf(socket)) {
            asking->Checking = false;
            // Unlocked only ever turns on: a later wrong password does not lock an unlocked
            // window.
            asking->Unlocked = asking->Unlocked || verdict->Matches;
            if (verdict->Matches)
                qCInfo(lcService) << "A window unlocked manufacturing mode";
            else
                qCWarning(lcService) << "A window gave a wrong manufacturing password";
            Send(socket, UnlockedMessage{verdict->Matches});
        }
        // A non-empty Rehashed is stored even if the window has gone; a failed flush is ignored.
        if (!verdict->Rehashed.isEmpty() && m_store) {
            m_store->Write(keys::kMfgPasswordHash, verdict->Rehashed.toStdString());
            static_cast<void>(m_store->Flush());
        }
        std::erase_if(m_checks, [raw](auto& known) {
            if (known.get() != raw) return false;
            // Released from its unique_ptr and deleted later, as this handler runs from the
            // thread's finished signal.
            known.release()->deleteLater();
            return true;
        });
    });
    m_checks.push_back(std::move(check));
    raw->start();
}

void ServiceHost::AfterTick() {
    // PendingGroup back at -1 after a tick means the group in flight was taken; its window gets
    // Taken and the next queued hand-off starts.
    if (m_inCell && m_tables.PendingGroup == -1) {
        Send(m_inCell->Socket, TakenMessage{m_inCell->HandOff.Group});
        m_inCell.reset();
    }
    StartNext();
}

void ServiceHost::PanelChanged(int panel, const std::string& text) {
    for (const auto& editor : m_editors) {
        if (editor->Greeted) Send(editor->Socket, PanelMessage{static_cast<int16_t>(panel), text});
    }
}
