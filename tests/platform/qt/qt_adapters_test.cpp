/*
 * A Qt test suite for the adapters that join the program's platform interfaces to Qt. It covers
 * message boxes, the busy pointer, clocks, the sender timer and the serial port. It also covers
 * the sender window frmComm built on them. Data-driven slots pair a _data function that adds rows
 * with a test that reads them through QFETCH and QTEST. Several tests queue a zero-delay
 * single-shot timer before calling Show, so that it runs inside the modal box's event loop and can
 * answer the box, since Show returns only with an answer. The sender window tests run frmComm with
 * fakes for panels, boxes and clocks. They check that it marks ClockTables as running while it
 * exists and that SendGroupNow's wait ends when the window goes.
 */
#include <QApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include "fakes.h"
#include "link/link_setup.h"
#include "platform/memory_settings_store.h"
#include "platform/qt/qt_clocks.h"
#include "platform/qt/qt_event_pump.h"
#include "platform/qt/qt_message_boxes.h"
#include "platform/qt/qt_pointer.h"
#include "platform/qt/qt_sender_timer.h"
#include "platform/qt/qt_serial_port.h"
#include "sender/frmComm.h"

// QTEST_MAIN runs each private slot in the order declared, and a slot with a _data twin runs once
// for each of its rows.
class QtAdaptersTest : public QObject {
    Q_OBJECT

private slots:
    void MessageBoxLayout_data();
    void MessageBoxLayout();
    void MessageBoxAnswers_data();
    void MessageBoxAnswers();
    void MessageBoxTitleHasRoom_data();
    void MessageBoxTitleHasRoom();
    void MessageBoxesAnswerAsEscapeWhenTheProgramEnds();
    void PointerIsBalanced();
    void ClocksInTheCLocale();
    void SenderTimerIsPreciseAndTicks();
    void SerialPortNaming();
    void SerialPortThatCannotBeOpened();
    void SerialLineSettingsRefused();
    void SenderWindowRunsTheCycleWithSendingDisabled();
    void HandOffEndsWhenTheSenderWindowCloses();
};

// Registers the enums as metatypes so they can serve as test data columns and QFETCH values.
Q_DECLARE_METATYPE(MessageButtons)
Q_DECLARE_METATYPE(MessageIcon)
Q_DECLARE_METATYPE(MessageAnswer)

void QtAdaptersTest::MessageBoxLayout_data() {
    QTest::addColumn<MessageButtons>("buttons");
    QTest::addColumn<MessageIcon>("icon");
    QTest::addColumn<MessageAnswer>("defaultAnswer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("expectedButtons");
    QTest::addColumn<int>("expectedIcon");
    QTest::addColumn<int>("expectedDefault");
    QTest::addColumn<int>("expectedEscape");
    QTest::addColumn<QString>("expectedTitle");

    // A null title gives the program's title, and when Ok is the only button it is also the escape
    // button.
    QTest::newRow("ok, critical, program title")
        << MessageButtons::Ok << MessageIcon::Critical << MessageAnswer::Ok << QString()
        << int(QMessageBox::Ok) << int(QMessageBox::Critical) << int(QMessageBox::Ok) << int(QMessageBox::Ok)
        << "VelmKronvex-M";
    QTest::newRow("yes/no, question, default no")
        << MessageButtons::YesNo << MessageIcon::Question << MessageAnswer::No << "Presets"
        << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::Question) << int(QMessageBox::No)
        << int(QMessageBox::No) << "Presets";
    // Exclamation maps to Qt's Warning icon. With Cancel among the buttons, Esc means Cancel
    // whatever the default.
    QTest::newRow("yes/no/cancel, exclamation, default yes")
        << MessageButtons::YesNoCancel << MessageIcon::Exclamation << MessageAnswer::Yes << QString()
        << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel) << int(QMessageBox::Warning)
        << int(QMessageBox::Yes) << int(QMessageBox::Cancel) << "VelmKronvex-M";
}

