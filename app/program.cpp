#include "program.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QThread>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

#include "core/app_info.h"
#include "group_overlay_store.h"
#include "link/clock_status.h"
#include "link/link_setup.h"
#include "link/udp_address.h"
#include "platform/qt/qt_clocks.h"
#include "platform/qt/qt_event_pump.h"
#include "platform/qt/qt_file_places.h"
#include "platform/qt/qt_file_system.h"
#include "platform/qt/qt_message_boxes.h"
#include "platform/qt/qt_pointer.h"
#include "platform/qt/qt_settings_store.h"
#include "platform/system/system_clock_health.h"
#include "presets/frmPresets.h"
#include "programs_common/event_log.h"
#include "sender/editor_link.h"
#include "sender/frmComm.h"
#include "sender/service_client.h"
#include "sender/service_host.h"
#include "sender/service_place.h"
#include "sender/service_status_feed.h"
#include "ui/extra/artwork.h"
#include "ui/extra/clock_health_watch.h"
#include "ui/extra/frmClockStatus.h"
#include "ui/extra/frmSplash.h"
#include "ui/extra/frmWarning.h"
#include "ui/extra/help_menu.h"
#include "ui/main/frmMain.h"

namespace {

// Runs an action when the watched widget is double-clicked.
class DoubleClickWatcher : public QObject {
public:
    DoubleClickWatcher(QObject* watched, std::function<void()> action)
        : QObject(watched), m_action(std::move(action)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick) m_action();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

// Cancels every dialog and closes every popup menu open now, and each dialog
// shown from now on as soon as it opens.
class DialogCloser : public QObject {
public:
    DialogCloser() {
        qApp->installEventFilter(this);
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible())
                dialog->reject();
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow())
                QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        }
        return false;
    }
};

// The login name, for the command that adds it to the group.
std::string UserName() {
#ifndef _WIN32
    if (const passwd* entry = getpwuid(geteuid())) return entry->pw_name;
#endif
    return qEnvironmentVariable("USERNAME", QStringLiteral("USER")).toStdString();
}

}  // namespace

Program::Program(QString argument, std::string broadcast, bool system)
    : m_argument(std::move(argument)),
      m_broadcast(std::move(broadcast)),
      m_system(system),
      m_status(std::make_unique<ClockStatus>()),
      m_boxes(std::make_unique<QtMessageBoxes>()),
      m_clocks(std::make_unique<QtClocks>()),
      m_pump(std::make_unique<QtEventPump>()),
      m_pointer(std::make_unique<QtPointer>()),
      m_clockHealth(std::make_unique<SystemClockHealth>()),
      m_files(std::make_unique<QtFileSystem>()) {}

Program::~Program() {
    // The sender and the clock watch write into the main window's status bar: they go first.
    m_clockHealthWatch.reset();
    m_comm.reset();
    m_editor.reset();
    m_helpMenu.reset();
    m_main.reset();
    qCInfo(lcProgram) << "Shut down";
}

bool Program::Start() {
    qCInfo(lcProgram).noquote() << QStringLiteral("Starting %1 %2.%3 with the link argument \"%4\"")
                                       .arg(QString::fromLatin1(kProgramTitle))
                                       .arg(kVersionMajor)
                                       .arg(kVersionMinor)
                                       .arg(m_argument);
    m_status->SetEventSink(LogLinkEvent);
    QApplication::setWindowIcon(ProgramIcon());
    // Lets desktops match the windows with the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(VK_APP_ID));
    // Checked before the store opens its file: a named pipe there would block for good.
    if (const auto fault = QtSettingsStore::FindPlaceFault()) {
        qCCritical(lcSettings).noquote()
            << QString::fromLatin1(fault->Sentence().c_str()) << "The program ends.";
        const std::string text = "The " + fault->What + "\r" + fault->Path +
                                 "\ris not a regular file: the settings can be neither read nor stored.\r"
                                 "Remove or rename it, then start the program again.";
        m_boxes->Show({text, MessageButtons::Ok, MessageIcon::Critical, MessageAnswer::Ok, ""});
        m_exitCode = 1;
        return false;
    }
    m_settings = std::make_unique<QtSettingsStore>();
    if (m_system) {
        m_overlay = std::make_unique<GroupOverlayStore>(*m_settings);
        if (!LoadSystemGroups()) {
            m_exitCode = 1;
            return false;
        }
    }
    const bool started = modMain::Main(*this, m_tables, Store(), *m_clocks);
    m_started = true;
    if (!m_terminating) return started;
    // Asked to terminate while starting: the main window, when the operator saw it, closes as Exit closes it.
    if (m_main && m_main->isVisible()) Close();
    m_exitCode = 0;
    return false;
}

