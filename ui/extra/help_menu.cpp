/*
 * Builds the help popup menu and opens what its entries name. Help, map, summary and clock status
 * windows go through ShowModeless, which keeps one window per QPointer slot, records each in
 * opening order, deletes it on close and brings it to the front once the menu is gone. Web pages
 * and the time-sync tool go through the replaceable launchers, and failures are reported through
 * the message boxes. The clock status entry stays disabled until a window maker is supplied. The
 * destructor deletes the windows that are still open, then the menu.
 */
#include "help_menu.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>
#include <algorithm>

#include "core/app_info.h"
#include "frmAbout.h"
#include "frmHelp.h"
#include "frmMap.h"
#include "frmSummary.h"
#include "maker_info.h"
#include "platform/message_box.h"
#include "ui/keyboard_activation.h"
#include "ui/latin1.h"
#include "ui/screen_fit.h"

namespace {

// Each text is followed by a carriage return and the quoted path.
constexpr const char* kHelpMissingText = "Unable to display Help Contents. The help document was not found:";
constexpr const char* kTimeSyncFailedText = "Can't launch time sync application ";

QAction* AddEntry(QMenu* menu, const char* name, const char* caption) {
    QAction* action = menu->addAction(FromLatin1(caption));
    action->setObjectName(FromLatin1(name));
    return action;
}

void AddDivider(QMenu* menu, const char* name) {
    menu->addSeparator()->setObjectName(FromLatin1(name));
}

// An entry's action runs while the popup menu is still up, and the main
// window takes the focus back when the menu closes: the window is raised and
// activated once that is over, or the window manager keeps it behind.
void BringToFront(QWidget* window) {
    // A minimised window is restored first, or show alone would leave it minimised.
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    // A zero-delay single shot runs only after control returns to the event loop, by which time
    // the menu has closed and given the focus back.
    QTimer::singleShot(0, window, [window] {
        window->raise();
        window->activateWindow();
    });
}

std::string Quoted(const QString& path) {
    // The path goes through Latin-1 because the message text is a narrow string.
    return "\"" + ToLatin1(path) + "\"";
}

}  // namespace

HelpMenu::HelpMenu(QWidget* mainWindow, const ClockTables& tables, MessageBoxes& messages, FilePlaces places)
    : m_mainWindow(mainWindow), m_tables(tables), m_messages(messages), m_places(std::move(places)) {
    m_menu = new QMenu(QStringLiteral("Help Popup"), mainWindow);
    m_menu->setObjectName(QStringLiteral("mnuHelp"));
    // Every entry is connected with the menu as context, so the connections end when the menu is
    // deleted.
    const auto connectEntry = [this](QAction* action, void (HelpMenu::*handler)()) {
        QObject::connect(action, &QAction::triggered, m_menu, [this, handler] { (this->*handler)(); });
    };
    connectEntry(AddEntry(m_menu, "mnuHelpFinder", "Help Topics..."), &HelpMenu::ShowHelpTopics);
    AddDivider(m_menu, "mnuHelpDiv1");
    connectEntry(AddEntry(m_menu, "mnuHelpMap", "Map"), &HelpMenu::ShowMap);
    connectEntry(AddEntry(m_menu, "mnuHelpSummary", "Summary"), &HelpMenu::ShowSummary);
    AddDivider(m_menu, "mnuHelpDiv2");
    connectEntry(AddEntry(m_menu, "mnuHelpWeb", "Velm on the Web"), &HelpMenu::OpenMakerPage);
    connectEntry(AddEntry(m_menu, "mnuHelpZone", "Zone and Daylight Info"), &HelpMenu::OpenWorldClockPage);
    connectEntry(AddEntry(m_menu, "mnuHelpSync", "NIST Time Sync"), &HelpMenu::StartTimeSync);
    connectEntry(AddEntry(m_menu, "mnuHelpAbout", "About Velm Kronvex..."), &HelpMenu::ShowAbout);
    m_clockStatusEntry = AddEntry(m_menu, "mnuHelpClockStatus", "Clock Status");
    // Disabled until SetClockStatusWindow supplies a maker.
    m_clockStatusEntry->setEnabled(false);
    connectEntry(m_clockStatusEntry, &HelpMenu::ShowClockStatus);
}

void HelpMenu::SetClockStatusWindow(std::function<QWidget*()> make) {
    m_makeClockStatus = std::move(make);
    // An empty function disables the entry again, and ShowClockStatus then does nothing.
    if (m_clockStatusEntry) m_clockStatusEntry->setEnabled(static_cast<bool>(m_makeClockStatus));
}

