// Map, Summary and Help Topics chosen again from the main window's help
// menu bring their open window to the front, restored when minimised and
// active. Offscreen this checks the window states; on a real desktop
// (QT_QPA_PLATFORM=xcb with a window manager, e.g. an Xvfb desktop with
// openbox) the mouse and keys go through the X server and the test checks
// what the window manager did: the window is on top of the stack and has
// the focus.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "fakes.h"
#include "platform/memory_settings_store.h"
#include "ui/extra/help_menu.h"
#include "ui/main/frmMain.h"

namespace {

bool OnRealDesktop() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

QWidget* OpenWindow(const QString& name) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == name && window->isVisible()) return window;
    }
    return nullptr;
}

// The X window the window manager stacks topmost.
QString TopmostClient() {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    if (!xprop.waitForFinished(5000)) return {};
    const QString output = QString::fromLatin1(xprop.readAllStandardOutput()).trimmed();
    return output.section(QLatin1Char(' '), -1).remove(QLatin1Char(',')).trimmed();
}

QString ClientId(const QWidget* window) {
    return QStringLiteral("0x%1").arg(QString::number(window->winId(), 16));
}

// Clicks the Help button and picks an entry of the popup menu with the
// keyboard, as the operator would.
void ChooseFromHelpMenu(QPushButton* help, int downs) {
    if (OnRealDesktop()) {
        const QPoint centre = help->mapToGlobal(help->rect().center());
        QStringList steps{QStringLiteral("mousemove"), QString::number(centre.x()),
                          QString::number(centre.y()), QStringLiteral("click"),
                          QStringLiteral("1"),         QStringLiteral("sleep"),
                          QStringLiteral("0.5"),       QStringLiteral("key"),
                          QStringLiteral("--delay"),   QStringLiteral("80")};
        for (int i = 0; i < downs; ++i) steps << QStringLiteral("Down");
        steps << QStringLiteral("Return");
        QProcess::execute(QStringLiteral("xdotool"), steps);
        return;
    }
    QTimer::singleShot(0, [downs] {
        QWidget* popup = QApplication::activePopupWidget();
        QVERIFY(popup);
        for (int i = 0; i < downs; ++i) QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    QTest::mouseClick(help, Qt::LeftButton);
    // The operator acts again only after the program has handled what is pending.
    QCoreApplication::processEvents();
}

// The operator brings the main window to the front, as a click on its
// title or task-bar entry would.
void ActivateAsOperator(QWidget* window) {
    if (OnRealDesktop()) {
        QProcess::execute(
            QStringLiteral("xdotool"),
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window->winId())});
    } else {
        window->raise();
        window->activateWindow();
    }
}

}  // namespace

class BringToFrontTest : public QObject {
    Q_OBJECT

private slots:
    void ChosenAgainComesToTheFront_data();
    void ChosenAgainComesToTheFront();
};

void BringToFrontTest::ChosenAgainComesToTheFront_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("downs");  // Down keys in the popup menu that reach the entry
    QTest::addColumn<bool>("minimised");
    for (bool minimised : {false, true}) {
        const char* how = minimised ? "minimised" : "behind";
        QTest::addRow("Help Topics %s", how) << "frmHelp" << 1 << minimised;
        QTest::addRow("Map %s", how) << "frmMap" << 2 << minimised;
        QTest::addRow("Summary %s", how) << "frmSummary" << 3 << minimised;
    }
}

void BringToFrontTest::ChosenAgainComesToTheFront() {
    QFETCH(QString, window);
    QFETCH(int, downs);
    QFETCH(bool, minimised);
    QTemporaryDir programDirectory;
    QFile document(QDir(programDirectory.path()).filePath(QString::fromLatin1(kHelpFileName)));
    QVERIFY(document.open(QIODevice::WriteOnly));
    document.write("<html><body><h1>Help</h1></body></html>");
    document.close();

    ClockTables tables;
    MemorySettingsStore settings;
    ScriptedMessageBoxes boxes;
    CallbackPump pump;
    CountingPointer pointer;
    frmMain main(tables, settings, boxes, pump, pointer);
    HelpMenu menu(&main, tables, boxes, FilePlaces{programDirectory.path().toStdString(), {}, {}});
    main.SetHelpAction([&menu](QWidget* over) { menu.Popup(over); });
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    ActivateAsOperator(&main);
    QTRY_VERIFY(main.isActiveWindow());
    auto* help = main.findChild<QPushButton*>(QStringLiteral("HelpButton"));

    ChooseFromHelpMenu(help, downs);
    QTRY_VERIFY(OpenWindow(window));
    QWidget* opened = OpenWindow(window);
    QVERIFY(QTest::qWaitForWindowExposed(opened));
    QTRY_VERIFY(opened->isActiveWindow());
    // Now the main window lies over it, or it is minimised.
    ActivateAsOperator(&main);
    QTRY_VERIFY(main.isActiveWindow());
    if (minimised) {
        opened->showMinimized();
        QTRY_VERIFY(opened->isMinimized());
    }

    ChooseFromHelpMenu(help, downs);
    QTRY_VERIFY(!opened->isMinimized());
    QTRY_VERIFY(opened->isActiveWindow());
    QCOMPARE(OpenWindow(window), opened);
    if (OnRealDesktop()) QTRY_COMPARE(TopmostClient(), ClientId(opened));
    menu.CloseWindows();
}

QTEST_MAIN(BringToFrontTest)
#include "bring_to_front_test.moc"
