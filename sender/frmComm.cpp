/*
 * Runs the sending side of the program: the serial and UDP ports, the Sender, its tick timer, and
 * the lock that lets only one program use a line. One of three load calls picks the mode. Load
 * sets a window's link up once, LoadService keeps trying through Attempt and the retry timer, and
 * LoadEditor hands the ticks to the editor's tick instead of the Sender's. Attempt takes the line
 * lock before opening the link and records the outcome in m_lineState and m_lineDetail, which
 * LineNow reports.
 */
#include "frmComm.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include "core/latin1.h"
#include "core/serial_mapping.h"
#include "link/link_setup.h"
#include "link/packet_decoder.h"
#include "platform/qt/qt_latin1.h"
#include "programs_common/event_log.h"

namespace {

// An event of the status model: UTF-8 on one line.
std::string LinkEventText(const std::string& text) {
    // Example: "Port busy\rRetrying" becomes "Port busy; Retrying", converted from Latin-1 to
    // UTF-8.
    std::string line;
    for (const char c : text) line += c == '\r' ? std::string("; ") : std::string(1, c);
    return Latin1ToUtf8(line);
}

}  // namespace

QString RuntimeFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Falls back to the temporary folder when the platform names no runtime location. A folder
    // that mkpath cannot make is returned all the same.
    if (folder.isEmpty()) folder = QDir::tempPath();
    QDir().mkpath(folder);
    return folder;
}

frmComm::frmComm(ClockTables& tables, SettingsStore& settings, StatusPanels& panels, MessageBoxes& boxes,
                 Clocks& clocks)
    : m_settings(settings),
      m_clocks(clocks),
      m_panels(panels),
      m_boxes(boxes),
      m_serial(settings),
      m_advisingSerial(m_serial, m_devices, settings),
      m_timer([this] {
          if (!m_sender) return;
          // In editor mode the editor's tick runs instead of the Sender's cycle, and the Sender
          // only refreshes the clock panels. m_afterTick follows in every mode.
          if (m_editorTick) {
              m_editorTick();
              m_sender->ShowClockPanels();
          } else {
              m_sender->Tick();
          }
          if (m_afterTick) m_afterTick();
      }),
      m_sender(std::make_unique<Sender>(tables, clocks, panels, m_advisingSerial, m_udp, m_timer)) {
    m_retry.setInterval(kLinkRetryMs);
    // Retries go on only while Attempt leaves this timer running.
    QObject::connect(&m_retry, &QTimer::timeout, [this] { Attempt(); });
}

frmComm::~frmComm() {
    // Order matters. Ticks stop before the Sender goes, the Sender (built over the UDP and serial
    // objects) goes before they close, and the line lock is released last, after the ports are
    // closed.
    m_retry.stop();
    m_timer.Stop();
    m_sender.reset();
    m_udp.Close();
    m_serial.Close();
    m_lock.reset();
}

std::string frmComm::Place(const LinkChoice& choice) const {
    // Only a serial choice within the port range names a device. UDP places use m_udpAddress,
    // which is empty for the default address.
    const std::string device = choice.LinkMode == kLinkSerial && choice.Port <= kHighestSerialPort
                                   ? SerialDeviceOf(m_settings, choice.Port)
                                   : std::string();
    return LinkPlaceText(choice, device, m_udpAddress);
}

std::optional<LineLockRefusal> frmComm::LockLine(const LinkChoice& choice) {
    // A port number the serial port cannot hold is refused before any device is named.
    if (choice.LinkMode == kLinkSerial && choice.Port > kHighestSerialPort) return std::nullopt;
    std::string device;
    if (choice.LinkMode == kLinkSerial) {
        // The line is the device itself: two names that lead to it are one line.
        device = SerialDeviceOf(m_settings, choice.Port);
        // An empty real path keeps the configured device name.
        const std::string real = m_devices.Inspect(device).RealPath;
        if (!real.empty()) device = real;
    }
    const std::string name = LinkLockName(choice, device, m_udpAddress);
    // Asking again for the line already held keeps the lock, so a retry after a failed open does
    // not give the line up.
    if (m_lock && m_lockName == name) return std::nullopt;
    // A device that has appeared since is locked under its real name.
    m_lock.reset();
    auto taken = LineLock::Take(name);
    if (auto* refusal = std::get_if<LineLockRefusal>(&taken)) return *refusal;
    m_lock = std::move(std::get<std::unique_ptr<LineLock>>(taken));
    m_lockName = name;
    return std::nullopt;
}

