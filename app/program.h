#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "core/modMain.h"
#include "core/preset_choice.h"

class ClockHealthService;
class ClockHealthWatch;
class EditorLink;
class GroupOverlayStore;
class SettingsStore;
class frmComm;
class frmMain;
class frmSplash;
class ClockStatus;
class HelpMenu;
class QtClocks;
class QtEventPump;
class QtFileSystem;
class QtMessageBoxes;
class QtPointer;
class QtSettingsStore;

// The whole program: the Qt services, the shared tables and the windows,
// started in order by Main.
class Program : public StartupWindows {
public:
    // `broadcast`: the IPv4 address for UDP packets; empty for the broadcast address.
    // `system`: the window edits the system service of the argument (or the
    // one that runs), whose groups it loads over its socket.
    explicit Program(QString argument, std::string broadcast = "", bool system = false);
    ~Program() override;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Runs start-up; false when the program is to end at once: the operator
    // ended it in the clock warning, or the settings store cannot be opened.
    [[nodiscard]] bool Start();
    // The exit code after Start gave false.
    [[nodiscard]] int ExitCode() const { return m_exitCode; }
    // Closes the main window, which ends the program.
    void Close();
    // A request to terminate (a session ending, a service manager): the
    // program ends as Exit ends it, even with a dialog open. Each open
    // question gets the answer of its Cancel, so nothing is half applied;
    // what the sender was already handed stays applied and stored. During
    // start-up, start-up stops at its next step: the clock warning answers
    // as its Cancel, nothing more is shown or sent, and Start gives false
    // (exit code 0), after closing the main window as Exit does when it was
    // shown already.
    void Terminate();

    void ShowSplash() override;
    void LoadMainHidden() override;
    void ProcessEvents() override;
    WarningOutcome ShowWarning() override;
    void CloseSplash() override;
    void ShowMain() override;
    void LoadSender() override;

private:
    // The store the windows use: the user's, or for a system service the
    // user's with the service's groups over it.
    SettingsStore& Store();
    // The groups of the system service; false (a box says why) when it cannot be reached.
    bool LoadSystemGroups();
    void CloseOtherWindows();
    void WatchPanelOne();
    std::optional<PresetChoice> OpenPresets();

    QString m_argument;
    std::string m_broadcast;
    bool m_system = false;
    std::string m_systemLink;  // the system service's instance
    int m_exitCode = 0;
    bool m_started = false;      // Start is over
    bool m_terminating = false;  // asked to terminate during start-up
    ClockTables m_tables;
    // Outlives the sender that fills it and the window that shows it.
    std::unique_ptr<ClockStatus> m_status;
    std::unique_ptr<QtSettingsStore> m_settings;
    std::unique_ptr<GroupOverlayStore> m_overlay;
    std::unique_ptr<QtMessageBoxes> m_boxes;
    std::unique_ptr<QtClocks> m_clocks;
    std::unique_ptr<QtEventPump> m_pump;
    std::unique_ptr<QtPointer> m_pointer;
    std::unique_ptr<ClockHealthService> m_clockHealth;
    std::unique_ptr<QtFileSystem> m_files;
    std::unique_ptr<frmSplash> m_splash;
    std::unique_ptr<frmMain> m_main;
    std::unique_ptr<HelpMenu> m_helpMenu;
    std::unique_ptr<frmComm> m_comm;
    std::unique_ptr<ClockHealthWatch> m_clockHealthWatch;
    std::unique_ptr<EditorLink> m_editor;
    QString m_serviceSocket;  // the service's socket while this window edits for it
    std::unique_ptr<QObject> m_dialogCloser;
};
