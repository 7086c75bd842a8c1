#include "service.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>

#include "core/modMain.h"
#include "link/link_setup.h"
#include "link/service_metrics.h"
#include "link/service_status.h"
#include "platform/qt/qt_clocks.h"
#include "platform/qt/qt_latin1.h"
#include "platform/qt/qt_settings_store.h"
#include "platform/system/system_clock_health.h"
#include "programs_common/event_log.h"
#include "sender/frmComm.h"
#include "sender/service_host.h"
#include "sender/service_place.h"

void ServicePanels::SetPanelText(int panel, const std::string& text) {
    const auto known = m_texts.find(panel);
    if (known != m_texts.end() && known->second == text) return;
    m_texts[panel] = text;
    if (panel == 1) {
        if (const std::optional<std::string> line = m_log.Note(text))
            qCInfo(lcService).noquote() << LogText(*line);
    }
    if ((panel == 1 || panel == 2) && m_onChange) m_onChange(panel, text);
}

std::string ServicePanels::Text(int panel) const {
    const auto known = m_texts.find(panel);
    return known == m_texts.end() ? std::string() : known->second;
}

MessageAnswer LoggingMessageBoxes::Show(const MessageRequest& request) {
    if (request.icon == MessageIcon::Critical || request.icon == MessageIcon::Exclamation)
        qCWarning(lcService).noquote() << LogText(request.text);
    else
        qCInfo(lcService).noquote() << LogText(request.text);
    return request.defaultButton;
}

namespace {

// The system store belongs to the link named exactly as the program reads it.
std::string SystemLink(const std::string& argument) {
    const std::optional<LinkChoice> choice = ParseLinkArgument(argument);
    return choice ? LinkArgumentText(*choice) : std::string();
}

}  // namespace

Service::Service(std::string argument, ServiceOptions options)
    : m_argument(std::move(argument)),
      m_options(options),
      m_settings(std::make_unique<QtSettingsStore>(
          options.System && SystemLink(m_argument) == m_argument ? SystemStoreFile(m_argument) : QString())),
      m_clocks(std::make_unique<QtClocks>()),
      m_clockHealth(std::make_unique<SystemClockHealth>()) {}

Service::~Service() {
    // The last figures, as the service leaves them.
    if (m_metricsTimer) {
        m_metricsTimer->stop();
        WriteMetrics();
    }
    if (m_comm && m_comm->Sending()) qCInfo(lcService) << "Stopped; the line is released";
    m_listenAgain.reset();
    m_panels.SetOnChange(nullptr);
    m_comm.reset();
    m_host.reset();
}

