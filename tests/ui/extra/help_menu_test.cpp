/*
 * Tests the help menu against a bare main window. Each test gets a fresh main widget, menu and
 * empty temporary program folder from init, with launchers that record web addresses and program
 * starts instead of acting on them. Entries are picked either by triggering the named action
 * directly or through the real popup, where a zero-delay timer acts once the popup's own event
 * loop runs. Message boxes go to a scripted recorder, so failures are checked by exact text,
 * buttons, icon and caption. Cleanup checks that no map, summary or clock status window outlives
 * the menu.
 */
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>
#include <functional>

#include "core/clock_text.h"
#include "fakes.h"
#include "platform/memory_settings_store.h"
#include "ui/extra/frmClockStatus.h"
#include "ui/extra/help_menu.h"
#include "ui/extra/summary_text.h"
#include "ui/keyboard_activation.h"

namespace {

// Matches top-level widgets by object name and keeps only visible ones, so a window that is closed
// but still awaiting deferred deletion is not counted.
QList<QWidget*> OpenWindows(const char* name) {
    QList<QWidget*> found;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String(name) && window->isVisible()) found << window;
    }
    return found;
}

// Deletes closed windows, which were only scheduled for deletion.
void SettleClosedWindows() {
    // Deferred deletions are not delivered by a plain processEvents call, so they are sent
    // explicitly first; processEvents then handles whatever the deletions posted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Finds the action by object name anywhere under the menu and triggers it without opening the
// popup; QVERIFY2 returns only from this helper, so the calling test keeps running after a missing
// entry.
void Choose(HelpMenu& menu, const char* entry) {
    QAction* action = menu.Menu()->findChild<QAction*>(QString::fromLatin1(entry));
    QVERIFY2(action, entry);
    action->trigger();
}

// Picks an entry in the popup menu once it is open, as the operator would,
// and notes the entries it offered.
class PopupChooser {
public:
    // The timer fires once the popup's event loop is running, so the lambda sees the open popup;
    // Return on the made-active action chooses it and closes the popup, letting Popup return. The
    // lambda captures this, so the object must outlive the Popup call.
    PopupChooser(const char* entry, QStringList& offered) {
        QTimer::singleShot(0, [this, entry, &offered] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(popup);
            popupName = popup->objectName();
            for (const QAction* action : popup->actions()) {
                // Records each entry as name=text, so separators come out as a name followed by
                // '=' and nothing else, the same form as kEntries.
                offered << action->objectName() + QLatin1Char('=') + action->text();
            }
            popup->setActiveAction(popup->findChild<QAction*>(QString::fromLatin1(entry)));
            QTest::keyClick(popup, Qt::Key_Return);
        });
    }
    // Stays empty if no popup was open when the timer fired.
    QString popupName;
};

const QStringList kEntries = {
    "mnuHelpFinder=Help Topics...",
    "mnuHelpDiv1=",
    "mnuHelpMap=Map",
    "mnuHelpSummary=Summary",
    "mnuHelpDiv2=",
    "mnuHelpWeb=Velm on the Web",
    "mnuHelpZone=Zone and Daylight Info",
    "mnuHelpSync=NIST Time Sync",
    "mnuHelpAbout=About Velm Kronvex...",
    "mnuHelpClockStatus=Clock Status",
};

// The menu's entries that open a window of their own, and the windows' names;
// the help document's window only where asked.
void AddWindowRows(bool withHelp) {
    // Each row gives the action's object name and the object name OpenWindows should then find.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("window");
    // The help row needs a menu whose program folder holds the document, which only the Esc test
    // sets up.
    if (withHelp)
        QTest::newRow("Help Topics") << "mnuHelpFinder"
                                     << "frmHelp";
    QTest::newRow("Map") << "mnuHelpMap"
                         << "frmMap";
    QTest::newRow("Summary") << "mnuHelpSummary"
                             << "frmSummary";
    QTest::newRow("Clock Status") << "mnuHelpClockStatus"
                                  << "frmClockStatus";
}

}  // namespace

class HelpMenuTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void EntriesInOrder();
    void SameMenuFromMainWindowAndPresetsDialog();
    void MapAndSummaryChosenTwiceComeToTheFront_data();
    void MapAndSummaryChosenTwiceComeToTheFront();
    void SummaryShowsTheGroupsAsTheyAreWhenItOpens();
    void CloseWindowsClosesNewestFirst();
    void WebPagesOpenTheirAddresses();
    void TimeSyncToolMissing();
    void TimeSyncToolNotExecutable();
    void TimeSyncStandInGetsNoquiet();
    void HelpTopicsShowsTheDocument();
    void HelpTopicsWithoutDocument();
    void AboutIsModalAndOwnedByTheMainWindow();
    void OpensAtTheButtonAfterAKeyAndAtThePointerAfterAClick();
    void EscClosesEachWindowItOpens_data();
    void EscClosesEachWindowItOpens();

