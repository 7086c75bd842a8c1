/*
 * Keeps a window connected to the service over a local socket and hands the service the groups the
 * window applies. The constructor wires the socket: a connection writes the hello, incoming bytes
 * go through Read to Handle, and a disconnect goes to Lost, which starts the reconnect timer.
 * Tick, driven by the window's timer, moves PendingGroup into m_inFlight and sends it. A matching
 * TakenMessage, a loss or a stuck service ends that hand-off through Complete, which copies the
 * group into SendGroups. m_greeted is set only by the service's hello, and it gates panel updates,
 * hand-offs and password checks.
 */
#include "editor_link.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>

#include "link/link_setup.h"
#include "platform/qt/qt_latin1.h"
#include "programs_common/event_log.h"
#include "sender/service_host.h"

namespace {

// Period of the reconnect timer, which Lost starts after a greeted service goes away and which the
// next hello stops.
constexpr int kReconnectMs = 2000;
// Upper bound on Connect's wait for the service's hello once the socket has connected.
constexpr int kGreetingWaitMs = 2000;
// A service that has not taken a group in this time is stuck: the window lets
// it go rather than wait for ever.
constexpr int kTakeOverLimitMs = 10000;

// Lines are split by '\r', the line break of the program's other message texts.
std::string ServiceRefusedText(const std::string& reason) {
    return "The service that sends to the clocks for these settings cannot work with this window:\r" +
           reason + "\rThis window does not send to the clocks itself while that service runs.";
}

}  // namespace

EditorLink::EditorLink(ClockTables& tables, StatusPanels& panels, MessageBoxes& boxes, QString name)
    : m_tables(tables), m_panels(panels), m_boxes(boxes), m_name(std::move(name)) {
    m_reconnect.setInterval(kReconnectMs);
    // Only an unconnected socket retries. A fresh reader drops any partial frame left from the
    // lost connection.
    connect(&m_reconnect, &QTimer::timeout, this, [this] {
        if (m_socket.state() != QLocalSocket::UnconnectedState) return;
        m_reader = ServiceFrameReader{};
        m_socket.connectToServer(m_name);
    });
    connect(&m_socket, &QLocalSocket::connected, this, [this] {
        if (!m_greeted) Write(HelloMessage{ProgramHelloText(), ""});
    });
    connect(&m_socket, &QLocalSocket::readyRead, this, &EditorLink::Read);
    connect(&m_socket, &QLocalSocket::disconnected, this, &EditorLink::Lost);
}

EditorLink::~EditorLink() {
    // The socket's signals are cut first, so the socket closing as a member during destruction
    // cannot run Lost on a half-destroyed link.
    m_socket.disconnect(this);
    m_reconnect.stop();
}

void EditorLink::Write(const ServiceMessage& message) {
    const std::vector<uint8_t> frame = EncodeServiceMessage(message);
    m_socket.write(reinterpret_cast<const char*>(frame.data()), static_cast<qint64>(frame.size()));
    m_socket.flush();
}

bool EditorLink::Connect() {
    m_socket.connectToServer(m_name);
    if (!m_socket.waitForConnected(500)) {
        m_socket.abort();
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    // Reads synchronously, before the event loop runs, until the service greets, refuses (Handle
    // sets m_refused and aborts), drops the connection, or 2 s pass; the 100 ms waits keep the
    // elapsed check current.
    while (!m_greeted && !m_refused && m_socket.state() == QLocalSocket::ConnectedState &&
           waited.elapsed() < kGreetingWaitMs) {
        if (m_socket.bytesAvailable() == 0) m_socket.waitForReadyRead(100);
        if (m_socket.bytesAvailable() > 0) Read();
    }
    // Without a hello, the socket's signals to this link are cut, so the abandoned socket feeds
    // neither Read nor Lost.
    if (!m_greeted) {
        m_socket.disconnect(this);
        m_socket.abort();
        return false;
    }
    return true;
}

void EditorLink::Read() {
    const QByteArray bytes = m_socket.readAll();
    m_reader.Feed(
        std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())));
    // Frames are taken one at a time. After a refusal the socket is aborted, and any frames still
    // buffered are left undecoded.
    while (const std::optional<DecodeResult> next = m_reader.Next()) {
        if (!Handle(*next)) return;
    }
}

