/*
 * Keeps a status model filled from the service's local socket while a watched window is shown. A
 * Show event starts a one-second timer, and a Hide event stops it and drops the connection. Each
 * tick connects if needed, or sends a status request and a groups request together and starts
 * m_askedAt. Read decodes the frames that arrive and loads the model once both answers are in.
 * Socket errors, undecodable bytes and refusals go through Silent, which records the reason and
 * ends the wait, so the next tick starts over.
 */
#include "service_status_feed.h"

#include <QEvent>
#include <QVariant>

#include "core/latin1.h"
#include "link/clock_status.h"
#include "link/service_status.h"

namespace {

// Not-found and refused both mean nothing listens on the name, so they read alike; unlisted errors
// keep Qt's own text.
std::string SocketProblem(QLocalSocket::LocalSocketError error, const QString& text) {
    switch (error) {
        case QLocalSocket::ServerNotFoundError:
        case QLocalSocket::ConnectionRefusedError:
            return "it is not running";
        case QLocalSocket::PeerClosedError:
            return "it closed the connection";
        case QLocalSocket::SocketAccessError:
            return "this user may not reach it";
        default:
            return text.toStdString();
    }
}

}  // namespace

// The watched window is the parent, so the feed goes with it; a failed socket is aborted, which
// puts it back in UnconnectedState for the next Ask to reconnect.
ServiceStatusFeed::ServiceStatusFeed(ClockStatus& status, QString socketName, QObject* watched)
    : QObject(watched), m_status(status), m_name(std::move(socketName)) {
    m_timer.setInterval(kAskEveryMs);
    connect(&m_timer, &QTimer::timeout, this, &ServiceStatusFeed::Ask);
    connect(&m_socket, &QLocalSocket::connected, this, &ServiceStatusFeed::Ask);
    connect(&m_socket, &QLocalSocket::readyRead, this, &ServiceStatusFeed::Read);
    connect(&m_socket, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError error) {
        Silent(SocketProblem(error, m_socket.errorString()));
        m_socket.abort();
    });
    watched->installEventFilter(this);
    // A window that is already visible sends no Show event, so the feed starts at once.
    if (watched->property("visible").toBool()) Start();
}

ServiceStatusFeed::~ServiceStatusFeed() {
    // Disconnecting first keeps signals raised by the abort from reaching Silent while this object
    // is being destroyed.
    m_socket.disconnect(this);
    m_socket.abort();
}

bool ServiceStatusFeed::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) Start();
    if (event->type() == QEvent::Hide) Stop();
    // Events are only watched, never swallowed, so the window still handles them.
    return QObject::eventFilter(watched, event);
}

void ServiceStatusFeed::Start() {
    // A second Show while running neither records asking again nor restarts the timer.
    if (m_timer.isActive()) return;
    m_status.RecordRemoteAsking();
    m_timer.start();
    Ask();
}

// Hidden: nothing is asked, and the connection is not kept.
void ServiceStatusFeed::Stop() {
    m_timer.stop();
    // Without this, the first Ask after the next Show would keep waiting for an answer that will
    // not come on the aborted connection.
    m_askedAt.invalidate();
    m_socket.abort();
}

void ServiceStatusFeed::Ask() {
    if (m_askedAt.isValid()) {
        // The request waits on: a late answer is still taken, and the
        // connection is kept, since a new one to a service that does not
        // answer could itself wait (on Windows, for a free pipe). A service
        // that ends closes it, and the next tick connects again.
        if (m_askedAt.elapsed() >= kAnswerWithinMs) {
            // With kAnswerWithinMs at 3000 this reads "no answer within 3 s", recorded again on
            // every tick while the wait goes on.
            m_status.RecordRemoteSilent("no answer within " + std::to_string(kAnswerWithinMs / 1000) + " s");
        }
        return;
    }
    if (m_socket.state() == QLocalSocket::UnconnectedState) {
        // A fresh reader keeps leftover bytes of an earlier connection from joining the new
        // stream.
        m_reader = ServiceFrameReader{};
        m_socket.connectToServer(m_name);  // asks once connected
        return;
    }
    // While connecting, the connected signal calls Ask again.
    if (m_socket.state() != QLocalSocket::ConnectedState) return;
    // Clearing both halves keeps an answer to an earlier request from pairing with one to this
    // request.
    m_answer.reset();
    m_groups.reset();
    m_askedAt.start();
    // The status, and the groups for the codes each group gives its clocks.
    for (const ServiceMessage& request :
         {ServiceMessage{StatusRequestMessage{}}, ServiceMessage{GroupsRequestMessage{}}}) {
        const std::vector<uint8_t> frame = EncodeServiceMessage(request);
        m_socket.write(reinterpret_cast<const char*>(frame.data()), static_cast<qint64>(frame.size()));
    }
    m_socket.flush();
}

void ServiceStatusFeed::Read() {
    const QByteArray bytes = m_socket.readAll();
    m_reader.Feed(
        std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())));
    // One read may hold several frames or only part of one; the loop takes the whole frames, and
    // the reader keeps the rest.
    while (std::optional<DecodeResult> next = m_reader.Next()) {
        if (const auto* error = std::get_if<DecodeError>(&*next)) {
            Silent("its answer is not understood: " + error->Text);
            m_socket.abort();
            return;
        }
        ServiceMessage& message = std::get<ServiceMessage>(*next);
        if (auto* status = std::get_if<StatusMessage>(&message)) {
            m_answer = std::move(*status);
        } else if (auto* groups = std::get_if<GroupsMessage>(&message)) {
            m_groups = std::move(*groups);
        } else if (const auto* refused = std::get_if<RefusedMessage>(&message)) {
            Silent("it refused the request: " + Latin1ToUtf8(refused->Reason));
            m_socket.abort();
            return;
        }
    }
    // Both answers must be in, and a request must still be waiting: answers that arrive after
    // Silent or Stop are dropped.
    if (!m_answer || !m_groups || !m_askedAt.isValid()) return;
    m_askedAt.invalidate();
    // The model's current snapshot is passed in alongside the two answers.
    m_status.Load(SnapshotOfService(*m_answer, m_groups->Groups, m_status.Snapshot()));
    m_answer.reset();
    m_groups.reset();
}

void ServiceStatusFeed::Silent(const std::string& problem) {
    m_askedAt.invalidate();
    m_status.RecordRemoteSilent(problem);
}
