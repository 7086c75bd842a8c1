// The status window's feed from a service, against a scripted service on a
// local socket: it asks about once a second while the watched window is
// shown and nothing while hidden, loads each answer, and records why a
// service that does not answer, refuses or answers what it cannot read is
// silent, keeping what it loaded before.

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <memory>

#include "link/clock_status.h"
#include "link/service_status.h"
#include "sender/service_status_feed.h"

namespace {

constexpr int64_t kAnsweredMs = 1'777'629'601'000;  // 2026-05-01 10:00:01.000 UTC

QByteArray Frame(const ServiceMessage& message) {
    const std::vector<uint8_t> bytes = EncodeServiceMessage(message);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// The service's side, answering each request as the test says.
class ScriptedService : public QObject {
public:
    enum class Answer { Status, Nothing, Refusal, Garbage, Held };

    explicit ScriptedService(const QString& name) {
        QLocalServer::removeServer(name);
        m_listening = m_server.listen(name);
        connect(&m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* socket = m_server.nextPendingConnection()) {
                ++connections;
                connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
            }
        });
    }
    [[nodiscard]] bool Listening() const { return m_listening; }
    void Close() { m_server.close(); }

    // A service that hung and goes on: what it was asked while held is answered now.
    void Release() {
        answer = Answer::Status;
        for (; m_held > 0; --m_held) AnswerInFull(m_heldBy);
        if (m_heldBy) m_heldBy->flush();
    }

    Answer answer = Answer::Status;
    int statusRequests = 0;
    int connections = 0;

private:
    void Read(QLocalSocket* socket) {
        const QByteArray bytes = socket->readAll();
        m_reader.Feed(std::span(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                static_cast<size_t>(bytes.size())));
        while (const std::optional<DecodeResult> next = m_reader.Next()) {
            const auto* message = std::get_if<ServiceMessage>(&*next);
            if (!message) return;
            if (std::holds_alternative<StatusRequestMessage>(*message)) {
                ++statusRequests;
                if (answer == Answer::Held) {
                    ++m_held;
                    m_heldBy = socket;
                }
                if (answer == Answer::Refusal)
                    socket->write(Frame(RefusedMessage{"this service keeps no status"}));
                if (answer == Answer::Garbage) socket->write(QByteArray("\0\0\0\4XXXX", 8));
                if (answer == Answer::Status) socket->write(Frame(Status()));
            } else if (std::holds_alternative<GroupsRequestMessage>(*message) && answer == Answer::Status) {
                socket->write(Frame(GroupsMessage{Groups()}));
            }
        }
        socket->flush();
    }
    void AnswerInFull(QLocalSocket* socket) {
        socket->write(Frame(Status()));
        socket->write(Frame(GroupsMessage{Groups()}));
    }
    static GroupTable Groups() {
        GroupTable groups{};
        groups[3].ZoneIndex = 8;
        groups[3].DaylightIndex = 30;
        return groups;
    }
    static StatusMessage Status() {
        StatusMessage status;
        status.Link = "UDP5000";
        status.Line = "UDP:5000";
        status.NowMs = kAnsweredMs;
        status.StartedMs = kAnsweredMs - 60'000;
        status.Progress = {4, 1, 1, kAnsweredMs - 333, 333};
        StatusClock clock;
        clock.Clock = 7;
        clock.RoundGroup = 3;
        clock.Record.Sent = true;
        clock.Record.Group = 3;
        clock.Record.WhenMs = kAnsweredMs - 100;
        clock.Record.Text.fill(' ');
        status.Clocks = {clock};
        return status;
    }

    QLocalServer m_server;
    ServiceFrameReader m_reader;
    bool m_listening = false;
    int m_held = 0;
    QPointer<QLocalSocket> m_heldBy;
};

}  // namespace

class ServiceStatusFeedTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void AsksWhileShownAndLoadsEachAnswer();
    void ServiceThatDoesNotAnswerIsSilent_data();
    void ServiceThatDoesNotAnswerIsSilent();
    void ALateAnswerIsTakenOnTheSameConnection();
    void ShownAgainItIsAskedAgain();

private:
    [[nodiscard]] const RemoteSender& Remote() const { return m_status.Snapshot().Remote; }

    QTemporaryDir m_folder{QDir::tempPath() + "/vk-feed-XXXXXX"};
    QString m_name;
    ClockStatus m_status;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<ScriptedService> m_service;
};

