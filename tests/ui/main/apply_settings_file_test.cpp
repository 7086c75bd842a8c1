// Apply and the settings file on disk: a move the operator confirmed is in
// the file before the next question, and stays after Cancel; on a nearly full
// disk the file stays whole and the operator is told.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "core/clock_text.h"
#include "core/settings_file.h"
#include "main_window_rig.h"
#include "platform/qt/qt_settings_store.h"
#include "small_disk.h"

namespace {

constexpr uint64_t kDiskBytes = 64 * 1024;
const char* const kStoreName = "VelmKronvex-M.conf";

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

std::string ClocksOf(const GroupRecord& group) {
    return FormatClockList(group.Clocks);
}

// The group record the settings file holds now.
std::string StoredRecord(const QString& folder, char letter) {
    const SettingsFileText file = SettingsFileText::Parse(Contents(folder + '/' + kStoreName).toStdString());
    return file.Value(std::string("Group-") + letter).value_or("<absent>");
}

// The main window on the settings file in XDG_CONFIG_HOME, as the program opens it.
struct WindowOnFile {
    WindowOnFile() {
        rig.fileStore = &store;
        rig.Open();
    }
    QtSettingsStore store;
    MainWindowRig rig;
};

}  // namespace

class ApplySettingsFileTest : public QObject {
    Q_OBJECT

public:
    explicit ApplySettingsFileTest(SmallDisk& disk) : m_disk(disk) {}

private slots:
    void ConfirmedMoveIsInTheFileWhileTheNextQuestionIsUp();
    void ConfirmedMoveStaysInTheFileAfterCancel();
    void ReadOnlyFileIsToldAndKept();
    void NearlyFullDiskKeepsTheFileAndTellsTheOperator_data();
    void NearlyFullDiskKeepsTheFileAndTellsTheOperator();

private:
    // Group C is shown; B holds 7 and 8, D holds 9.
    void StoreThreeGroups(const QString& folder) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
        QtSettingsStore store;
        store.Write("Group", "C");
        store.Write("Group-B", "7-8\t1\t2\tBRAVO\t0");
        store.Write("Group-C", "5\t3\t4\tCHARLIE\t0");
        store.Write("Group-D", "9\t5\t6\tDELTA\t0");
        QCOMPARE(store.Flush(), std::nullopt);
    }

    SmallDisk& m_disk;
};

void ApplySettingsFileTest::ConfirmedMoveIsInTheFileWhileTheNextQuestionIsUp() {
    QTemporaryDir config;
    StoreThreeGroups(config.path());
    WindowOnFile window;
    MainWindowRig& rig = window.rig;
    std::vector<std::string> whileAsked;
    rig.boxes.onShow = [&](const MessageRequest&) { whileAsked.push_back(StoredRecord(config.path(), 'B')); };
    rig.boxes.answers = {MessageAnswer::Yes, MessageAnswer::No};
    rig.TypeInto(rig.Combo("GroupClockNumbers"), "5,7-9");
    rig.Button("ApplyButton")->click();

    QCOMPARE(rig.boxes.shown.size(), size_t(2));
    // Group B had been handed to the sender without 7 and 8; a kill while the
    // second question is up leaves a file that says the same.
    QCOMPARE(whileAsked, (std::vector<std::string>{"7-8\t1\t2\tBRAVO\t0", "\t1\t2\tBRAVO\t0"}));
    QCOMPARE(ClocksOf(rig.tables.SendGroups[1]), std::string());
    QCOMPARE(StoredRecord(config.path(), 'B'), std::string("\t1\t2\tBRAVO\t0"));
    QCOMPARE(StoredRecord(config.path(), 'C'), std::string("5,7-8\t3\t4\tCHARLIE\t0"));
    QCOMPARE(StoredRecord(config.path(), 'D'), std::string("9\t5\t6\tDELTA\t0"));
}

void ApplySettingsFileTest::ConfirmedMoveStaysInTheFileAfterCancel() {
    QTemporaryDir config;
    StoreThreeGroups(config.path());
    WindowOnFile window;
    MainWindowRig& rig = window.rig;
    rig.boxes.answers = {MessageAnswer::Yes, MessageAnswer::Cancel};
    rig.TypeInto(rig.Combo("GroupClockNumbers"), "5,7-9");
    rig.Button("ApplyButton")->click();

    QCOMPARE(rig.boxes.shown.size(), size_t(2));
    // Stored without any later operation: what the clocks of group B were told.
    QCOMPARE(StoredRecord(config.path(), 'B'), std::string("\t1\t2\tBRAVO\t0"));
    QCOMPARE(StoredRecord(config.path(), 'C'), std::string("5\t3\t4\tCHARLIE\t0"));
    QCOMPARE(StoredRecord(config.path(), 'D'), std::string("9\t5\t6\tDELTA\t0"));
    QCOMPARE(ClocksOf(rig.tables.Groups[2]), std::string("5"));
}