private:
    // Owns the main window, which all menus here are built against.
    std::unique_ptr<QWidget> m_main;
    ClockTables m_tables;
    ScriptedMessageBoxes m_messages;
    std::unique_ptr<QTemporaryDir> m_programDir;
    std::unique_ptr<HelpMenu> m_menu;
    // Addresses passed to the recording URL launcher, in call order.
    QList<QUrl> m_opened;
    // Program and arguments passed to the recording process launcher; that launcher returns an
    // empty optional.
    std::vector<std::pair<QString, QStringList>> m_started;
    ClockStatus m_status;
    MemorySettingsStore m_settings;
};

void HelpMenuTest::init() {
    m_main = std::make_unique<QWidget>();
    m_main->setObjectName(QStringLiteral("frmMain"));
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    // A popup or dialog that a failed step leaves open would block the test.
    QTimer::singleShot(20000, m_main.get(), [] {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
    });
    // Tables and message records are reset per test so a change such as a group's DisplayText does
    // not leak into the next test.
    m_tables = ClockTables{};
    m_messages = ScriptedMessageBoxes{};
    // A fresh empty folder per test, so neither the time sync tool nor the help document is there
    // unless a test writes it.
    m_programDir = std::make_unique<QTemporaryDir>();
    m_menu = std::make_unique<HelpMenu>(m_main.get(), m_tables, m_messages,
                                        FilePlaces{m_programDir->path().toStdString(), {}, {}});
    // Without a factory the Clock Status entry is disabled, as EntriesInOrder checks.
    m_menu->SetClockStatusWindow([this] { return new frmClockStatus(m_status, m_settings); });
    m_opened.clear();
    m_started.clear();
    m_menu->SetLaunchers({[this](const QUrl& address) { m_opened << address; },
                          [this](const QString& program, const QStringList& arguments) -> std::optional<int> {
                              m_started.emplace_back(program, arguments);
                              return std::nullopt;
                          }});
}

void HelpMenuTest::cleanup() {
    // The opened windows have no parent, so only the menu's destruction can close them; the checks
    // below verify that it did, after deferred deletions have run.
    m_menu.reset();
    m_main.reset();
    SettleClosedWindows();
    QVERIFY(OpenWindows("frmMap").isEmpty());
    QVERIFY(OpenWindows("frmSummary").isEmpty());
    QVERIFY(OpenWindows("frmClockStatus").isEmpty());
}

void HelpMenuTest::EntriesInOrder() {
    QMenu* menu = m_menu->Menu();
    QCOMPARE(menu->objectName(), QStringLiteral("mnuHelp"));
    QCOMPARE(menu->title(), QStringLiteral("Help Popup"));
    QStringList entries;
    for (const QAction* action : menu->actions()) {
        entries << action->objectName() + QLatin1Char('=') + action->text();
        // An action must be a separator exactly when its name starts with mnuHelpDiv.
        QCOMPARE(action->isSeparator(), action->objectName().startsWith(QLatin1String("mnuHelpDiv")));
        QVERIFY(action->isEnabled());
        QVERIFY(!action->isCheckable());
        QVERIFY(action->shortcut().isEmpty());
    }
    QCOMPARE(entries, kEntries);

    // Without a window to make, the entry is there but cannot be chosen.
    HelpMenu bare(m_main.get(), m_tables, m_messages, FilePlaces{m_programDir->path().toStdString(), {}, {}});
    QAction* clockStatus = bare.Menu()->findChild<QAction*>(QStringLiteral("mnuHelpClockStatus"));
    QVERIFY(clockStatus);
    QVERIFY(!clockStatus->isEnabled());
}