bool Service::Start() {
    if (m_options.System && SystemLink(m_argument) != m_argument) {
        const std::string link = SystemLink(m_argument);
        qCCritical(lcService).noquote()
            << QStringLiteral(
                   "A system service is named after its link as the program reads it: %1, not \"%2\".")
                   .arg(QString::fromStdString(link.empty() ? std::string("UDP5000 or COM1") : link),
                        FromLatin1(m_argument.c_str()));
        return false;
    }
    if (m_options.System) {
        // No user session gives a system service a runtime folder of its own: it keeps
        // one in its runtime directory, closed to the group that may use its socket.
        const QString folder = SystemPrivateRuntimeFolder(m_argument);
        if (!QDir().mkpath(folder) ||
            !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            qCCritical(lcService).noquote()
                << "The runtime folder" << folder
                << "cannot be made; the runtime directory of the service is missing";
            return false;
        }
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    }
    FillGroupTables(m_tables, *m_settings);
    qCInfo(lcService).noquote() << "Starting with the settings in"
                                << QString::fromStdString(m_settings->FileName());
    m_startedMs = QDateTime::currentMSecsSinceEpoch();
    m_comm = std::make_unique<frmComm>(m_tables, *m_settings, m_panels, m_boxes, *m_clocks);
    // Panel 1 says only which clock a write failed for; the log adds the system's reason, once
    // when writes start failing and once when they get through again.
    m_status.SetEventSink([](const LinkEvent& event) {
        if (event.Kind == LinkEventKind::WriteFailed || event.Kind == LinkEventKind::WriteRecovered)
            LogLinkEvent(event);
    });
    m_comm->AttachStatus(m_status);
    if (const std::optional<UdpAddress> address = ParseUdpAddress(m_options.Broadcast))
        m_comm->SetUdpAddress(*address);
    // The round is known before its first packet, also while the line does not send.
    m_status.CountCycle(m_tables.SendGroups);
    if (!m_comm->LoadService(m_argument)) return false;

    // Windows for the same settings hand their groups over through the host.
    // Before the link is open the windows still learn which link the service is for.
    const std::string link = LinkPanelText(*ParseLinkArgument(m_argument));
    m_host = std::make_unique<ServiceHost>(m_tables, [this, link](int panel) {
        const std::string text = m_panels.Text(panel);
        return panel == 2 && text.empty() ? link : text;
    });
    m_host->SetStore(m_settings.get());
    m_host->SetSystemRules(m_options.System);
    m_host->SetStatusAnswer([this] { return CurrentStatus(); });
    m_panels.SetOnChange([this](int panel, const std::string& text) { m_host->PanelChanged(panel, text); });
    m_comm->SetAfterTick([this] { m_host->AfterTick(); });
    // Only the service that holds the line takes the windows' hand-offs; one
    // that waits for the line starts listening once it holds it.
    // A system service has a socket of its own and answers also while it waits for its line.
    const QString name = m_options.System ? SystemSocketPath(m_argument)
                                          : ServiceSocketName(QString::fromStdString(m_settings->FileName()));
    m_host->SetGroupAccess(m_options.System);
    const auto mayListen = [this] { return m_options.System || m_comm->HoldsLine(); };
    m_listenAgain = std::make_unique<QTimer>();
    m_listenAgain->setInterval(1000);
    QObject::connect(m_listenAgain.get(), &QTimer::timeout, [this, name, mayListen] {
        if (mayListen() && m_host->Listen(name)) m_listenAgain->stop();
    });
    if (!mayListen() || !m_host->Listen(name)) m_listenAgain->start();

    if (!m_options.MetricsFile.empty()) {
        m_metricsTimer = std::make_unique<QTimer>();
        m_metricsTimer->setInterval(kMetricsIntervalMs);
        QObject::connect(m_metricsTimer.get(), &QTimer::timeout, [this] { WriteMetrics(); });
        m_metricsTimer->start();
        WriteMetrics();
    }
    return true;
}

StatusMessage Service::CurrentStatus() {
    return BuildStatusMessage(m_status, m_comm->LineNow(), m_clockHealth->ReadClockHealth(),
                              QDateTime::currentMSecsSinceEpoch(), m_startedMs);
}

// Replaced whole (a new file renamed over the old one), so that the collector
// never reads half of it; readable by all, as the node exporter runs as its own user.
void Service::WriteMetrics() {
    const std::string text = MetricsText(CurrentStatus());
    QSaveFile file(QString::fromLocal8Bit(m_options.MetricsFile.c_str()));
    std::optional<std::string> fault;
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther) ||
        file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !file.commit()) {
        fault = file.errorString().toStdString();
    }
    if (m_metricsLogged && fault == m_metricsFault) return;
    m_metricsLogged = true;
    if (fault) {
        qCWarning(lcService).noquote()
            << "The metrics cannot be written to" << QString::fromLocal8Bit(m_options.MetricsFile.c_str())
            << ":" << QString::fromStdString(*fault);
    } else {
        qCInfo(lcService).noquote() << "Metrics go to"
                                    << QString::fromLocal8Bit(m_options.MetricsFile.c_str()) << "every"
                                    << kMetricsIntervalMs / 1000 << "s";
    }
    m_metricsFault = fault;
}
