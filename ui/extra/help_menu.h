#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/file_places.h"
#include "core/group_table.h"
#include "outside_launch.h"
#include "platform/qt/qt_file_system.h"

class MessageBoxes;
class QMenu;

// The files the help menu opens or starts: the help document is shipped with
// the program, the time-sync tool is the site's own.
inline constexpr const char* kHelpFileName = "velmkronvex.html";
#ifdef Q_OS_WIN
inline constexpr const char* kTimeSyncToolName = "nistime-32bit.exe";
#else
inline constexpr const char* kTimeSyncToolName = "nistime-32bit";
#endif

// The main window's help popup menu `mnuHelp`, also opened by the presets
// dialog. It owns the modeless help, map, summary and clock status windows
// it opens: one of each at a time, brought to the front when chosen again.
class HelpMenu {
public:
    HelpMenu(QWidget* mainWindow, const ClockTables& tables, MessageBoxes& messages, FilePlaces places);
    ~HelpMenu();
    HelpMenu(const HelpMenu&) = delete;
    HelpMenu& operator=(const HelpMenu&) = delete;

    // Opens the menu for the given button: at the mouse position after a
    // click, dropped down from the button when it was pressed from the
    // keyboard. Returns when the menu has closed and a chosen entry's action
    // has run.
    void Popup(QWidget* over);

    // Closes the help, map and summary windows still open, newest first.
    void CloseWindows();

    [[nodiscard]] QMenu* Menu() const;
    void SetLaunchers(OutsideLaunchers launchers) { m_launchers = std::move(launchers); }
    // Makes the clock status window; until one is given its entry is disabled.
    void SetClockStatusWindow(std::function<QWidget*()> make);

    void ShowHelpTopics();
    void ShowMap();
    void ShowSummary();
    void OpenMakerPage();
    void OpenWorldClockPage();
    void StartTimeSync();
    void ShowAbout();
    void ShowClockStatus();

private:
    template <typename MakeWindow>
    void ShowModeless(QPointer<QWidget>& slot, MakeWindow makeWindow);
    // The first of the places that holds the file, else the first place.
    [[nodiscard]] QString FirstPlace(const std::vector<std::string>& places);

    QWidget* m_mainWindow;
    const ClockTables& m_tables;
    MessageBoxes& m_messages;
    FilePlaces m_places;
    QtFileSystem m_files;
    OutsideLaunchers m_launchers = SystemLaunchers();
    QPointer<QMenu> m_menu;
    QPointer<QWidget> m_help;
    QPointer<QWidget> m_map;
    QPointer<QWidget> m_summary;
    QPointer<QWidget> m_clockStatus;
    QPointer<QAction> m_clockStatusEntry;
    std::function<QWidget*()> m_makeClockStatus;
    std::vector<QPointer<QWidget>> m_opened;  // in the order of opening
};