void ServiceStatusFeedTest::init() {
    QVERIFY(m_folder.isValid());
    m_name = m_folder.filePath(QStringLiteral("s.sock"));
    m_status = ClockStatus{};
    m_service = std::make_unique<ScriptedService>(m_name);
    QVERIFY(m_service->Listening());
    m_window = std::make_unique<QWidget>();
    new ServiceStatusFeed(m_status, m_name, m_window.get());
}

void ServiceStatusFeedTest::cleanup() {
    m_window.reset();
    m_service.reset();
}

void ServiceStatusFeedTest::AsksWhileShownAndLoadsEachAnswer() {
    // Nothing while the window was never shown.
    QTest::qWait(1200);
    QCOMPARE(m_service->statusRequests, 0);
    QCOMPARE(Remote().Source, RemoteSender::State::Local);

    m_window->show();
    QTRY_COMPARE(Remote().Source, RemoteSender::State::Answering);
    QCOMPARE(Remote().Line, "UDP:5000");
    QCOMPARE(Remote().AnsweredMs, kAnsweredMs);
    QVERIFY(m_status.InCycle().test(7));
    QCOMPARE(m_status.CycleGroup(7), 3);
    // The group's codes come from the service's groups.
    QCOMPARE(m_status.Snapshot().Groups[3].ZoneIndex, 8);
    QCOMPARE(m_status.Snapshot().Groups[3].Clocks, 1);
    // Again and again while shown, never more than about once a second.
    const int first = m_service->statusRequests;
    QElapsedTimer asking;
    asking.start();
    QTRY_VERIFY(m_service->statusRequests >= first + 2);
    QTest::qWait(1000);
    const int asked = m_service->statusRequests - first;
    QVERIFY2(asked <= asking.elapsed() / ServiceStatusFeed::kAskEveryMs + 1,
             qPrintable(QString::number(asked)));

    // Hidden: no more requests.
    m_window->hide();
    QTest::qWait(100);
    const int hidden = m_service->statusRequests;
    QTest::qWait(2200);
    QCOMPARE(m_service->statusRequests, hidden);
}

void ServiceStatusFeedTest::ServiceThatDoesNotAnswerIsSilent_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("problem");
    using A = ScriptedService::Answer;
    QTest::newRow("gone") << int(A::Status) << true << "it is not running";
    QTest::newRow("no answer") << int(A::Nothing) << false << "no answer within 3 s";
    QTest::newRow("refused") << int(A::Refusal) << false
                             << "it refused the request: this service keeps no status";
    QTest::newRow("not understood") << int(A::Garbage) << false
                                    << "its answer is not understood: not a VelmKronvex-M message";
}

void ServiceStatusFeedTest::ServiceThatDoesNotAnswerIsSilent() {
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(QString, problem);
    m_window->show();
    QTRY_COMPARE(Remote().Source, RemoteSender::State::Answering);
    // What the last answer showed stays, to be read as not current.
    if (closed) {
        m_service.reset();
    } else {
        m_service->answer = static_cast<ScriptedService::Answer>(answer);
    }
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(Remote().Problem), problem, 6000);
    QCOMPARE(Remote().Source, RemoteSender::State::Silent);
    QCOMPARE(Remote().AnsweredMs, kAnsweredMs);
    QVERIFY(m_status.InCycle().test(7));
}

// A service that hangs and goes on: silent after the wait, then followed
// again from its late answer, without a second connection (a new one to a
// hung service could itself wait).
void ServiceStatusFeedTest::ALateAnswerIsTakenOnTheSameConnection() {
    m_window->show();
    QTRY_COMPARE(Remote().Source, RemoteSender::State::Answering);
    m_service->answer = ScriptedService::Answer::Held;
    QTRY_COMPARE_WITH_TIMEOUT(Remote().Source, RemoteSender::State::Silent, 6000);
    QCOMPARE(Remote().Problem, std::string("no answer within 3 s"));
    // Asked once and waited on, not asked again and again.
    QCOMPARE(m_service->statusRequests, 2);
    m_service->Release();
    QTRY_COMPARE(Remote().Source, RemoteSender::State::Answering);
    QCOMPARE(m_service->connections, 1);
}

// Shown again: until the service answers, what shows is its earlier answer, said to be that.
void ServiceStatusFeedTest::ShownAgainItIsAskedAgain() {
    m_window->show();
    QTRY_COMPARE(Remote().Source, RemoteSender::State::Answering);
    m_window->hide();
    m_service->answer = ScriptedService::Answer::Nothing;
    m_window->show();
    QCOMPARE(Remote().Source, RemoteSender::State::Asking);
    QCOMPARE(Remote().AnsweredMs, kAnsweredMs);
}

QTEST_MAIN(ServiceStatusFeedTest)
#include "service_status_feed_test.moc"
