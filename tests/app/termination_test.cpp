// The whole program, asked to terminate (SIGTERM, as at a logout) while a
// dialog waits for the operator: it ends within 2 s as Exit ends it, the open
// question answered as its Cancel, and the settings file holds what the
// clocks were told. Sends UDP: runs only inside a private network namespace.

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <functional>

#include <unistd.h>

#include "app/program.h"
#include "programs_common/termination.h"

namespace {

constexpr int kPollMs = 20;
constexpr qint64 kEndWithinMs = 2000;
constexpr int kGiveUpMs = 8000;

// Watches the dialogs the program opens and acts on them as an operator (or
// the session manager) would.
class Operator : public QObject {
public:
    explicit Operator(std::function<void(QWidget*)> act) : m_act(std::move(act)) {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            if (QWidget* dialog = QApplication::activeModalWidget()) m_act(dialog);
        });
        m_poll.start(kPollMs);
    }

private:
    std::function<void(QWidget*)> m_act;
    QTimer m_poll;
};

// Ends a program that did not end by itself, so that the test can say so.
class Watchdog : public QObject {
public:
    Watchdog() {
        QTimer::singleShot(kGiveUpMs, this, [] {
            while (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
            QCoreApplication::quit();
        });
    }
};

QWidget* MainWindow() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("frmMain")) return window;
    }
    return nullptr;
}

}  // namespace

class TerminationTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void EndsWithThePasswordDialogOpen();
    void EndsWhenAskedDuringStartUp_data();
    void EndsWhenAskedDuringStartUp();
    void EndsWithAMoveQuestionOpenKeepingTheMoveAlreadyMade();

private:
    QString Stored(const char* key) const;
    QByteArray StoredFile() const;

    std::unique_ptr<QTemporaryDir> m_config;
    QElapsedTimer m_sinceSignal;
};

// The settings store finds its folder once per process.
void TerminationTest::initTestCase() {
    m_config = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
}