void HelpMenu::ShowClockStatus() {
    if (!m_makeClockStatus) return;
    ShowModeless(m_clockStatus, m_makeClockStatus);
}

// Deletion goes through the QPointer, so windows already closed and deleted come back null and are
// skipped.
HelpMenu::~HelpMenu() {
    // Windows without an owner would outlive the menu.
    for (const QPointer<QWidget>& window : m_opened) delete window.data();
    // The menu goes after the windows; a menu already destroyed with its parent window is null
    // here.
    delete m_menu.data();
}

QMenu* HelpMenu::Menu() const {
    return m_menu;
}

void HelpMenu::Popup(QWidget* over) {
    QWidget* reference = over != nullptr ? over : m_mainWindow;
    // A click opens the menu at the pointer; a key drops it down from the button.
    const QPoint where = ActivatedByKeyboard(over) ? over->mapToGlobal(QPoint(0, over->height()))
                         : reference != nullptr    ? QCursor::pos(reference->screen())
                                                   : QCursor::pos();
    // The chosen entry's action runs inside exec(), before it returns.
    m_menu->exec(where);
}

void HelpMenu::CloseWindows() {
    // Walks backwards so the newest window closes first; null slots belong to windows already
    // deleted.
    for (auto it = m_opened.rbegin(); it != m_opened.rend(); ++it) {
        if (*it) (*it)->close();
    }
}

template <typename MakeWindow>
void HelpMenu::ShowModeless(QPointer<QWidget>& slot, MakeWindow makeWindow) {
    // An open window is reused, so choosing the entry again never makes a second one.
    if (slot) {
        BringToFront(slot);
        return;
    }
    QWidget* window = makeWindow();
    // Closing deletes the window, which nulls both its slot and its entry in m_opened.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // On the main window's screen, whole (each window fits itself as it opens).
    if (m_mainWindow && m_mainWindow->screen()) window->setScreen(m_mainWindow->screen());
    slot = window;
    // Entries for windows already deleted are dropped before the new one is added, so the list
    // does not grow with every reopening.
    std::erase_if(m_opened, [](const QPointer<QWidget>& opened) { return opened.isNull(); });
    m_opened.emplace_back(window);
    BringToFront(window);
}

QString HelpMenu::FirstPlace(const std::vector<std::string>& places) {
    // FirstExisting picks the first place holding the file, else the first place; the result is
    // shown with native separators.
    return QDir::toNativeSeparators(QDir::cleanPath(QString::fromStdString(FirstExisting(places, m_files))));
}

void HelpMenu::ShowHelpTopics() {
    const QString path = FirstPlace(ShippedFilePlaces(m_places, kHelpFileName));
    // A missing help document is reported with the path that was tried and opens no window.
    if (!QFileInfo(path).isFile()) {
        m_messages.Show({std::string(kHelpMissingText) + "\r" + Quoted(path), MessageButtons::Ok,
                         MessageIcon::Exclamation, MessageAnswer::Ok, kProgramTitle});
        return;
    }
    ShowModeless(m_help, [&] { return new frmHelp(path); });
}

void HelpMenu::ShowMap() {
    ShowModeless(m_map, [&] { return new frmMap(m_places); });
}

void HelpMenu::ShowSummary() {
    ShowModeless(m_summary, [&] { return new frmSummary(m_tables.Groups); });
}

void HelpMenu::OpenMakerPage() {
    m_launchers.OpenUrl(QUrl(FromLatin1(maker::kWebAddress)));
}

void HelpMenu::OpenWorldClockPage() {
    m_launchers.OpenUrl(QUrl(FromLatin1(maker::kWorldClockAddress)));
}

void HelpMenu::StartTimeSync() {
    const QString path = FirstPlace(SiteFilePlaces(m_places, kTimeSyncToolName));
    // StartProgram returns an error number only on failure; an empty result means the tool
    // started.
    const std::optional<int> error = m_launchers.StartProgram(path, {QStringLiteral("noquiet")});
    if (!error) return;
    m_messages.Show(
        {std::string(kTimeSyncFailedText) + "\r" + Quoted(path) + "\r(Error " + std::to_string(*error) + ")",
         MessageButtons::Ok, MessageIcon::None, MessageAnswer::Ok, kProgramTitle});
}

void HelpMenu::ShowAbout() {
    // The about box is modal and local, so it is destroyed as soon as exec returns.
    frmAbout about(m_mainWindow);
    about.exec();
}