void QtAdaptersTest::MessageBoxLayout() {
    QFETCH(MessageButtons, buttons);
    QFETCH(MessageIcon, icon);
    QFETCH(MessageAnswer, defaultAnswer);
    QFETCH(QString, title);

    QMessageBox box;
    // The request separates lines with a carriage return, and the box must show it as a newline,
    // as plain text.
    PrepareMessageBox(box, MessageRequest{"Comm Port \"COM7\" cannot be opened\rNo such file or directory",
                                          buttons, icon, defaultAnswer, title.toStdString()});

    QCOMPARE(box.text(), QString("Comm Port \"COM7\" cannot be opened\nNo such file or directory"));
    QCOMPARE(box.textFormat(), Qt::PlainText);
    QFETCH(QString, expectedTitle);
    QCOMPARE(box.windowTitle(), expectedTitle);
    QTEST(int(box.standardButtons()), "expectedButtons");
    QTEST(int(box.icon()), "expectedIcon");
    // standardButton maps the default and escape push buttons back to their enum values so they
    // can be compared.
    QTEST(int(box.standardButton(box.defaultButton())), "expectedDefault");
    QTEST(int(box.standardButton(box.escapeButton())), "expectedEscape");
}

void QtAdaptersTest::MessageBoxAnswers_data() {
    QTest::addColumn<MessageButtons>("buttons");
    QTest::addColumn<MessageAnswer>("defaultAnswer");
    QTest::addColumn<int>("key");
    QTest::addColumn<MessageAnswer>("expected");

    QTest::newRow("ok: Esc") << MessageButtons::Ok << MessageAnswer::Ok << int(Qt::Key_Escape)
                             << MessageAnswer::Ok;
    QTest::newRow("yes/no: Esc") << MessageButtons::YesNo << MessageAnswer::Yes << int(Qt::Key_Escape)
                                 << MessageAnswer::No;
    QTest::newRow("yes/no/cancel: Esc")
        << MessageButtons::YesNoCancel << MessageAnswer::Yes << int(Qt::Key_Escape) << MessageAnswer::Cancel;
    QTest::newRow("yes/no/cancel: Enter on the default")
        << MessageButtons::YesNoCancel << MessageAnswer::No << int(Qt::Key_Return) << MessageAnswer::No;
}

void QtAdaptersTest::MessageBoxAnswers() {
    QFETCH(MessageButtons, buttons);
    QFETCH(MessageAnswer, defaultAnswer);
    QFETCH(int, key);

    QString shownText;
    // Queued before Show, so it runs inside the box's event loop, finds the modal box and presses
    // the row's key.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box != nullptr);
        shownText = box->text();
        QTest::keyClick(box, static_cast<Qt::Key>(key));
    });
    QtMessageBoxes boxes;
    const MessageAnswer answer =
        boxes.Show(MessageRequest{"line 1\rline 2", buttons, MessageIcon::Question, defaultAnswer, ""});
    QCOMPARE(shownText, QString("line 1\nline 2"));
    QTEST(answer, "expected");
}

void QtAdaptersTest::MessageBoxTitleHasRoom_data() {
    QTest::addColumn<QString>("title");
    QTest::newRow("the program's title") << QString();
    QTest::newRow("a title of its own") << "VelmKronvex Factory Reset";
}

// A short text would make a narrow box whose title bar shows a few letters
// of the title: the box is as wide as its title needs, at least.
void QtAdaptersTest::MessageBoxTitleHasRoom() {
    QFETCH(QString, title);
    QMessageBox box;
    PrepareMessageBox(box, MessageRequest{"OK?", MessageButtons::Ok, MessageIcon::None, MessageAnswer::Ok,
                                          title.toStdString()});
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QFont bold = QApplication::font();
    bold.setBold(true);
    const int titleWidth = QFontMetrics(bold).horizontalAdvance(box.windowTitle());
    // The title, and room for the icon and the three buttons of a title bar beside it.
    QVERIFY2(box.width() >= titleWidth + 4 * QFontMetrics(bold).height(),
             qPrintable(QStringLiteral("%1 px for a title of %2 px").arg(box.width()).arg(titleWidth)));
    // WidthForTitle is the adapter's own measure, and the box must be at least that wide as well.
    QVERIFY(box.width() >= WidthForTitle(box.windowTitle()));
}

