/*
 * Checks the start-up windows: the splash, the About dialog and the system-time warning dialog.
 * Texts, sizes given in twips, window flags and label placement are checked directly. Keyboard and
 * mouse behaviour of the modal dialogs is driven through ModalScript, which queues a step that
 * runs once exec or Run has entered its event loop. The warning dialog reads and writes the
 * TimeWarn setting through a MemorySettingsStore, whose writes list lets each test check exactly
 * what was stored.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <functional>

#include "platform/memory_settings_store.h"
#include "ui/extra/frmAbout.h"
#include "ui/extra/frmSplash.h"
#include "ui/extra/frmWarning.h"
#include "ui/twips.h"

namespace {

// A missing label yields a placeholder text, so the comparison fails with a readable message
// instead of dereferencing null.
QString LabelText(const QWidget& window, const char* name) {
    const auto* label = window.findChild<QLabel*>(QString::fromLatin1(name));
    return label != nullptr ? label->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

// Runs a step once the dialog is up as the modal window. A dialog that the
// step leaves open is closed after ten seconds, so a failure cannot hang.
class ModalScript {
public:
    // A zero-delay timer fires only after the dialog's modal loop has started, and using the
    // dialog as the context drops the lambdas if the dialog goes away first. The ModalScript must
    // outlive the dialog's run, because the step sets ran through this.
    ModalScript(QDialog& dialog, std::function<void(QDialog&)> step) {
        QTimer::singleShot(0, &dialog, [this, &dialog, step = std::move(step)] {
            // A failing QCOMPARE or QVERIFY here returns from the lambda before ran is set, and
            // the test then catches that through ran staying false.
            QCOMPARE(QApplication::activeModalWidget(), &dialog);
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            ran = true;
            step(dialog);
        });
        // done(-1) makes exec or Run return -1, which AboutClosesWithOkEnterAndEsc rejects as a
        // result.
        QTimer::singleShot(10000, &dialog, [&dialog] { dialog.done(-1); });
    }
    bool ran = false;
};

}  // namespace

// This is needed so WarningOutcome can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(WarningOutcome)

class StartWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void SplashShowsProductAndVersion();
    void AboutShowsTheSameProductAndVersion();
    void AboutClosesWithOkEnterAndEsc_data();
    void AboutClosesWithOkEnterAndEsc();
    void WarningOutcomes_data();
    void WarningOutcomes();
    void WarningEnterAtOpenPressesOk();
    void WarningEnterPressesOnlyTheFocusedButton_data();
    void WarningEnterPressesOnlyTheFocusedButton();
    void WarningEscDoesNothing();
    void WarningStatesTheClocksSynchronisation_data();
    void WarningStatesTheClocksSynchronisation();
};

void StartWindowsTest::SplashShowsProductAndVersion() {
    frmSplash splash;
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    QCOMPARE(LabelText(splash, "lblProductName"), QStringLiteral("Kronvex-M"));
    QCOMPARE(LabelText(splash, "lblVersion"), QStringLiteral("Version 2.1"));
    QCOMPARE(LabelText(splash, "lblPlatform"), QStringLiteral("Time Network Control for Windows"));
    QCOMPARE(splash.size(), QSize(TwipsToPixels(8280), TwipsToPixels(3930)));
    QCOMPARE(splash.windowType(), Qt::SplashScreen);
    QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);

    // Every label lies inside the window, whatever font stood in.
    for (const QLabel* label : splash.findChildren<QLabel*>()) {
        // mapTo gives the label's place in window coordinates even when the label sits inside
        // another child widget.
        const QRect place(label->mapTo(&splash, QPoint(0, 0)), label->size());
        QVERIFY2(splash.rect().contains(place), qPrintable(label->objectName()));
    }
}

void StartWindowsTest::AboutShowsTheSameProductAndVersion() {
    QWidget owner;
    frmAbout about(&owner);
    QCOMPARE(about.windowTitle(), QStringLiteral("About VelmKronvex"));
    QCOMPARE(LabelText(about, "lblName"), QStringLiteral("Kronvex-M"));
    QCOMPARE(LabelText(about, "lblVersion"), QStringLiteral("Version 2.1"));
    QCOMPARE(LabelText(about, "lblDescription"), QStringLiteral("Time Network Control Software for Windows"));
    QCOMPARE(about.size(), QSize(TwipsToPixels(6960), TwipsToPixels(3000)));
    QVERIFY(!(about.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(about.windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(about.parentWidget(), &owner);
    // Unlike the splash check, this uses geometry, which is relative to each label's parent.
    for (const QLabel* label : about.findChildren<QLabel*>()) {
        QVERIFY2(about.rect().contains(label->geometry()), qPrintable(label->objectName()));
    }
}

void StartWindowsTest::AboutClosesWithOkEnterAndEsc_data() {
    QTest::addColumn<int>("key");  // 0: click OK
    QTest::newRow("OK clicked") << 0;
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Esc") << int(Qt::Key_Escape);
}

void StartWindowsTest::AboutClosesWithOkEnterAndEsc() {
    QFETCH(int, key);
    QWidget owner;
    frmAbout about(&owner);
    auto* ok = about.findChild<QPushButton*>(QStringLiteral("cmdOK"));
    QVERIFY(ok);
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    // OK is the default button, which is what lets Enter close the dialog.
    QVERIFY(ok->isDefault());
    ModalScript script(about, [key](QDialog& dialog) {
        if (key == 0) {
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        } else {
            // The key goes to whichever widget holds focus, as a real keypress would.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        }
    });
    const int result = about.exec();
    QVERIFY(script.ran);
    // -1 comes only from the ModalScript timeout, so any other result means one of the three
    // actions closed the dialog.
    QVERIFY(result != -1);
    QVERIFY(!about.isVisible());
}

void StartWindowsTest::WarningOutcomes_data() {
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QString>("button");  // "OKButton", "CancelButton" or "close box"
    QTest::addColumn<WarningOutcome>("outcome");
    QTest::addColumn<bool>("writesFalse");

    QTest::newRow("OK with the tick writes False") << true << "OKButton" << WarningOutcome::Proceed << true;
    QTest::newRow("OK without the tick writes nothing")
        << false << "OKButton" << WarningOutcome::Proceed << false;
    QTest::newRow("Cancel with the tick writes nothing and ends")
        << true << "CancelButton" << WarningOutcome::EndProgram << false;
    QTest::newRow("Cancel without the tick ends")
        << false << "CancelButton" << WarningOutcome::EndProgram << false;
    // The close box still proceeds like OK, but the tick is stored only through OK.
    QTest::newRow("close box with the tick proceeds, writes nothing")
        << true << "close box" << WarningOutcome::Proceed << false;
}

void StartWindowsTest::WarningOutcomes() {
    QFETCH(bool, tick);
    QFETCH(QString, button);
    QFETCH(WarningOutcome, outcome);
    QFETCH(bool, writesFalse);

    MemorySettingsStore settings;
    // TimeWarn starts as True; writes records every store the dialog makes, in order.
    settings.values["TimeWarn"] = "True";
    frmWarning warning(settings);
    QCOMPARE(warning.windowTitle(), QStringLiteral("VelmKronvex - SYSTEM TIME WARNING"));
    // One line taller than the design, for the line on the clock's synchronisation.
    QCOMPARE(warning.size(),
             QSize(TwipsToPixels(6030), TwipsToPixels(2730) + warning.fontMetrics().lineSpacing()));
    auto* check = warning.findChild<QCheckBox*>(QStringLiteral("Check1"));
    QVERIFY(check);
    QCOMPARE(check->text(), QStringLiteral("Never ask me this again"));
    QVERIFY(!check->isChecked());

    // The tick is set directly, not by clicking, before the chosen button is clicked or the dialog
    // is closed.
    ModalScript script(warning, [tick, button](QDialog& dialog) {
        dialog.findChild<QCheckBox*>(QStringLiteral("Check1"))->setChecked(tick);
        if (button == QLatin1String("close box")) {
            dialog.close();
        } else {
            QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
        }
    });
    QCOMPARE(warning.Run(), outcome);
    QVERIFY(script.ran);
    QVERIFY(!warning.isVisible());
    using Writes = std::vector<std::pair<std::string, std::string>>;
    // Only a ticked box followed by OK expects a write, and then exactly one: TimeWarn set to
    // False.
    const Writes expected = writesFalse ? Writes{{"TimeWarn", "False"}} : Writes{};
    QCOMPARE(settings.writes, expected);
}

void StartWindowsTest::WarningEnterAtOpenPressesOk() {
    MemorySettingsStore settings;
    settings.values["TimeWarn"] = "False";  // written anyway when ticked, never compared
    frmWarning warning(settings);
    QString focused;
    ModalScript script(warning, [&focused](QDialog& dialog) {
        dialog.findChild<QCheckBox*>(QStringLiteral("Check1"))->setChecked(true);
        // The focus is read before Enter is pressed, so it records which control had focus at
        // opening.
        focused = QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QCOMPARE(warning.Run(), WarningOutcome::Proceed);
    QVERIFY(script.ran);
    QVERIFY(!warning.isVisible());
    QCOMPARE(focused, QStringLiteral("OKButton"));
    QCOMPARE(settings.writes, (std::vector<std::pair<std::string, std::string>>{{"TimeWarn", "False"}}));
}

void StartWindowsTest::WarningEnterPressesOnlyTheFocusedButton_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<WarningOutcome>("outcome");
    // With focus on the check box, Enter does not close the dialog; the step then closes it, which
    // proceeds like the close box.
    QTest::newRow("check box: nothing happens") << "Check1" << false << WarningOutcome::Proceed;
    QTest::newRow("Cancel: ends") << "CancelButton" << true << WarningOutcome::EndProgram;
    QTest::newRow("OK: proceeds") << "OKButton" << true << WarningOutcome::Proceed;
}

void StartWindowsTest::WarningEnterPressesOnlyTheFocusedButton() {
    QFETCH(QString, focus);
    QFETCH(bool, closes);
    QFETCH(WarningOutcome, outcome);
    MemorySettingsStore settings;
    frmWarning warning(settings);
    bool closedByEnter = false;
    ModalScript script(warning, [&](QDialog& dialog) {
        // The operator ticks the box with the mouse, then moves the focus.
        QTest::mouseClick(dialog.findChild<QCheckBox*>(QStringLiteral("Check1")), Qt::LeftButton);
        dialog.findChild<QWidget*>(focus)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        closedByEnter = !dialog.isVisible();
        // Closing here lets Run return so the test can go on.
        if (!closedByEnter) dialog.close();
    });
    QCOMPARE(warning.Run(), outcome);
    QVERIFY(script.ran);
    QCOMPARE(closedByEnter, closes);
    // The box was ticked in every row, yet nothing may be stored unless OK was pressed; the OK
    // row's write is not checked here.
    if (focus != QLatin1String("OKButton")) QVERIFY(settings.writes.empty());
}

void StartWindowsTest::WarningEscDoesNothing() {
    MemorySettingsStore settings;
    frmWarning warning(settings);
    bool stillOpen = false;
    ModalScript script(warning, [&stillOpen](QDialog& dialog) {
        // Escape is sent both to the dialog and to the focused control, because a QDialog normally
        // rejects on Escape; this dialog must stay open after both.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        stillOpen = dialog.isVisible();
        if (stillOpen) {
            // Cancel then ends Run, so the expected outcome is EndProgram and nothing is written.
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("CancelButton")), Qt::LeftButton);
        }
    });
    QCOMPARE(warning.Run(), WarningOutcome::EndProgram);
    QVERIFY(script.ran);
    QVERIFY(stillOpen);
    QVERIFY(settings.writes.empty());
}

void StartWindowsTest::WarningStatesTheClocksSynchronisation_data() {
    // The synchronisation state travels as an int because ClockSync is not declared as a metatype
    // here.
    QTest::addColumn<int>("sync");
    QTest::addColumn<QString>("line");
    QTest::newRow("synchronised")
        << int(ClockSync::Synchronised)
        << QStringLiteral("System time: synchronised (error about 500 \u00b5s, at most 12 ms)");
    QTest::newRow("not synchronised") << int(ClockSync::NotSynchronised)
                                      << QStringLiteral("System time: NOT synchronised to a time source");
    QTest::newRow("unknown") << int(ClockSync::Unknown)
                             << QStringLiteral("System time: whether it is synchronised is not known");
}

void StartWindowsTest::WarningStatesTheClocksSynchronisation() {
    QFETCH(int, sync);
    QFETCH(QString, line);
    // The two error fields start empty, and only the synchronised row fills them: 500 microseconds
    // appears as 500 µs and 12000 microseconds as 12 ms.
    ClockHealth health{static_cast<ClockSync>(sync), {}, {}};
    if (health.sync == ClockSync::Synchronised) {
        health.estimatedErrorMicroseconds = 500;
        health.maximumErrorMicroseconds = 12'000;
    }
    MemorySettingsStore settings;
    frmWarning warning(settings, nullptr, health);
    warning.show();
    QCOMPARE(LabelText(warning, "lblClockHealth"), line);
    // The window's own controls keep their places; the line lies below them, inside the window.
    QCOMPARE(warning.findChild<QPushButton*>(QStringLiteral("OKButton"))->geometry(),
             TwipsRect(210, 2100, 1215, 375));
    QCOMPARE(warning.findChild<QPushButton*>(QStringLiteral("CancelButton"))->geometry(),
             TwipsRect(1650, 2100, 1215, 375));
    QCOMPARE(warning.findChild<QCheckBox*>(QStringLiteral("Check1"))->geometry(),
             TwipsRect(3360, 2175, 2280, 225));
    const QRect place = warning.findChild<QLabel*>(QStringLiteral("lblClockHealth"))->geometry();
    // The line's top must lie below the bottom of OK, which ends at 2100 + 375 = 2475 twips.
    QVERIFY(place.top() > TwipsRect(210, 2100, 1215, 375).bottom());
    QVERIFY(warning.rect().contains(place));
    warning.close();
}

QTEST_MAIN(StartWindowsTest)
#include "start_windows_test.moc"
