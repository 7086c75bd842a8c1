// The yardstick of the service benchmark: a bare QCoreApplication with one
// QUdpSocket sending a 50-byte datagram to the broadcast address on a 333 ms
// QTimer, and nothing else.
//   usage: vk_bare_sender PORT
#include <QCoreApplication>
#include <QHostAddress>
#include <QTimer>
#include <QUdpSocket>
#include <csignal>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto port = static_cast<quint16>(argc > 1 ? QString::fromLatin1(argv[1]).toUInt() : 5000);
    std::signal(SIGTERM, [](int) { QCoreApplication::quit(); });
    QUdpSocket socket;
    QByteArray packet(50, '\0');
    packet[0] = 41;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout,
                     [&] { socket.writeDatagram(packet, QHostAddress(QHostAddress::Broadcast), port); });
    timer.start(333);
    return QCoreApplication::exec();
}
