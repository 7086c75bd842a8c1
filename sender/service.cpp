#include "service.h"

#include <QLoggingCategory>

#include "core/modMain.h"
#include "link/link_setup.h"
#include "platform/qt/qt_clocks.h"
#include "platform/qt/qt_settings_store.h"
#include "programs_common/event_log.h"
#include "sender/frmComm.h"
#include "sender/service_host.h"

namespace {

QString LogText(const std::string& text) {
    QString line = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    line.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return line;
}

}  // namespace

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

Service::Service(std::string argument)
    : m_argument(std::move(argument)),
      m_settings(std::make_unique<QtSettingsStore>()),
      m_clocks(std::make_unique<QtClocks>()) {}

Service::~Service() {
    if (m_comm && m_comm->Sending()) qCInfo(lcService) << "Stopped; the line is released";
    m_listenAgain.reset();
    m_panels.SetOnChange(nullptr);
    m_comm.reset();
    m_host.reset();
}

bool Service::Start() {
    FillGroupTables(m_tables, *m_settings);
    qCInfo(lcService).noquote() << "Starting with the settings in"
                                << QString::fromStdString(m_settings->FileName());
    m_comm = std::make_unique<frmComm>(m_tables, *m_settings, m_panels, m_boxes, *m_clocks);
    // Panel 1 says only which clock a write failed for; the log adds the system's reason, once
    // when writes start failing and once when they get through again.
    m_status.SetEventSink([](const LinkEvent& event) {
        if (event.Kind == LinkEventKind::WriteFailed || event.Kind == LinkEventKind::WriteRecovered)
            LogLinkEvent(event);
    });
    m_comm->AttachStatus(m_status);
    if (!m_comm->LoadService(m_argument)) return false;

    // Windows for the same settings hand their groups over through the host.
    // Before the link is open the windows still learn which link the service is for.
    const std::string link = LinkPanelText(*ParseLinkArgument(m_argument));
    m_host = std::make_unique<ServiceHost>(m_tables, [this, link](int panel) {
        const std::string text = m_panels.Text(panel);
        return panel == 2 && text.empty() ? link : text;
    });
    m_panels.SetOnChange([this](int panel, const std::string& text) { m_host->PanelChanged(panel, text); });
    m_comm->SetAfterTick([this] { m_host->AfterTick(); });
    // Only the service that holds the line takes the windows' hand-offs; one
    // that waits for the line starts listening once it holds it.
    const QString name = ServiceSocketName(QString::fromStdString(m_settings->FileName()));
    m_listenAgain = std::make_unique<QTimer>();
    m_listenAgain->setInterval(1000);
    QObject::connect(m_listenAgain.get(), &QTimer::timeout, [this, name] {
        if (m_comm->HoldsLine() && m_host->Listen(name)) m_listenAgain->stop();
    });
    if (!m_comm->HoldsLine() || !m_host->Listen(name)) m_listenAgain->start();
    return true;
}