void TerminationTest::init() {
    m_sinceSignal.invalidate();
    QFile file(m_config->filePath(QStringLiteral("VelmKronvex-M.conf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        "[Settings]\n"
        "TimeWarn=False\n"
        "Group=B\n"
        "Group-A=1\\t8\\t30\\tLOBBY\\t0\n"
        "Group-C=2\\t13\\t20\\tHALL\\t0\n");
}

QString TerminationTest::Stored(const char* key) const {
    const QSettings settings(m_config->filePath(QStringLiteral("VelmKronvex-M.conf")), QSettings::IniFormat);
    return settings.value(QStringLiteral("Settings/") + QLatin1String(key)).toString();
}

QByteArray TerminationTest::StoredFile() const {
    QFile file(m_config->filePath(QStringLiteral("VelmKronvex-M.conf")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Start-up watched as main watches it, from before Start: a request that
// comes while the clock warning waits for the operator answers it as its
// Cancel; one that comes before start-up first looks at its events is not
// lost. Either way start-up stops there: the main window never shows,
// nothing is sent, nothing is written, and the program ends with 0.
void TerminationTest::EndsWhenAskedDuringStartUp_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("atTheWarning");
    QTest::newRow("SIGTERM at the clock warning") << SIGTERM << true;
    QTest::newRow("SIGINT at the clock warning") << SIGINT << true;
    QTest::newRow("SIGHUP at the clock warning (the terminal closed)") << SIGHUP << true;
    QTest::newRow("SIGTERM before the splash") << SIGTERM << false;
}

void TerminationTest::EndsWhenAskedDuringStartUp() {
    QFETCH(int, signal);
    QFETCH(bool, atTheWarning);
    if (atTheWarning) {
        QFile file(m_config->filePath(QStringLiteral("VelmKronvex-M.conf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            "[Settings]\n"
            "Group=B\n"
            "Group-A=1\t8\t30\tLOBBY\t0\n");
    }
    const QByteArray before = StoredFile();
    QString asked;
    bool started = true;
    int exitCode = -1;
    qint64 took = -1;
    {
        Program program(QStringLiteral("UDP5097"));
        const TerminationWatch termination([&program] { program.Terminate(); });
        const Operator sessionEnds([&](QWidget* dialog) {
            if (!m_sinceSignal.isValid()) {
                asked = dialog->objectName();
                m_sinceSignal.start();
                ::kill(::getpid(), signal);
            }
        });
        const Watchdog watchdog;
        if (!atTheWarning) {
            m_sinceSignal.start();
            ::kill(::getpid(), signal);
        }
        started = program.Start();
        took = m_sinceSignal.elapsed();
        exitCode = program.ExitCode();
        QWidget* main = MainWindow();
        QVERIFY(!main || !main->isVisible());
    }
    QVERIFY(!started);
    QCOMPARE(exitCode, 0);
    QCOMPARE(asked, atTheWarning ? QStringLiteral("frmWarning") : QString());
    // The splash stays its second whatever comes.
    QVERIFY2(took < kEndWithinMs, qPrintable(QString::number(took)));
    QCOMPARE(StoredFile(), before);
}

void TerminationTest::EndsWithThePasswordDialogOpen() {
    qint64 took = -1;
    QString asked;
    {
        Program program(QStringLiteral("UDP5097"));
        QVERIFY(program.Start());
        const TerminationWatch termination([&program] { program.Terminate(); });
        QWidget* main = MainWindow();
        QVERIFY(main);
        const Operator sessionEnds([&](QWidget* dialog) {
            if (!m_sinceSignal.isValid()) {
                asked = dialog->objectName();
                m_sinceSignal.start();
                ::kill(::getpid(), SIGTERM);
            }
        });
        const Watchdog watchdog;
        // F5 outside manufacturing mode asks for the password.
        QTimer::singleShot(0, main, [main] { QTest::keyClick(main, Qt::Key_F5); });
        QApplication::exec();
        took = m_sinceSignal.elapsed();
        QVERIFY(!main->isVisible());
    }
    QCOMPARE(asked, QStringLiteral("frmMfgMode"));
    QVERIFY2(took < kEndWithinMs, qPrintable(QString::number(took)));
    // Ended as Exit ends it: the window's place stored, the groups as they were.
    QVERIFY(!Stored("MainLeft").isEmpty());
    QCOMPARE(Stored("Group-A"), QStringLiteral("1\t8\t30\tLOBBY\t0"));
    QCOMPARE(Stored("Group-C"), QStringLiteral("2\t13\t20\tHALL\t0"));
}

// Group B takes clocks 1 and 2: A gives up clock 1 (Yes), then the question
// for C's clock 2 is open when the signal comes. A's move was handed to the
// sender and stays; B and C stay as they were.
void TerminationTest::EndsWithAMoveQuestionOpenKeepingTheMoveAlreadyMade() {
    QStringList questions;
    qint64 took = -1;
    {
        Program program(QStringLiteral("UDP5097"));
        QVERIFY(program.Start());
        const TerminationWatch termination([&program] { program.Terminate(); });
        QWidget* main = MainWindow();
        QVERIFY(main);
        const Operator answers([&](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            if (!box || questions.contains(box->text())) return;
            questions << box->text();
            if (box->text().contains(QLatin1String("Group A"))) {
                box->button(QMessageBox::Yes)->click();
            } else if (!m_sinceSignal.isValid()) {
                m_sinceSignal.start();
                ::kill(::getpid(), SIGTERM);
            }
        });
        const Watchdog watchdog;
        QTimer::singleShot(0, main, [main] {
            auto* clocks = main->findChild<QComboBox*>(QStringLiteral("GroupClockNumbers"));
            clocks->setFocus();
            QTest::keyClicks(clocks, QStringLiteral("1-2"));
            main->findChild<QPushButton*>(QStringLiteral("ApplyButton"))->click();
        });
        QApplication::exec();
        took = m_sinceSignal.elapsed();
    }
    QCOMPARE(questions,
             (QStringList{"Clock Number 1 is currently in Group A\nDo you want to MOVE it to Group B?",
                          "Clock Number 2 is currently in Group C\nDo you want to MOVE it to Group B?"}));
    QVERIFY2(took < kEndWithinMs, qPrintable(QString::number(took)));
    QCOMPARE(Stored("Group-A"), QStringLiteral("\t8\t30\tLOBBY\t0"));
    QCOMPARE(Stored("Group-C"), QStringLiteral("2\t13\t20\tHALL\t0"));
    QCOMPARE(Stored("Group-B"), QString());
    QVERIFY(!Stored("MainLeft").isEmpty());
}

QTEST_MAIN(TerminationTest)
#include "termination_test.moc"
