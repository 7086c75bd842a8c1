#pragma once

// A real `velmkronvex --service UDP<port>` for the tests of a window that
// edits for a service: started, ready once its local socket answers, what it
// logs kept, and stopped as a service manager stops it.

#include <QByteArray>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QString>
#include <QTest>
#include <memory>

class ServiceProcess {
public:
    // Starts the service and waits until its socket answers; what went wrong,
    // or an empty text.
    [[nodiscard]] QString Start(const QString& program, quint16 port, const QString& socketName) {
        Stop();
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(m_process.get(), &QProcess::readyReadStandardError, m_process.get(),
                         [this] { log += m_process->readAllStandardError(); });
        m_process->start(program, {"--service", QStringLiteral("UDP%1").arg(port)});
        if (!m_process->waitForStarted()) return "the service did not start: " + m_process->errorString();
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            QLocalSocket probe;
            probe.connectToServer(socketName);
            if (probe.waitForConnected(200)) return {};
            if (waited.elapsed() >= 10000)
                return "the service did not open its socket: " + QString::fromUtf8(log);
            QTest::qWait(100);
        }
    }

    // SIGTERM, and SIGKILL when it has not ended within 10 s.
    void Stop() {
        if (!m_process) return;
        m_process->terminate();
        if (!m_process->waitForFinished(10000)) m_process->kill();
        m_process.reset();
    }

    [[nodiscard]] QProcess& Process() { return *m_process; }

    ~ServiceProcess() { Stop(); }

    QByteArray log;  // what the service wrote on stderr, from every start

private:
    std::unique_ptr<QProcess> m_process;
};
