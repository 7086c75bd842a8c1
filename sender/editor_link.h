#pragma once

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QObject>
#include <QTimer>
#include <optional>
#include <string>

#include "core/group_table.h"
#include "link/service_messages.h"
#include "platform/message_box.h"
#include "platform/status_panels.h"

// Panel 2 of a window that edits for a service: the service's own panel 2 follows.
inline constexpr const char* kServicePanelPrefix = "Service: ";
// Panel 1 once the service has gone.
inline constexpr const char* kServiceGoneText = "Service Stopped: Nothing Is Sent";
// Shown at the first hand-off after the service has gone.
inline constexpr const char* kServiceGoneMessage =
    "The service that sends to the clocks is not running.\r"
    "The applied groups are saved and are sent when the service runs again;\r"
    "commands to the clocks are not sent.";

// The window's side of the local socket to the service: the window's
// hand-offs go to the service, and a hand-off ends when the service's sender
// has taken the group. The service's panels 1 and 2 show in the window.
class EditorLink : public QObject {
    Q_OBJECT
public:
    EditorLink(ClockTables& tables, StatusPanels& panels, MessageBoxes& boxes, QString name);
    ~EditorLink() override;

    // Reaches the service and greets it, waiting a moment for the answer.
    // False when no service answers, or when it refuses this window (a box
    // then says why).
    [[nodiscard]] bool Connect();
    // Each tick of the window's timer: hands a waiting group to the service.
    void Tick();
    [[nodiscard]] bool Connected() const { return m_greeted; }
    // A system service checks the manufacturing password against its own
    // hash: true when it says the password is right. Waits for its answer
    // while events are processed; false when the service has gone.
    [[nodiscard]] bool CheckPassword(const QString& password);

private:
    void Read();
    bool Handle(const DecodeResult& result);
    void Lost();
    void Complete();
    void Write(const ServiceMessage& message);
    void TellGone();

    ClockTables& m_tables;
    StatusPanels& m_panels;
    MessageBoxes& m_boxes;
    QString m_name;
    QLocalSocket m_socket;
    ServiceFrameReader m_reader;
    QTimer m_reconnect;
    bool m_greeted = false;
    bool m_refused = false;
    int16_t m_inFlight = -1;
    QElapsedTimer m_handedAt;
    bool m_telling = false;
    std::optional<bool> m_unlocked;  // the service's answer to the last password
};