// At the program's end the open box closes with the answer of Esc, and a
// box asked for afterwards is not shown: it gets that answer at once.
void QtAdaptersTest::MessageBoxesAnswerAsEscapeWhenTheProgramEnds() {
    QtMessageBoxes boxes;
    QString shown;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box != nullptr);
        shown = box->text();
        // Called while the box is open. It closes the box with Esc's answer, which is Cancel here
        // because Cancel is among the buttons.
        boxes.AnswerEverythingAsEscape();
    });
    QCOMPARE(
        boxes.Show({"Move?", MessageButtons::YesNoCancel, MessageIcon::Question, MessageAnswer::Yes, ""}),
        MessageAnswer::Cancel);
    QCOMPARE(shown, QStringLiteral("Move?"));
    QVERIFY(boxes.AnsweringAsEscape());

    bool anotherShown = false;
    // It stays false only if none of the later Show calls opens a modal box.
    QTimer::singleShot(0, this, [&] { anotherShown = QApplication::activeModalWidget() != nullptr; });
    const struct {
        MessageButtons buttons;
        MessageAnswer answer;
    } kLater[] = {{MessageButtons::YesNo, MessageAnswer::No},
                  {MessageButtons::YesNoCancel, MessageAnswer::Cancel},
                  {MessageButtons::Ok, MessageAnswer::Ok}};
    // Each later Show returns at once with the answer Esc would give for its buttons, whatever the
    // default of Yes.
    for (const auto& later : kLater)
        QCOMPARE(boxes.Show({"Sure?", later.buttons, MessageIcon::None, MessageAnswer::Yes, ""}),
                 later.answer);
    // Lets the queued check run before its result is read.
    QTest::qWait(20);
    QVERIFY(!anotherShown);
}

void QtAdaptersTest::PointerIsBalanced() {
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    {
        QtPointer pointer;
        // Calls are counted: two ShowBusy calls need two ShowNormal calls before the override
        // cursor is gone.
        pointer.ShowBusy();
        pointer.ShowBusy();
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        pointer.ShowNormal();
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        pointer.ShowNormal();
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);

        // An extra ShowNormal leaves another owner's cursor alone.
        QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
        pointer.ShowNormal();
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
        QGuiApplication::restoreOverrideCursor();

        pointer.ShowBusy();  // left over: undone when the pointer goes
    }
    // The destructor undid the leftover busy call, so no override cursor remains.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

void QtAdaptersTest::ClocksInTheCLocale() {
    QtClocks clocks;
    // Days run from 1 for Monday to 7 for Sunday, and names are English whatever the system
    // locale.
    QCOMPARE(clocks.ShortDayName(1), std::string("Mon"));
    QCOMPARE(clocks.ShortDayName(7), std::string("Sun"));
    QCOMPARE(clocks.ShortMonthName(1), std::string("Jan"));
    QCOMPARE(clocks.ShortMonthName(12), std::string("Dec"));

    const DateTime utc = clocks.UtcNow();
    const QDateTime reference = QDateTime::currentDateTimeUtc();
    const QDateTime read(QDate(utc.Year, utc.Month, utc.Day), QTime(utc.Hour, utc.Minute, utc.Second),
                         Qt::UTC);
    // UtcNow holds whole seconds, and allowing 1 s covers the second turning between the two
    // reads.
    QVERIFY(qAbs(read.secsTo(reference)) <= 1);
    QCOMPARE(utc.DayOfWeek, read.date().dayOfWeek());

    const int64_t first = clocks.MonotonicMs();
    QTest::qWait(20);
    // The monotonic clock advances by at least the 20 ms waited.
    QVERIFY(clocks.MonotonicMs() >= first + 20);
}