void Program::Close() {
    if (m_main) m_main->close();
}

void Program::Terminate() {
    qCInfo(lcProgram) << "Asked to terminate";
    m_boxes->AnswerEverythingAsEscape();
    if (!m_dialogCloser) m_dialogCloser = std::make_unique<DialogCloser>();
    // Start-up is not interrupted half-way (a dialog of the sender's set-up
    // may be open inside it): it stops at its next step.
    if (!m_started) {
        m_terminating = true;
        return;
    }
    // While Apply or a function key waits for the sender, the window closes
    // as soon as that is over.
    Close();
}

void Program::ShowSplash() {
    m_splash = std::make_unique<frmSplash>();
    m_splash->show();
    m_splash->repaint();
    QCoreApplication::processEvents();
}

void Program::LoadMainHidden() {
    m_main = std::make_unique<frmMain>(m_tables, Store(), *m_boxes, *m_pump, *m_pointer);
    m_helpMenu = std::make_unique<HelpMenu>(m_main.get(), m_tables, *m_boxes, ProgramFilePlaces());
    m_main->SetHelpAction([this](QWidget* over) { m_helpMenu->Popup(over); });
    m_main->SetHelpTopicsAction([this] { m_helpMenu->ShowHelpTopics(); });
    m_main->SetPresetsAction([this] { return OpenPresets(); });
    m_main->SetCloseOthersAction([this] { CloseOtherWindows(); });
    m_clockHealthWatch = std::make_unique<ClockHealthWatch>(
        *m_clockHealth, m_main->findChild<QLabel*>(QStringLiteral("Panel4")));
    m_clockHealthWatch->SetSink([this](const ClockHealth& health) {
        // A service that sends for this window reports the computer's clock itself.
        if (m_serviceSocket.isEmpty()) m_status->RecordClockHealth(health);
    });
    m_helpMenu->SetClockStatusWindow([this] {
        auto* window = new frmClockStatus(*m_status, Store());
        // The service's status, asked for while the window is shown.
        if (!m_serviceSocket.isEmpty()) new ServiceStatusFeed(*m_status, m_serviceSocket, window);
        return window;
    });
    WatchPanelOne();
}

// A double-click on status panel 1 opens the clock status window.
void Program::WatchPanelOne() {
    if (auto* panel = m_main->findChild<QLabel*>(QStringLiteral("Panel1"))) {
        new DoubleClickWatcher(panel, [this] { m_helpMenu->ShowClockStatus(); });
    }
}

void Program::ProcessEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
}

WarningOutcome Program::ShowWarning() {
    if (m_terminating) return WarningOutcome::EndProgram;
    frmWarning warning(Store(), nullptr, m_clockHealth->ReadClockHealth());
    WarningOutcome outcome = warning.Run();
    // Closed by a request to terminate: its Cancel.
    if (m_terminating) outcome = WarningOutcome::EndProgram;
    // On failure the key stays pending: the next flush tries again, and the last one is logged.
    static_cast<void>(m_settings->Flush());
    return outcome;
}

void Program::CloseSplash() {
    m_splash.reset();
}

void Program::ShowMain() {
    if (m_terminating) return;
    m_main->show();
    m_main->activateWindow();
}

