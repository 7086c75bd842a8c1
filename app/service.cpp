/*
 * Runs the sender as a service with no windows: the panel texts and message boxes that the window
 * program shows on screen become log lines instead. Service fills the group tables from its
 * settings store in Start, then hands the panels, the boxes and the clocks to the sender, which
 * loads the link argument.
 */
#include "service.h"

#include <QLoggingCategory>

#include "app/frmComm.h"
#include "core/modMain.h"
#include "platform/qt/qt_clocks.h"
#include "platform/qt/qt_settings_store.h"

namespace {

Q_LOGGING_CATEGORY(lcService, "velmkronvex.service")

QString LogText(const std::string& text) {
    // Messages use \r as their line break; turning it into \n keeps a message of several lines
    // readable in the log.
    QString line = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    line.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return line;
}

}  // namespace

void ServicePanels::SetPanelText(int panel, const std::string& text) {
    const auto known = m_texts.find(panel);
    // An unchanged text for the same panel is dropped, so repeated updates neither log nor notify
    // twice; only panel 1 is logged, and only panels 1 and 2 reach the change callback.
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
    // Nobody can answer without a window, so every question takes its default button.
    return request.defaultButton;
}

Service::Service(std::string argument)
    : m_argument(std::move(argument)),
      m_settings(std::make_unique<QtSettingsStore>()),
      m_clocks(std::make_unique<QtClocks>()) {}

Service::~Service() {
    if (m_comm && m_comm->Sending()) qCInfo(lcService) << "Stopped; the line is released";
    m_comm.reset();
}

bool Service::Start() {
    FillGroupTables(m_tables, *m_settings);
    qCInfo(lcService).noquote() << "Starting with the settings in" << m_settings->Location();
    m_comm = std::make_unique<frmComm>(m_tables, *m_settings, m_panels, m_boxes, *m_clocks);
    return m_comm->LoadService(m_argument);
}