void HelpMenuTest::SameMenuFromMainWindowAndPresetsDialog() {
    QStringList fromMain;
    PopupChooser chooseSummary("mnuHelpSummary", fromMain);
    // Blocks in the popup's event loop until the chooser presses Return.
    m_menu->Popup(m_main.get());
    // The chosen entry has run by the time the popup returns.
    QCOMPARE(OpenWindows("frmSummary").size(), 1);
    QCOMPARE(chooseSummary.popupName, QStringLiteral("mnuHelp"));
    QCOMPARE(fromMain, kEntries);

    // A modal dialog owned by the main window, as the presets dialog is.
    QDialog presets(m_main.get());
    QStringList fromDialog;
    bool mapOpenAfterPopup = false;
    QString popupName;
    // Runs inside presets.exec's event loop, so the popup opens while the modal dialog is active.
    QTimer::singleShot(0, &presets, [&] {
        PopupChooser chooseMap("mnuHelpMap", fromDialog);
        m_menu->Popup(&presets);
        mapOpenAfterPopup = OpenWindows("frmMap").size() == 1;
        popupName = chooseMap.popupName;
        presets.accept();
    });
    // If the first timer never finishes, done(-1) ends exec with a value other than Accepted, so
    // the compare fails instead of hanging.
    QTimer::singleShot(10000, &presets, [&] { presets.done(-1); });
    QCOMPARE(presets.exec(), int(QDialog::Accepted));
    QCOMPARE(popupName, QStringLiteral("mnuHelp"));
    QCOMPARE(fromDialog, kEntries);
    QVERIFY(mapOpenAfterPopup);
}

void HelpMenuTest::MapAndSummaryChosenTwiceComeToTheFront_data() {
    AddWindowRows(false);
}

void HelpMenuTest::MapAndSummaryChosenTwiceComeToTheFront() {
    QFETCH(QString, entry);
    QFETCH(QString, window);
    // Kept in named arrays so the const char* handed to the helpers stays valid for the whole
    // test.
    const QByteArray entryName = entry.toLatin1();
    const QByteArray windowName = window.toLatin1();

    Choose(*m_menu, entryName);
    const QList<QWidget*> first = OpenWindows(windowName);
    QCOMPARE(first.size(), 1);
    // A parentless window is minimized and activated on its own, independent of the main window.
    QVERIFY(first[0]->parentWidget() == nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(first[0]));

    // Minimizing it and making the main window active means the second choice must restore and
    // raise the existing window.
    first[0]->showMinimized();
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    Choose(*m_menu, entryName);
    // The same widget pointer, so the window was reused rather than a second one made.
    QCOMPARE(OpenWindows(windowName), first);
    QVERIFY(!first[0]->isMinimized());
    QVERIFY(QTest::qWaitForWindowActive(first[0]));

    // After closing, the next choice opens the window anew.
    first[0]->close();
    SettleClosedWindows();
    QVERIFY(OpenWindows(windowName).isEmpty());
    Choose(*m_menu, entryName);
    QCOMPARE(OpenWindows(windowName).size(), 1);
}

void HelpMenuTest::SummaryShowsTheGroupsAsTheyAreWhenItOpens() {
    // Gives group 1 clocks 4 to 6 and a label so the summary has content; the parse must return an
    // empty list.
    QVERIFY(ParseClockList(m_tables.Groups[1].Clocks, "4-6").empty());
    m_tables.Groups[1].DisplayText = "FIRST";
    // The expected text is built by the same function; its CRLF line ends become LF to match what
    // the plain text edit returns.
    const QString built = QString::fromLatin1(BuildSummaryText(m_tables.Groups)).replace("\r\n", "\n");
    Choose(*m_menu, "mnuHelpSummary");
    auto* box = OpenWindows("frmSummary").value(0)->findChild<QPlainTextEdit*>(QStringLiteral("Box"));
    QVERIFY(box);
    QCOMPARE(box->toPlainText(), built);

    // Applied later: the open table stays as it was built.
    m_tables.Groups[1].DisplayText = "SECOND";
    // Choosing again only brings the existing window forward; its text is not rebuilt from the
    // changed tables.
    Choose(*m_menu, "mnuHelpSummary");
    QCOMPARE(box->toPlainText(), built);
}

void HelpMenuTest::CloseWindowsClosesNewestFirst() {
    Choose(*m_menu, "mnuHelpSummary");
    Choose(*m_menu, "mnuHelpMap");
    QStringList closed;
    // Names are recorded on destruction so the order of deletion can be compared.
    for (QWidget* window : OpenWindows("frmSummary") + OpenWindows("frmMap")) {
        connect(window, &QObject::destroyed, this,
                [&closed, name = window->objectName()] { closed << name; });
    }
    m_menu->CloseWindows();
    // Both are hidden as soon as CloseWindows returns, before their deferred deletion runs.
    QVERIFY(OpenWindows("frmSummary").isEmpty());
    QVERIFY(OpenWindows("frmMap").isEmpty());
    SettleClosedWindows();
    // The map was opened second and is destroyed first.
    QCOMPARE(closed, (QStringList{"frmMap", "frmSummary"}));
    QVERIFY(m_main->isVisible());
}

