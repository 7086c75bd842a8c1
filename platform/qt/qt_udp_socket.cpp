#include "qt_udp_socket.h"

#include <QHostAddress>
#include <cerrno>
#include <cstring>

void QtUdpSocket::SetRemotePort(int32_t port) {
    m_remotePort = port;
}

void QtUdpSocket::SetRemoteAddress(const Ipv4Address& address) {
    m_remoteAddress =
        QHostAddress(static_cast<quint32>(address[0]) << 24 | static_cast<quint32>(address[1]) << 16 |
                     static_cast<quint32>(address[2]) << 8 | address[3]);
}

void QtUdpSocket::Close() {
    m_socket.close();
}

std::optional<std::string> QtUdpSocket::Bind() {
    // An IPv4 socket, so that the limited broadcast address can be reached.
    // Qt turns on SO_BROADCAST for every UDP socket it creates.
    if (m_socket.state() == QAbstractSocket::BoundState) return std::nullopt;
    if (!m_socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0)) {
        return m_socket.errorString().toLatin1().toStdString();
    }
    return std::nullopt;
}

std::optional<std::string> QtUdpSocket::Send(std::span<const uint8_t> bytes) {
    if (const auto failure = Bind()) return failure;
    const auto size = static_cast<qint64>(bytes.size());
    errno = 0;
    const qint64 sent = m_socket.writeDatagram(reinterpret_cast<const char*>(bytes.data()), size,
                                               m_remoteAddress, static_cast<quint16>(m_remotePort));
    // Qt words most refusals as "Unable to send a message"; the system's own
    // reason ("Network is unreachable") tells the operator what to fix.
    const int reason = errno;
    if (sent == size) return std::nullopt;
    if (reason != 0) return std::string(std::strerror(reason));
    return m_socket.errorString().toLatin1().toStdString();
}