void Program::LoadSender() {
    if (m_terminating) return;
    m_comm = std::make_unique<frmComm>(m_tables, Store(), *m_main, *m_boxes, *m_clocks);
    m_comm->AttachStatus(*m_status);
    if (m_system) {
        // The system service sends; this window only edits for it, also while it is away.
        m_serviceSocket = SystemSocketPath(m_systemLink);
        m_editor = std::make_unique<EditorLink>(m_tables, *m_main, *m_boxes, m_serviceSocket);
        static_cast<void>(m_editor->Connect());
        m_main->SetPasswordCheck([this](const QString& typed) { return m_editor->CheckPassword(typed); });
        m_comm->LoadEditor([this] { m_editor->Tick(); });
        return;
    }
    // While a service sends for these settings, this window is its editor:
    // the hand-offs go to the service and the link stays closed here.
    const QString socket = ServiceSocketName(QString::fromStdString(m_settings->FileName()));
    auto editor = std::make_unique<EditorLink>(m_tables, *m_main, *m_boxes, socket);
    if (editor->Connect()) {
        m_serviceSocket = socket;
        m_editor = std::move(editor);
        m_comm->LoadEditor([this] { m_editor->Tick(); });
        return;
    }
    editor.reset();
    if (const std::optional<UdpAddress> address = ParseUdpAddress(m_broadcast))
        m_comm->SetUdpAddress(*address);
    m_comm->Load(m_argument.toLatin1().toStdString());
}

SettingsStore& Program::Store() {
    if (m_overlay) return *m_overlay;
    return *m_settings;
}

bool Program::LoadSystemGroups() {
    std::string problem;
    const std::string argument = m_argument.toLatin1().toStdString();
    if (!argument.empty()) {
        m_systemLink = LinkArgumentText(*ParseLinkArgument(argument));
    } else if (const std::vector<std::string> running = SystemLinksWithSocket(); running.size() == 1) {
        m_systemLink = running.front();
    } else {
        problem = running.empty() ? "No system service of " + std::string(kProgramTitle) + " is running."
                                  : "Several system services run: start the window with --system and the "
                                    "link of one of them, for example --system " +
                                        running.front() + ".";
    }
    const std::string name = "the system service velmkronvex@" + m_systemLink;
    if (problem.empty()) {
        const ServiceReply reply = AskService(
            SystemSocketPath(m_systemLink), {GroupsRequestMessage{}},
            [](const ServiceMessage& message) { return std::holds_alternative<GroupsMessage>(message); });
        switch (reply.Result) {
            case ServiceReply::Outcome::Answered:
                m_overlay->SetGroups(std::get<GroupsMessage>(*reply.Message).Groups);
                return true;
            case ServiceReply::Outcome::Denied:
                problem = "Only members of the group " + std::string(kSystemGroup) + " may edit " + name +
                          ".\rAn administrator adds you with: usermod -aG " + kSystemGroup + " " +
                          UserName() + "\rthen log in again.";
                break;
            case ServiceReply::Outcome::NoService:
                problem = "The " + name.substr(4) +
                          " is not running.\rAn administrator starts it with: "
                          "systemctl enable --now velmkronvex@" +
                          m_systemLink + ".service";
                break;
            default:
                problem = "The " + name.substr(4) + " cannot be reached:\r" + reply.Text;
                break;
        }
    }
    QString logged = QString::fromStdString(problem);
    logged.replace(QLatin1Char('\r'), QLatin1Char(' '));
    qCCritical(lcProgram).noquote() << logged;
    m_boxes->Show({problem, MessageButtons::Ok, MessageIcon::Critical, MessageAnswer::Ok, ""});
    return false;
}

// Every window but the main one closes, the most recently loaded first: the
// help, map and summary windows, then the sender with its timer and link.
void Program::CloseOtherWindows() {
    m_helpMenu->CloseWindows();
    m_comm.reset();
    m_editor.reset();
    QCoreApplication::quit();
}

std::optional<PresetChoice> Program::OpenPresets() {
    frmPresets presets(m_main.get(), m_main->TimeZone(), m_main->Daylight(), m_main->TextDisplay(), Store(),
                       *m_boxes, *m_files, LocatePresets(ProgramFilePlaces(), *m_files),
                       [this](QWidget* over) { m_helpMenu->Popup(over); });
    presets.exec();
    static_cast<void>(m_settings->Flush());
    return presets.Chosen();
}
