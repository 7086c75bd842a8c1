#pragma once

#include <QHostAddress>
#include <QUdpSocket>

#include "platform/udp_socket.h"

// Broadcasts datagrams to 255.255.255.255 (or sends them to another address
// given) from a system-chosen local port.
class QtUdpSocket : public UdpSocket {
public:
    QtUdpSocket() = default;
    QtUdpSocket(const QtUdpSocket&) = delete;
    QtUdpSocket& operator=(const QtUdpSocket&) = delete;

    void SetRemotePort(int32_t port) override;
    void SetRemoteAddress(const Ipv4Address& address) override;
    std::optional<std::string> Send(std::span<const uint8_t> bytes) override;

    [[nodiscard]] int32_t RemotePort() const { return m_remotePort; }
    void Close();

private:
    [[nodiscard]] std::optional<std::string> Bind();

    QUdpSocket m_socket;
    int32_t m_remotePort = 0;
    QHostAddress m_remoteAddress{QHostAddress::Broadcast};
};
