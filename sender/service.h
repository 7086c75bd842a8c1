#pragma once

#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/group_table.h"
#include "link/clock_status.h"
#include "link/service_link.h"
#include "link/service_messages.h"
#include "platform/message_box.h"
#include "platform/status_panels.h"

class ClockHealthService;
class frmComm;
class QtClocks;
class QtSettingsStore;
class ServiceHost;

// The status panels of a sender without a window: kept for its editors,
// panel 1 logged whenever its kind of text changes.
class ServicePanels : public StatusPanels {
public:
    void SetPanelText(int panel, const std::string& text) override;
    [[nodiscard]] std::string Text(int panel) const;
    // Runs on every change of panel 1 or 2.
    void SetOnChange(std::function<void(int, const std::string&)> onChange) {
        m_onChange = std::move(onChange);
    }

private:
    std::map<int, std::string> m_texts;
    PanelChangeLog m_log;
    std::function<void(int, const std::string&)> m_onChange;
};

// What a window would show in a message box goes to the log with the same
// text; the answer is the box's default button.
class LoggingMessageBoxes : public MessageBoxes {
public:
    MessageAnswer Show(const MessageRequest& request) override;
};

// How a service is run, beyond its link argument.
struct ServiceOptions {
    // The system service of the link: its store in the state directory, its
    // socket in the runtime directory, open to the group's members.
    bool System = false;
    // UDP packets to this IPv4 address; empty for the broadcast address.
    std::string Broadcast;
    // The Prometheus textfile written every 15 s and at the end; empty for none.
    std::string MetricsFile;
};

// The sender alone: the groups as start-up loads them, the link from the
// argument, and the local socket through which windows hand their groups over.
class Service {
public:
    explicit Service(std::string argument, ServiceOptions options = {});
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // False when the argument is not recognized (the message is logged).
    [[nodiscard]] bool Start();

private:
    [[nodiscard]] StatusMessage CurrentStatus();
    void WriteMetrics();

    std::string m_argument;
    ServiceOptions m_options;
    ClockTables m_tables;
    std::unique_ptr<QtSettingsStore> m_settings;
    std::unique_ptr<QtClocks> m_clocks;
    ServicePanels m_panels;
    LoggingMessageBoxes m_boxes;
    // Outlives the sender that fills it: gives failed writes their reason in
    // the log, and answers status requests.
    ClockStatus m_status;
    std::unique_ptr<ClockHealthService> m_clockHealth;
    int64_t m_startedMs = 0;
    std::unique_ptr<frmComm> m_comm;
    std::unique_ptr<ServiceHost> m_host;
    std::unique_ptr<QTimer> m_listenAgain;
    std::unique_ptr<QTimer> m_metricsTimer;
    // The outcome of the last metrics write: each change is logged once.
    std::optional<std::string> m_metricsFault;
    bool m_metricsLogged = false;
};