void HelpMenuTest::WebPagesOpenTheirAddresses() {
    Choose(*m_menu, "mnuHelpWeb");
    Choose(*m_menu, "mnuHelpZone");
    QCOMPARE(m_opened, (QList<QUrl>{QUrl(QStringLiteral("https://www.velmora.example/")),
                                    QUrl(QStringLiteral("https://www.timeanddate.com/worldclock/"))}));
    QVERIFY(m_messages.shown.empty());
}

void HelpMenuTest::TimeSyncToolMissing() {
    // Real launchers against an empty folder, so starting the tool fails.
    m_menu->SetLaunchers(SystemLaunchers());
    Choose(*m_menu, "mnuHelpSync");
    // Expected path: the program folder joined with kTimeSyncToolName, in native separators.
    const std::string path =
        QDir::toNativeSeparators(m_programDir->path() + "/" + kTimeSyncToolName).toStdString();
    QCOMPARE(m_messages.shown.size(), size_t{1});
    // The message separates its lines with a bare carriage return; the next compare also checks
    // buttons, icon, answer and caption.
    QCOMPARE(m_messages.shown[0].text, "Can't launch time sync application \r\"" + path + "\"\r(Error 2)");
    QCOMPARE(m_messages.shown[0],
             (MessageRequest{"Can't launch time sync application \r\"" + path + "\"\r(Error 2)",
                             MessageButtons::Ok, MessageIcon::None, MessageAnswer::Ok, "VelmKronvex-M"}));
}

