#pragma once

// Receiving what a real sender broadcasts, for the tests that run one inside
// a private network namespace (loopback only).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>
#include <memory>

#include "tests/e2e/received_packet.h"

// True where the loopback interface is the only one: the only place where a
// test may make a sender broadcast.
inline bool InPrivateNetwork() {
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    return interfaces.size() == 1 && interfaces[0].flags().testFlag(QNetworkInterface::IsLoopBack);
}

class PacketReceiver {
public:
    // Listens on the port beside the sender; false outside a private network
    // or when the port cannot be bound.
    bool Bind(quint16 port) {
        return InPrivateNetwork() && m_socket.bind(QHostAddress::AnyIPv4, port, QUdpSocket::ShareAddress);
    }

    // The packets received until `count` came or the time is up; events are
    // processed meanwhile, so the sender's timer runs in this process too.
    // Datagrams that are not 50 bytes are passed over.
    QList<ReceivedPacket> Receive(int count, int timeoutMs = 6000) {
        QList<ReceivedPacket> packets;
        QElapsedTimer timer;
        timer.start();
        while (packets.size() < count && timer.elapsed() < timeoutMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            while (m_socket.hasPendingDatagrams()) {
                if (auto packet = ReceivedPacket::From(m_socket.receiveDatagram().data()))
                    packets.append(*packet);
            }
        }
        return packets;
    }

    // Drops what has come so far.
    void Drain() {
        while (m_socket.hasPendingDatagrams()) m_socket.receiveDatagram();
    }

private:
    QUdpSocket m_socket;
};