std::string frmComm::RefusalText(const LinkChoice& choice, const LineLockRefusal& refusal) const {
    // Held means another process owns the lock, and its PID is shown. Otherwise the lock could not
    // be taken, and the text gives its path and error.
    if (refusal.Held) return LineInUseText(Place(choice), refusal.HolderPid);
    return LineLockFailureText(Place(choice), refusal.Path, refusal.Error);
}

bool frmComm::DeviceMissing(const LinkChoice& choice) const {
#ifdef Q_OS_WIN
    static_cast<void>(choice);
    return false;
#else
    // Only a serial port within range can be a missing device. Attempt uses this to tell
    // WaitingForLine from CannotOpen.
    if (choice.LinkMode != kLinkSerial || choice.Port > kHighestSerialPort) return false;
    return !QFileInfo::exists(QString::fromStdString(SerialDeviceOf(m_settings, choice.Port)));
#endif
}

LineReport frmComm::LineNow() const {
    LineReport report;
    if (!m_choice) return report;
    report.Link = LinkArgumentText(*m_choice);
    report.Line = Place(*m_choice);
    // A running sender always reports Sending without detail. Otherwise the report gives the state
    // and detail from the last Attempt.
    report.State = Sending() ? LineState::Sending : m_lineState;
    if (report.State != LineState::Sending) report.Detail = m_lineDetail;
    return report;
}

bool frmComm::Sending() const {
    return m_sender && m_sender->LinkMode != kLinkDisabled;
}

void frmComm::Load(const std::string& argument) {
    m_mode = Mode::Window;
    m_choice = ParseLinkArgument(argument);
    if (m_choice) {
        if (const std::optional<LineLockRefusal> refusal = LockLine(*m_choice)) {
            m_sender->ResetCycle();
            m_panels.SetPanelText(2, LinkPanelText(*m_choice));
            const std::string text = RefusalText(*m_choice, *refusal);
            // A lock that could not be made is final for the window: a box appears, sending is
            // disabled and there are no retries, though ticks still run.
            if (!refusal->Held) {
                m_boxes.Show(LinkErrorBox(text));
                m_panels.SetPanelText(1, kSendingDisabledText);
                m_timer.Start(kTickMs);
                return;
            }
            // A line held by another program is only logged and retried. Attempt opens the link
            // once the lock comes free.
            m_panels.SetPanelText(1, kLineInUseText);
            qCInfo(lcLink).noquote() << LogText(text);
            m_timer.Start(kTickMs);
            m_retry.start();
            return;
        }
    }
    // The raw argument reaches SetUp here as well when it did not parse.
    m_sender->SetUp(argument, m_boxes);
    // A window that cannot send leaves the line to whoever can.
    if (!Sending()) m_lock.reset();
}

bool frmComm::LoadService(const std::string& argument) {
    m_mode = Mode::Service;
    m_choice = ParseLinkArgument(argument);
    if (!m_choice) {
        qCCritical(lcLink).noquote() << LogText(NotRecognizedMessage(argument));
        return false;
    }
    m_sender->ResetCycle();
    m_timer.Start(kTickMs);
    // The first try runs at once; later ones come from the retry timer when the retry state asks
    // for them.
    Attempt();
    return true;
}

void frmComm::LoadEditor(std::function<void()> tick) {
    m_mode = Mode::Editor;
    // This mode takes no lock and opens no line.
    m_editorTick = std::move(tick);
    m_sender->ResetCycle();
    m_timer.Start(kTickMs);
}