void QtAdaptersTest::SenderTimerIsPreciseAndTicks() {
    int ticks = 0;
    QtSenderTimer timer([&] { ++ticks; });
    // timer() exposes the underlying QTimer, which stays inactive until Start is called.
    QVERIFY(!timer.timer().isActive());
    timer.Start(333);
    QVERIFY(timer.timer().isActive());
    QCOMPARE(timer.timer().interval(), 333);
    QCOMPARE(timer.timer().timerType(), Qt::PreciseTimer);
    // Waits up to 2 s for two ticks at 333 ms each.
    QTRY_COMPARE_WITH_TIMEOUT(ticks, 2, 2000);
    timer.Stop();
    QVERIFY(!timer.timer().isActive());
}

void QtAdaptersTest::SerialPortNaming() {
    MemorySettingsStore store;
    // The setting maps COM7 to a device path, and the POSIX branch expects the port to use it.
    store.values["SerialDevice-COM7"] = "/dev/ttyUSB0";
    QtSerialPort port(store);
    QCOMPARE(port.SetPortNumber(7), std::nullopt);
#ifdef Q_OS_WIN
    QCOMPARE(port.PortName(), QString("COM7"));
    QCOMPARE(port.SetPortNumber(10), std::nullopt);
    // From COM10 on, the name carries the device namespace prefix.
    QCOMPARE(port.PortName(), QString("\\\\.\\COM10"));
#else
    QCOMPARE(port.PortName(), QString("/dev/ttyUSB0"));
    QCOMPARE(port.SetPortNumber(3), std::nullopt);
    // Without a mapping, COM3 becomes /dev/ttyS2, since COM numbers start at 1 and ttyS numbers at
    // 0.
    QCOMPARE(port.PortName(), QString("/dev/ttyS2"));
#endif
    // Port 0 is refused with a message, and the port name is not checked afterwards.
    QCOMPARE(port.SetPortNumber(0), std::optional<std::string>("Invalid port number"));
    QCOMPARE(port.SetSettings("9600,N,8,1"), std::nullopt);
}

void QtAdaptersTest::SerialPortThatCannotBeOpened() {
    MemorySettingsStore store;
#ifndef Q_OS_WIN
    // A device path that does not exist, so opening it fails.
    store.values["SerialDevice-COM7"] = "/nonexistent/vk-tty";
#endif
    ClockTables tables;
    tables.PendingGroup = -1;
    RecordingPanels panels;
    ScriptedMessageBoxes boxes;
    FakeClocks clocks;
    // The window is constructed with fakes, so the boxes it shows are recorded and not displayed.
    frmComm comm(tables, store, panels, boxes, clocks);
#ifdef Q_OS_WIN
    // A port no machine has; from COM10 on it is opened in the device namespace.
    comm.Load("COM32767");

    QCOMPARE(boxes.shown.size(), size_t{1});
    // The port tried and the system's words for it, then the ports the system has.
    const std::string line1 = "Comm Port \"COM32767\" cannot be opened\r";
    const std::string line2 =
        "\\\\.\\COM32767: " + qt_error_string(ERROR_FILE_NOT_FOUND).toStdString() + "\r";
    const std::string& text = boxes.shown[0].text;
    QVERIFY2(text.starts_with(line1 + line2), text.c_str());
    // After the two fixed lines comes the system's list of ports, or a sentence saying there are
    // none.
    const std::string ports = text.substr(line1.size() + line2.size());
    QVERIFY2(ports == "No serial ports found." ||
                 (ports.starts_with("Serial ports found: COM") && ports.ends_with(".")),
             text.c_str());
#else
    comm.Load("COM7");

    QCOMPARE(boxes.shown.size(), size_t{1});
    const std::string prefix = "Comm Port \"COM7\" cannot be opened\r";
    const std::string& text = boxes.shown[0].text;
    QVERIFY2(text.starts_with(prefix) && text.size() > prefix.size(), text.c_str());
    // The description names the device tried; the setting that maps COM7 to it is not undone.
    QCOMPARE(text, prefix +
                       "/nonexistent/vk-tty: No such file or directory\r"
                       "SerialDevice-COM7 maps COM7 to this device: is it plugged in?");
#endif
    // A failed open shows the disabled state in panel 1 and sets the link mode to kLinkDisabled,
    // yet the timer keeps running.
    QCOMPARE(panels.texts[1], std::string("Sending Disabled due to Error"));
    QCOMPARE(comm.sender().LinkMode, int32_t{kLinkDisabled});
    QVERIFY(comm.timer().timer().isActive());
}

