/*
 * Makes one blocking round trip to a service over a local socket. It connects, writes every
 * request as an encoded frame, then reads frames until the caller's predicate accepts one, a
 * refusal or decoding error arrives, the service hangs up, or time runs out. The same timeoutMs
 * bounds the connection wait and, separately, the reading loop, so the call can take up to about
 * twice that long.
 */
#include "service_client.h"

#include <QElapsedTimer>
#include <QLocalSocket>

ServiceReply AskService(const QString& socket, const std::vector<ServiceMessage>& requests,
                        const std::function<bool(const ServiceMessage&)>& isAnswer, int timeoutMs) {
    ServiceReply reply;
    QLocalSocket connection;
    connection.connectToServer(socket);
    if (!connection.waitForConnected(timeoutMs)) {
        // A permission failure on the socket is told apart from there being no service; every
        // other connection error counts as no service.
        reply.Result = connection.error() == QLocalSocket::SocketAccessError
                           ? ServiceReply::Outcome::Denied
                           : ServiceReply::Outcome::NoService;
        reply.Text = connection.errorString().toStdString();
        return reply;
    }
    for (const ServiceMessage& request : requests) {
        const std::vector<uint8_t> frame = EncodeServiceMessage(request);
        connection.write(reinterpret_cast<const char*>(frame.data()), static_cast<qint64>(frame.size()));
    }
    connection.flush();

    ServiceFrameReader reader;
    QElapsedTimer waited;
    waited.start();
    // The reply starts as a timeout, so leaving the loop by time or by a closed connection returns
    // NoAnswer; 5000 ms gives "no answer within 5 s", 1500 gives "1 s" as the division truncates.
    reply.Result = ServiceReply::Outcome::NoAnswer;
    reply.Text = "no answer within " + std::to_string(timeoutMs / 1000) + " s";
    while (waited.elapsed() < timeoutMs) {
        const int left = static_cast<int>(timeoutMs - waited.elapsed());
        // Bytes already buffered are read without waiting, and the wait is at least 1 ms so a
        // nearly spent budget never becomes a zero wait.
        if (connection.bytesAvailable() == 0 && !connection.waitForReadyRead(std::max(left, 1))) {
            if (connection.state() != QLocalSocket::ConnectedState) {
                reply.Text = "the service closed the connection without an answer";
                break;
            }
            continue;
        }
        const QByteArray bytes = connection.readAll();
        reader.Feed(std::span(reinterpret_cast<const uint8_t*>(bytes.constData()),
                              static_cast<size_t>(bytes.size())));
        while (std::optional<DecodeResult> next = reader.Next()) {
            if (const auto* error = std::get_if<DecodeError>(&*next)) {
                reply.Result = error->Fault == DecodeFault::OtherVersion ? ServiceReply::Outcome::OtherVersion
                                                                         : ServiceReply::Outcome::NoAnswer;
                reply.Text = error->Text;
                return reply;
            }
            ServiceMessage& message = std::get<ServiceMessage>(*next);
            if (const auto* refused = std::get_if<RefusedMessage>(&message)) {
                reply.Result = ServiceReply::Outcome::Refused;
                reply.Text = refused->Reason;
                return reply;
            }
            if (isAnswer(message)) {
                reply.Result = ServiceReply::Outcome::Answered;
                reply.Message = std::move(message);
                reply.Text.clear();
                return reply;
            }
        }
    }
    return reply;
}