void HelpMenuTest::TimeSyncToolNotExecutable() {
#ifdef Q_OS_UNIX
    m_menu->SetLaunchers(SystemLaunchers());
    const QString path = m_programDir->path() + "/nistime-32bit";
    QFile tool(path);
    QVERIFY(tool.open(QIODevice::WriteOnly));
    tool.write("#!/bin/sh\n");
    tool.close();
    // Readable and writable by the owner but not executable, so the start fails after the file is
    // found.
    QVERIFY(tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    Choose(*m_menu, "mnuHelpSync");
    QCOMPARE(m_messages.shown.size(), size_t{1});
    QCOMPARE(m_messages.shown[0].text,
             "Can't launch time sync application \r\"" + path.toStdString() + "\"\r(Error 13)");
#else
    QSKIP("file permissions are a POSIX matter");
#endif
}

void HelpMenuTest::TimeSyncStandInGetsNoquiet() {
#ifdef Q_OS_UNIX
    m_menu->SetLaunchers(SystemLaunchers());
    const QString path = m_programDir->path() + "/nistime-32bit";
    const QString record = m_programDir->path() + "/arguments.txt";
    QFile tool(path);
    QVERIFY(tool.open(QIODevice::WriteOnly));
    // The argument count, then each argument on its own line; renamed into
    // place so the test never reads half a file.
    tool.write(
        "#!/bin/sh\n"
        "out=\"$(dirname \"$0\")\"\n"
        "printf '%s\\n' \"$#\" \"$@\" > \"$out/arguments.tmp\" && mv \"$out/arguments.tmp\" "
        "\"$out/arguments.txt\"\n");
    tool.close();
    // Adds the owner's execute bit so the script actually runs.
    QVERIFY(tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

    Choose(*m_menu, "mnuHelpSync");
    QVERIFY(m_messages.shown.empty());
    // The process runs on its own, so the record file is polled for up to ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
    QFile arguments(record);
    QVERIFY(arguments.open(QIODevice::ReadOnly));
    // The script wrote a count of one and then the single argument noquiet.
    QCOMPARE(arguments.readAll(), QByteArray("1\nnoquiet\n"));
#else
    QSKIP("the stand-in is a shell script");
#endif
}

void HelpMenuTest::HelpTopicsShowsTheDocument() {
    // The build tree keeps the document where an installed program finds it.
    HelpMenu installed(m_main.get(), m_tables, m_messages, FilePlaces{VK_PROGRAM_DIR, {}, {}});
    Choose(installed, "mnuHelpFinder");
    QVERIFY(m_messages.shown.empty());
    const QList<QWidget*> help = OpenWindows("frmHelp");
    QCOMPARE(help.size(), 1);
    auto* browser = help[0]->findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"));
    QVERIFY(browser);
    // The title comes from the loaded document, showing the file itself was read.
    QCOMPARE(browser->documentTitle(), QStringLiteral("VelmKronvex-M Help"));
    QVERIFY(browser->toPlainText().contains(QStringLiteral("Clock number lists")));

    Choose(installed, "mnuHelpFinder");
    // A second choice reuses the window already open.
    QCOMPARE(OpenWindows("frmHelp"), help);
}

void HelpMenuTest::HelpTopicsWithoutDocument() {
    Choose(*m_menu, "mnuHelpFinder");
    // The message names the first place looked at: the data folder beside the program's folder.
    const std::string path =
        QDir::toNativeSeparators(
            QDir::cleanPath(m_programDir->path() + "/../share/velmkronvex/velmkronvex.html"))
            .toStdString();
    QCOMPARE(m_messages.shown.size(), size_t{1});
    QCOMPARE(
        m_messages.shown[0],
        (MessageRequest{"Unable to display Help Contents. The help document was not found:\r\"" + path + "\"",
                        MessageButtons::Ok, MessageIcon::Exclamation, MessageAnswer::Ok, "VelmKronvex-M"}));
    QVERIFY(OpenWindows("frmHelp").isEmpty());
}

void HelpMenuTest::AboutIsModalAndOwnedByTheMainWindow() {
    QString name;
    QWidget* owner = nullptr;
    // About is shown modally, so Choose does not return until it closes; this timer fires inside
    // its loop, records name and owner, then clicks OK.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        name = dialog->objectName();
        owner = dialog->parentWidget();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    Choose(*m_menu, "mnuHelpAbout");
    QCOMPARE(name, QStringLiteral("frmAbout"));
    QCOMPARE(owner, m_main.get());
    // Clicking OK leaves no modal widget behind.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void HelpMenuTest::OpensAtTheButtonAfterAKeyAndAtThePointerAfterAClick() {
    m_main->resize(400, 200);
    // Owned by the main window and deleted with it in cleanup.
    auto* button = new QPushButton(QStringLiteral("Help..."), m_main.get());
    button->setGeometry(250, 20, 80, 24);
    button->show();
    // After TrackActivation, Popup places the menu at the button's bottom-left after a key press
    // and at the pointer after a click, as the two compares check.
    TrackActivation(button);
    QPoint openedAt;
    connect(button, &QPushButton::clicked, this, [&] {
        // Set before Popup so it fires within the popup's event loop, records where the popup
        // opened and closes it so Popup returns.
        QTimer::singleShot(0, [&] {
            QWidget* popup = QApplication::activePopupWidget();
            QVERIFY(popup);
            openedAt = popup->pos();
            popup->close();
        });
        m_menu->Popup(button);
    });
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    // The pointer sits at (30,150), away from the button at (250,20), so the two expected
    // positions differ.
    const QPoint pointer = m_main->mapToGlobal(QPoint(30, 150));
    QCursor::setPos(pointer);

    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    // The button's bottom-left corner in global coordinates.
    QCOMPARE(openedAt, button->mapToGlobal(QPoint(0, button->height())));

    openedAt = {};
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(openedAt, pointer);
}

void HelpMenuTest::EscClosesEachWindowItOpens_data() {
    AddWindowRows(true);
}

void HelpMenuTest::EscClosesEachWindowItOpens() {
    QFETCH(QString, entry);
    QFETCH(QString, window);
    // Built on the build tree's program folder so the help row can find its document.
    HelpMenu installed(m_main.get(), m_tables, m_messages, FilePlaces{VK_PROGRAM_DIR, {}, {}});
    installed.SetClockStatusWindow([this] { return new frmClockStatus(m_status, m_settings); });
    Choose(installed, entry.toLatin1().constData());
    const QList<QWidget*> opened = OpenWindows(window.toLatin1().constData());
    QCOMPARE(opened.size(), 1);
    QVERIFY(QTest::qWaitForWindowActive(opened[0]));
    // From whatever has the focus in it (the map has nothing that takes it).
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : opened[0];
    QCOMPARE(focus->window(), opened[0]);
    QTest::keyClick(focus, Qt::Key_Escape);
    // Hidden at once; it is destroyed only after the deferred deletion is settled.
    QVERIFY(!opened[0]->isVisible());
    SettleClosedWindows();
    QVERIFY(OpenWindows(window.toLatin1().constData()).isEmpty());
}

// QTEST_MAIN creates the QApplication the widgets need and runs each slot with init and cleanup
// around it.
QTEST_MAIN(HelpMenuTest)
#include "help_menu_test.moc"