void QtAdaptersTest::SerialLineSettingsRefused() {
    MemorySettingsStore store;
    QtSerialPort port(store);
    // Each line either lacks a field or has a bad baud rate, parity, data bits or stop bits.
    for (const char* line : {"", "9600,N,8", "fast,N,8,1", "9600,X,8,1", "9600,N,9,1", "9600,N,8,3"}) {
        QCOMPARE(port.SetSettings(line), std::optional<std::string>("Invalid line settings"));
    }
    // A lower-case parity letter is accepted, with 7 data bits and 2 stop bits.
    QCOMPARE(port.SetSettings("19200,e,7,2"), std::nullopt);
}

void QtAdaptersTest::SenderWindowRunsTheCycleWithSendingDisabled() {
    MemorySettingsStore store;
    ClockTables tables;
    tables.PendingGroup = -1;
    for (int16_t g = 0; g < kGroupCount; ++g) FindFirstClock(tables.Groups, g);
    tables.SendGroups = tables.Groups;
    RecordingPanels panels;
    ScriptedMessageBoxes boxes;
    QtClocks clocks;
    auto comm = std::make_unique<frmComm>(tables, store, panels, boxes, clocks);
    // Constructing the window sets SenderRunning, and destroying it at the end clears it.
    QVERIFY(tables.SenderRunning);
    // Loading LPT1 fails with one box and sending disabled, while the timer still runs.
    comm->Load("LPT1");
    QCOMPARE(boxes.shown.size(), size_t{1});
    QCOMPARE(panels.texts[1], std::string("Sending Disabled due to Error"));

    // The time panel is filled by the running timer.
    QTRY_VERIFY_WITH_TIMEOUT(panels.texts.count(4) == 1, 3000);

    // Group 2 is changed before SendGroupNow. Afterwards it has been copied into SendGroups,
    // nothing is pending and the sender's cursor sits on group 2, clock 5.
    tables.Groups[2].Clocks[5] = -1;
    tables.Groups[2].DisplayText = "APPLIED";
    QtEventPump pump;
    CountingPointer pointer;
    SendGroupNow(tables, 2, pump, pointer);
    QCOMPARE(tables.PendingGroup, int16_t{-1});
    QCOMPARE(tables.SendGroups[2].DisplayText, std::string("APPLIED"));
    QCOMPARE(comm->sender().CursorGroup, int16_t{2});
    QCOMPARE(comm->sender().CursorClock, int16_t{5});
    // SendGroupNow showed the busy pointer once and restored it once.
    QCOMPARE(pointer.busy, 1);
    QCOMPARE(pointer.normal, 1);

    comm.reset();
    QVERIFY(!tables.SenderRunning);
}

void QtAdaptersTest::HandOffEndsWhenTheSenderWindowCloses() {
    MemorySettingsStore store;
    ClockTables tables;
    tables.PendingGroup = -1;
    RecordingPanels panels;
    ScriptedMessageBoxes boxes;
    QtClocks clocks;
    auto comm = std::make_unique<frmComm>(tables, store, panels, boxes, clocks);
    // Not loaded: its timer never runs, so only the closing can end the wait.
    QTimer::singleShot(50, this, [&] { comm.reset(); });
    QtEventPump pump;
    QtPointer pointer;
    SendGroupNow(tables, 0, pump, pointer);
    // After the wait the window is gone, SenderRunning is false and the real pointer has left no
    // override cursor.
    QVERIFY(comm == nullptr);
    QVERIFY(!tables.SenderRunning);
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

// Creates the QApplication that the widgets need and runs every slot.
QTEST_MAIN(QtAdaptersTest)
#include "qt_adapters_test.moc"
