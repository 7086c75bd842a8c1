#pragma once

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QObject>
#include <QTimer>
#include <optional>
#include <string>

#include "link/service_messages.h"

class ClockStatus;

// Fills a status model from the service that sends for this window, while a
// watched window (the clock status window) is shown: about once a second it
// asks the service for its status and its groups over the service's local
// socket, without waiting for the answer, and loads the answer into the
// model. A service that does not answer within a few seconds, or has gone,
// is recorded as silent, with the reason; what the model holds stays.
class ServiceStatusFeed : public QObject {
public:
    ServiceStatusFeed(ClockStatus& status, QString socketName, QObject* watched);
    ~ServiceStatusFeed() override;

    static constexpr int kAskEveryMs = 1000;
    // An answer that takes longer counts as none.
    static constexpr int kAnswerWithinMs = 3000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Start();
    void Stop();
    void Ask();
    void Read();
    void Silent(const std::string& problem);

    ClockStatus& m_status;
    QString m_name;
    QLocalSocket m_socket;
    ServiceFrameReader m_reader;
    QTimer m_timer;
    QElapsedTimer m_askedAt;  // valid while a request waits for its answer
    std::optional<StatusMessage> m_answer;
    std::optional<GroupsMessage> m_groups;
};