bool EditorLink::Handle(const DecodeResult& result) {
    // An undecodable frame ends the link like a refusal. The box appears only before the greeting,
    // that is, during Connect; later refusals are only logged.
    if (const auto* error = std::get_if<DecodeError>(&result)) {
        qCWarning(lcLink).noquote() << "Refused a message from the service:"
                                    << QString::fromStdString(error->Text);
        m_refused = true;
        if (!m_greeted) m_boxes.Show(LinkErrorBox(ServiceRefusedText(error->Text)));
        m_socket.abort();
        return false;
    }
    const ServiceMessage& message = std::get<ServiceMessage>(result);
    if (const auto* hello = std::get_if<HelloMessage>(&message)) {
        // again tells a return after a loss (the reconnect timer runs only then) from the first
        // greeting in Connect.
        const bool again = !m_greeted && m_reconnect.isActive();
        m_greeted = true;
        m_reconnect.stop();
        m_panels.SetPanelText(2, kServicePanelPrefix + hello->Link);
        if (again) qCInfo(lcLink) << "The service runs again";
    } else if (const auto* panel = std::get_if<PanelMessage>(&message)) {
        // Panel texts that come before the hello are ignored. Panel 2 gets the same prefix as the
        // hello's link text.
        if (m_greeted)
            m_panels.SetPanelText(panel->Panel,
                                  panel->Panel == 2 ? kServicePanelPrefix + panel->Text : panel->Text);
    } else if (const auto* unlocked = std::get_if<UnlockedMessage>(&message)) {
        m_unlocked = unlocked->Granted;
    } else if (const auto* taken = std::get_if<TakenMessage>(&message)) {
        // A Taken for any other group is stale and ignored.
        if (taken->Group == m_inFlight) Complete();
    } else if (const auto* groups = std::get_if<GroupsMessage>(&message)) {
        // An import changed the service's groups: the window shows them at its
        // next group switch. A group on its way to the service keeps the window's version.
        for (int16_t g = 0; g < kGroupCount; ++g) {
            // Both copies are replaced, so the imported group does not look unsent. For example,
            // with group 3 in flight and 5 pending, every group except 3 and 5 takes the service's
            // version.
            if (g == m_inFlight || g == m_tables.PendingGroup) continue;
            m_tables.Groups[static_cast<size_t>(g)] = groups->Groups[static_cast<size_t>(g)];
            m_tables.SendGroups[static_cast<size_t>(g)] = groups->Groups[static_cast<size_t>(g)];
        }
        qCInfo(lcLink) << "The service's groups were changed by an import";
    } else if (const auto* refused = std::get_if<RefusedMessage>(&message)) {
        qCWarning(lcLink).noquote() << FromLatin1(refused->Reason.c_str());
        m_refused = true;
        if (!m_greeted) m_boxes.Show(LinkErrorBox(ServiceRefusedText(refused->Reason)));
        m_socket.abort();
        return false;
    }
    return true;
}

// The group has reached the service (or cannot any more): the hand-off ends.
void EditorLink::Complete() {
    // Example: m_inFlight 3 and PendingGroup 3 give SendGroups[3] = Groups[3], and both markers
    // become -1. If PendingGroup names another group by now, that group stays pending for the next
    // Tick. With -1 in flight, the range check leaves SendGroups untouched.
    const int16_t g = m_inFlight;
    m_inFlight = -1;
    if (g >= 0 && g < kGroupCount) m_tables.SendGroups[g] = m_tables.Groups[g];
    if (m_tables.PendingGroup == g) m_tables.PendingGroup = -1;
}

void EditorLink::Lost() {
    // The body runs once per greeted connection. A loss before the hello, or a second report of
    // the same loss, returns here.
    if (!m_greeted) return;
    m_greeted = false;
    qCWarning(lcLink) << "The service has stopped; nothing is sent to the clocks";
    m_panels.SetPanelText(1, kServiceGoneText);
    // A group on its way is saved already; the wait for it ends here, and the
    // operator hears that it may not have reached the clocks.
    if (m_inFlight != -1) {
        Complete();
        if (!m_telling) {
            m_telling = true;
            QTimer::singleShot(0, this, &EditorLink::TellGone);
        }
    }
    m_reconnect.start();
}

void EditorLink::Tick() {
    // Ten seconds without a Taken counts as a stuck service. Abort and Lost complete the hand-off
    // and start reconnecting; should the abort itself report the disconnect, Lost's m_greeted
    // check keeps its work to one run.
    if (m_inFlight != -1 && m_greeted && m_handedAt.elapsed() > kTakeOverLimitMs) {
        qCWarning(lcLink) << "The service did not take a group in time";
        m_socket.abort();
        Lost();
        return;
    }
    const int16_t g = m_tables.PendingGroup;
    // Only one group is in flight at a time; a newer pending group waits for the next tick after
    // completion.
    if (g == -1 || m_inFlight != -1) return;
    if (g < 0 || g >= kGroupCount) {
        m_tables.PendingGroup = -1;  // not a group: nothing to hand over
        return;
    }
    if (m_greeted) {
        m_inFlight = g;
        m_handedAt.start();
        Write(HandOffMessage{g, m_tables.Groups[g]});
        return;
    }
    // No service: the hand-off ends at once, and the operator hears why once per hand-off run.
    m_inFlight = g;
    Complete();
    if (!m_telling) {
        m_telling = true;
        QTimer::singleShot(0, this, &EditorLink::TellGone);
    }
}

bool EditorLink::CheckPassword(const QString& password) {
    if (!m_greeted) return false;
    // Clearing the last answer keeps a reply to an earlier password from counting for this one.
    m_unlocked.reset();
    const QByteArray typed = password.toUtf8();
    Write(UnlockMessage{std::string(typed.constData(), static_cast<size_t>(typed.size()))});
    // The service derives the key on a thread of its own; a loaded machine may take a while.
    QEventLoop waiting;
    QTimer poll;
    QElapsedTimer waited;
    waited.start();
    // The nested loop processes events, so Read can deliver the answer. Every 50 ms it checks for
    // an answer, the loss of the service or 60 s gone; with no answer the result is false.
    connect(&poll, &QTimer::timeout, &waiting, [this, &waiting, &waited] {
        if (m_unlocked || !m_greeted || waited.elapsed() > 60000) waiting.quit();
    });
    poll.start(50);
    waiting.exec();
    return m_unlocked.value_or(false);
}

void EditorLink::TellGone() {
    MessageRequest request = LinkErrorBox(kServiceGoneMessage);
    request.icon = MessageIcon::Exclamation;
    m_boxes.Show(request);
    // Cleared only after Show returns, so hand-offs or losses that happen before then schedule no
    // second box.
    m_telling = false;
}