void frmComm::Attempt() {
    if (!m_choice || Sending()) {
        m_retry.stop();
        return;
    }
    LinkOutcome outcome = LinkOutcome::Open;
    std::string text;
    // OpenLink runs only after LockLine accepts the line.
    if (const std::optional<LineLockRefusal> refusal = LockLine(*m_choice)) {
        outcome = refusal->Held ? LinkOutcome::Held : LinkOutcome::Failed;
        text = RefusalText(*m_choice, *refusal);
    } else if (const std::optional<std::string> failure = m_sender->OpenLink(*m_choice)) {
        outcome = LinkOutcome::Failed;
        text = *failure;
    } else {
        text = LinkPanelText(*m_choice);
    }

    m_lineDetail = outcome == LinkOutcome::Open ? std::string() : text;
    switch (outcome) {
        case LinkOutcome::Open:
            m_lineState = LineState::Sending;
            break;
        case LinkOutcome::Held:
            m_lineState = LineState::LineInUse;
            break;
        case LinkOutcome::Failed:
            // Example: a serial device file that does not exist yet gives WaitingForLine; one that
            // exists but will not open gives CannotOpen.
            m_lineState = DeviceMissing(*m_choice) ? LineState::WaitingForLine : LineState::CannotOpen;
            break;
    }

    if (m_mode == Mode::Window) {
        // The window waits only for the line to come free; the link itself is
        // set up once, as at start-up.
        if (outcome == LinkOutcome::Held) return;
        m_retry.stop();
        if (outcome == LinkOutcome::Failed) {
            m_lock.reset();
            m_boxes.Show(LinkErrorBox(text));
            m_panels.SetPanelText(1, kSendingDisabledText);
        } else {
            qCInfo(lcLink).noquote() << "Sending:" << FromLatin1(text);
        }
        return;
    }

    if (outcome == LinkOutcome::Held) m_panels.SetPanelText(1, kLineInUseText);
    if (outcome == LinkOutcome::Failed) m_panels.SetPanelText(1, kSendingDisabledText);
    // The retry state decides whether this outcome gets a log line and whether to try again.
    const LinkStep step = m_retryState.After(outcome, text);
    // Each change of the line's state is an event of the status model as well.
    if (step.LogLine && m_status) {
        int millisecond = 0;
        const DateTime utc = m_clocks.UtcNowMs(millisecond);
        m_status->RecordSetUp(outcome == LinkOutcome::Open, LinkEventText(*step.LogLine),
                              EpochMs(utc, millisecond));
    }
    if (step.LogLine) {
        if (outcome == LinkOutcome::Open)
            qCInfo(lcLink).noquote() << LogText(*step.LogLine);
        else
            qCWarning(lcLink).noquote() << LogText(*step.LogLine);
    }
    // The timer is started only when stopped, so a running timer keeps its schedule instead of
    // restarting.
    if (step.RetryLater && !m_retry.isActive()) m_retry.start();
    if (!step.RetryLater) m_retry.stop();
}

void frmComm::SetUdpAddress(const UdpAddress& address) {
    m_udp.SetRemoteAddress(address);
    // The default address is kept as an empty text, so place and lock names change only for
    // another address.
    m_udpAddress = IsDefaultUdpAddress(address) ? std::string() : UdpAddressText(address);
    if (!m_udpAddress.empty()) {
        qCInfo(lcLink).noquote() << "UDP packets go to" << QString::fromStdString(m_udpAddress)
                                 << "instead of" << kDefaultUdpAddress;
    }
}

void frmComm::AttachStatus(ClockStatus& status) {
    m_status = &status;
    m_sender->SetStatus(&status);
    // The callback reads the port name at each call, so the status model sees the current device.
    m_sender->SetSerialDeviceName([this] { return ToLatin1(m_serial.PortName()); });
}