// A settings file its owner made read-only: Apply is carried out and the
// operator told that nothing was stored; the file is never made writable.
void ApplySettingsFileTest::ReadOnlyFileIsToldAndKept() {
    QTemporaryDir config;
    StoreThreeGroups(config.path());
    const QString path = config.filePath(kStoreName);
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QByteArray before = Contents(path);
    const QString told = "The settings file\r" + path + "\ris read-only.";
    QTest::ignoreMessage(
        QtWarningMsg, qPrintable("The settings file " + path + " is read-only: changes will not be stored."));
    auto window = std::make_unique<WindowOnFile>();
    MainWindowRig* rig = &window->rig;
    rig->boxes.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
    rig->TypeInto(rig->Combo("GroupClockNumbers"), "5,7-9");
    rig->Button("ApplyButton")->click();
    QCOMPARE(rig->boxes.shown.size(), size_t(3));
    QCOMPARE(rig->boxes.shown[2].text, "The change was not stored in the settings.\r" + told.toStdString());
    QCOMPARE(ClocksOf(rig->tables.SendGroups[2]), std::string("5,7-9"));
    QTest::ignoreMessage(QtWarningMsg, qPrintable("The settings file " + path +
                                                  " could not be written. The changes were not stored."));
    window.reset();
    QCOMPARE(Contents(path), before);
    QCOMPARE(
        QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
        QFileDevice::ReadOwner);
}

void ApplySettingsFileTest::NearlyFullDiskKeepsTheFileAndTellsTheOperator_data() {
    QTest::addColumn<int>("freeBlocks");
    QTest::addColumn<bool>("stored");
    QTest::newRow("no block free") << 0 << false;
    QTest::newRow("one block free") << 1 << false;
    QTest::newRow("two blocks free") << 2 << false;
    QTest::newRow("room enough") << 10 << true;
}

// On a real file system with a little room but less than the new file needs.
void ApplySettingsFileTest::NearlyFullDiskKeepsTheFileAndTellsTheOperator() {
    QFETCH(int, freeBlocks);
    QFETCH(bool, stored);
    if (!m_disk.Ready()) QSKIP(m_disk.Why().c_str());
    const QString folder = QString::fromStdString(m_disk.Folder());
    QDir(folder).removeRecursively();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
    const QString path = folder + '/' + kStoreName;

    // All 26 groups and the histories: three blocks of settings.
    {
        QtSettingsStore store;
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            const int first = (letter - 'A') * 3;
            store.Write(std::string("Group-") + letter,
                        std::to_string(first) + "-" + std::to_string(first + 2) + "\t8\t30\tTHE DISPLAY OF " +
                            std::string(300, letter) + "\t01:30:00");
        }
        store.Write("ClockNumberHistory", "1-2\t3-4\t5-6\t7-8\t9-10\t11-12\t13-14\t15-16\t17-18\t19-20");
        QCOMPARE(store.Flush(), std::nullopt);
    }
    const QByteArray before = Contents(path);
    QVERIFY(before.size() > 8192);
    QVERIFY(m_disk.LeaveFree(static_cast<uint64_t>(freeBlocks) * m_disk.BlockSize()));

    auto window = std::make_unique<WindowOnFile>();
    MainWindowRig* rig = &window->rig;
    rig->TypeInto(rig->Combo("TextDisplay"), "NEW TEXT");
    rig->Button("ApplyButton")->click();

    // The group reaches the clocks either way.
    QCOMPARE(rig->tables.SendGroups[0].DisplayText, std::string("NEW TEXT"));
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    if (stored) {
        QVERIFY(rig->boxes.shown.empty());
        QCOMPARE(StoredRecord(folder, 'A'), std::string("0-2\t8\t30\tNEW TEXT\t01:30:00"));
    } else {
        QCOMPARE(rig->boxes.shown.size(), size_t(1));
        const MessageRequest expected{"The change was not stored in the settings.\rThe settings file\r" +
                                          path.toStdString() + "\rcould not be written.",
                                      MessageButtons::Ok, MessageIcon::Exclamation, MessageAnswer::Ok, ""};
        QVERIFY(rig->boxes.shown[0] == expected);
        QCOMPARE(Contents(path), before);
        // Nothing of the write is left beside the file.
        for (const QString& name : entries)
            QVERIFY2(name == kStoreName || name.startsWith("filler-"), qPrintable(name));
        // The changes still pending are told once more as the program ends.
        QTest::ignoreMessage(QtWarningMsg, qPrintable("The settings file " + path +
                                                      " could not be written. The changes were not stored."));
    }
    window.reset();
    if (!stored) QCOMPARE(Contents(path), before);
}

int main(int argc, char** argv) {
    // Before Qt starts a thread: the disk needs a mount namespace of this process's own.
    SmallDisk disk(kDiskBytes);
    QApplication app(argc, argv);
    ApplySettingsFileTest test(disk);
    return QTest::qExec(&test, argc, argv);
}

#include "apply_settings_file_test.moc"
