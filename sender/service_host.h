#pragma once

#include <QLocalServer>
#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/group_table.h"
#include "link/service_messages.h"
#include "platform/settings_store.h"

class QLocalSocket;
class QThread;

// The local socket of the service for one settings store: in the user's
// runtime folder, named after the store, open to that user only.
[[nodiscard]] QString ServiceSocketName(const QString& storeLocation);

// What a window and the service say to each other first.
[[nodiscard]] std::string ProgramHelloText();

// The service's side of the local socket. A window (its editor) hands groups
// over; each one is put into the hand-off cell when the cell is free, and the
// window hears that it was taken after the tick that took it.
class ServiceHost : public QObject {
    Q_OBJECT
public:
    // `panel` reads the service's current status panel text.
    ServiceHost(ClockTables& tables, std::function<std::string(int)> panel);
    ~ServiceHost() override;

    // False (logged) when another service already answers on the name or the
    // socket cannot be made.
    bool Listen(const QString& name);
    // The socket open to the owner's group as well (a system service's), not to the owner alone.
    void SetGroupAccess(bool group);
    // After every tick of the sender: answers for the group it took, hands the next one over.
    void AfterTick();
    // Tells every window that a status panel changed.
    void PanelChanged(int panel, const std::string& text);
    // Imports go into this store (the service's own) before they go to the sender.
    void SetStore(SettingsStore* store) { m_store = store; }
    // A system service: it stores the groups its windows hand over (they
    // cannot write its store), and takes a window's commands to the clocks
    // only once the window gave the manufacturing password, which it checks
    // against the hash in its own store.
    void SetSystemRules(bool system) { m_system = system; }
    // Answers status requests; they need no greeting, and are not logged.
    void SetStatusAnswer(std::function<StatusMessage()> answer) { m_statusAnswer = std::move(answer); }

private:
    struct Editor {
        QPointer<QLocalSocket> Socket;
        ServiceFrameReader Reader;
        bool Greeted = false;
        bool Unlocked = false;  // gave the manufacturing password
        bool Checking = false;  // its password is being checked
    };
    struct Waiting {
        QPointer<QLocalSocket> Socket;
        HandOffMessage HandOff;
    };

    void Accept();
    void Read(Editor& editor);
    void Refuse(Editor& editor, const std::string& reason);
    void Send(QLocalSocket* socket, const ServiceMessage& message);
    void StartNext();
    // False when refused: the connection is going.
    bool Import(Editor& editor, const ImportGroupsMessage& import);
    void CheckPassword(Editor& editor, const std::string& password);
    [[nodiscard]] Editor* EditorOf(const QLocalSocket* socket) const;

    ClockTables& m_tables;
    std::function<std::string(int)> m_panel;
    std::function<StatusMessage()> m_statusAnswer;
    SettingsStore* m_store = nullptr;
    bool m_system = false;
    std::vector<std::unique_ptr<QThread>> m_checks;
    QLocalServer m_server;
    bool m_groupAccess = false;
    std::vector<std::unique_ptr<Editor>> m_editors;
    std::deque<Waiting> m_waiting;
    std::optional<Waiting> m_inCell;
    bool m_toldBusy = false;
    bool m_toldFailure = false;
};
