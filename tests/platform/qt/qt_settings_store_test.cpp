/*
 * Checks QtSettingsStore against a real file in a temporary configuration folder, which main names
 * through XDG_CONFIG_HOME before any QSettings exists. One test writes a file by hand, loads it
 * into ClockTables through FillGroupTables and compares every group with its expected fields. It
 * then checks that loading left the file's bytes alone and that Keys lists only the [Settings]
 * section. A second test writes awkward values with one store and reads them back with a fresh
 * one, and a third runs the shared absent and empty key cases.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "core/clock_text.h"
#include "core/modMain.h"
#include "core/settings.h"
#include "platform/qt/qt_settings_store.h"
#include "settings_store_cases.h"

namespace {

// An operator's store as QSettings keeps it on disk: TABs as \t escapes,
// quoted where QSettings itself would quote, and some records damaged by
// hand. Latin-1 texts are held as UTF-8 in the file.
const char kHandWritten[] =
    "[General]\n"
    "Unrelated=1\n"
    "\n"
    "[Settings]\n"
    "TimeWarn=False\n"
    "Group=C\n"
    "Group-A=1,2\\t0\\t0\\tALPHA\\t0\n"
    "Group-B=2-3\\t8\\t30\\tBRAVO\\t01:30:00\n"
    "Group-C=\"1,3-4\\t13\\t5\\tCHARLIE, DELTA\\t90\"\n"
    "Group-D=10-12\\t14\\t0\\tFOUR FIELDS\n"
    "Group-E=20-22\\t8\n"
    "Group-F=30\\t99\\t-7\\tOUT OF RANGE\\t0\n"
    "Group-G=\n"
    "Group-H=40-42,45\\t8\\t30\\tLOBBY\\t0\n"
    "Group-I=100\\t8\\t30\\tBAD CLOCK\\t0\n"
    "Group-J=50\\tabc\\t30\\tBAD ZONE\\t0\n"
    "Group-K=51\\t8\\t30\\tBAD DURATION\\t1:\n"
    "Group-L=52\\t8\\t30\\tSIX\\t0\\t0\n"
    "Group-M=53\\t99999999999999999999\\t0\\tHUGE\\t0\n"
    "Group-N=2,54\\t0\\t0\\tTAKEN\\t0\n"
    "Group-O=\"  55  \\t1\\t1\\t  PADDED  \\t0\"\n"
    "Group-P=\"56\\t1\\t1\\tCAF\xC3\xA9\\t0\"\n"
    "Group-Q=60\t1\t1\tRAW TABS\t0\n"
    "Group-R=61\\t32768\\t0\\tBEYOND 16 BITS\\t0\n"
    "Group-Z=0-99\\t28\\t32\\tREST\\t00:00:30\n";

// The fields one group should load into; a group expected to load nothing is given empty clocks,
// zeros and firstClock -1 below.
struct ExpectedGroup {
    std::string clocks;
    int16_t zone;
    int16_t daylight;
    std::string text;
    int32_t duration;
    int16_t firstClock;
};

}  // namespace

class QtSettingsStoreTest : public QObject {
    Q_OBJECT

public:
    explicit QtSettingsStoreTest(QString configHome) : m_configHome(std::move(configHome)) {}

private slots:
    void handWrittenStoreLoadsIntoGroups();
    void writtenValuesReadBackIdentically();
    void absentKeyGivesDefaultEmptyKeyGivesEmpty();

private:
    // The store's file, named after the application, directly under the configuration folder set
    // in main.
    QString StorePath() const { return m_configHome + "/VelmKronvex-M.conf"; }
    QString m_configHome;
};

void QtSettingsStoreTest::handWrittenStoreLoadsIntoGroups() {
    {
        QFile file(StorePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kHandWritten);
    }

    QtSettingsStore store;
    ClockTables tables;
    // Loading goes through the program's own group reader, so these results check FillGroupTables
    // and the store together.
    FillGroupTables(tables, store);

    // A clock taken by an earlier group is dropped from a later one: A keeps 1-2, so B's 2-3 loads
    // as 3, C's 1,3-4 as 4 and N's 2,54 as 54. B's 01:30:00 becomes 5400 seconds. Z gets every
    // clock of 0-99 left over, including 50-53 from the damaged groups J to M. O's clock is
    // trimmed but its text keeps its blanks, and P's UTF-8 é loads as the Latin-1 byte 0xE9.
    const std::vector<std::pair<char, ExpectedGroup>> kExpected = {
        {'A', {"1-2", 0, 0, "ALPHA", 0, 1}},
        {'B', {"3", 8, 30, "BRAVO", 5400, 3}},
        {'C', {"4", 13, 5, "CHARLIE, DELTA", 90, 4}},
        {'D', {"10-12", 14, 0, "FOUR FIELDS", 0, 10}},
        {'F', {"30", 99, -7, "OUT OF RANGE", 0, 30}},
        {'H', {"40-42,45", 8, 30, "LOBBY", 0, 40}},
        {'N', {"54", 0, 0, "TAKEN", 0, 54}},
        {'O', {"55", 1, 1, "  PADDED  ", 0, 55}},
        {'P', {"56", 1, 1, "CAF\xE9", 0, 56}},
        {'Q', {"60", 1, 1, "RAW TABS", 0, 60}},
        {'Z', {"0,5-9,13-29,31-39,43-44,46-53,57-59,61-99", 28, 32, "REST", 30, 0}},
    };
    // Every group up to kGroupCount is checked, so letters absent from kExpected must come out
    // with the defaults.
    for (int16_t g = 0; g < kGroupCount; ++g) {
        const char letter = static_cast<char>('A' + g);
        const GroupRecord& group = tables.Groups[static_cast<size_t>(g)];
        ExpectedGroup expected{"", 0, 0, "", 0, -1};  // damaged, empty and absent records
        for (const auto& [l, e] : kExpected) {
            if (l == letter) expected = e;
        }
        const QByteArray where = QByteArray("group ") + letter;
        QVERIFY2(FormatClockList(group.Clocks) == expected.clocks,
                 where + ": " + QByteArray::fromStdString(FormatClockList(group.Clocks)));
        QVERIFY2(group.ZoneIndex == expected.zone, where);
        QVERIFY2(group.DaylightIndex == expected.daylight, where);
        QVERIFY2(group.DisplayText == expected.text,
                 where + ": " + QByteArray::fromStdString(group.DisplayText));
        QVERIFY2(group.Duration == expected.duration, where);
        QVERIFY2(group.FirstClock == expected.firstClock, where);
        QVERIFY2(group.Command == 0, where);
    }
    // The copy to send must equal the loaded groups, and no group is left pending after a load.
    QVERIFY(tables.SendGroups == tables.Groups);
    QCOMPARE(tables.PendingGroup, int16_t(-1));

    // Loading wrote nothing: the file still names the clocks that later
    // groups gave up.
    QFile file(StorePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray(kHandWritten));
    // Read gives the stored text unchanged, not the clocks the group kept once earlier groups took
    // theirs.
    QCOMPARE(store.Read("Group-B", "absent"), std::string("2-3\t8\t30\tBRAVO\t01:30:00"));
    QCOMPARE(store.Read("Group-H", "absent"), std::string("40-42,45\t8\t30\tLOBBY\t0"));
    QCOMPARE(store.Read("TimeWarn", "True"), std::string("False"));
    QCOMPARE(store.Read("Group", "A"), std::string("C"));

    // The keys of the section only.
    std::vector<std::string> keys = store.Keys();
    std::sort(keys.begin(), keys.end());
    std::vector<std::string> expectedKeys = {"TimeWarn", "Group"};
    // Group-G, whose value is empty, still counts as a key, while Unrelated in [General] does not.
    for (char letter = 'A'; letter <= 'R'; ++letter) expectedKeys.push_back(std::string("Group-") + letter);
    expectedKeys.push_back("Group-Z");
    std::sort(expectedKeys.begin(), expectedKeys.end());
    QCOMPARE(keys, expectedKeys);
}

// Each value holds something QSettings escapes or quotes in its own way: Latin-1 bytes, commas,
// edge blanks, '=', ';', '#', quotes, a backslash, a leading '@', line breaks, a section-like text
// and a long run.
void QtSettingsStoreTest::writtenValuesReadBackIdentically() {
    const std::vector<std::string> kValues = {
        "1-3,7\t8\t30\tLOBBY\t01:30:00",
        "\t0\t0\t\t0",
        "CAF\xC9 \xE9\xFF\xA0\xB0",
        "a,b,c",
        ",leading comma",
        "  leading and trailing blanks  ",
        "a=b;c#d ; e",
        ";starts like a comment",
        "\"quoted\" back\\slash",
        "@at sign",
        "line\rbreak\nnext",
        "[Section]",
        std::string(2000, 'x'),
    };
    {
        // No Flush is called: the values reach the file only as this store is destroyed at the
        // block's end, or the fresh store below would find none of them.
        QtSettingsStore store;
        for (size_t i = 0; i < kValues.size(); ++i) store.Write("RoundTrip" + std::to_string(i), kValues[i]);
    }
    // A fresh store reads from the file, not from memory.
    QtSettingsStore store;
    for (size_t i = 0; i < kValues.size(); ++i) {
        const std::string read = store.Read("RoundTrip" + std::to_string(i), "absent");
        QVERIFY2(read == kValues[i], QByteArray::fromStdString("value " + std::to_string(i) + ": " + read));
    }

    QFile file(StorePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The values are kept under the [Settings] section.
    QVERIFY(file.readAll().contains("[Settings]\n"));
}

void QtSettingsStoreTest::absentKeyGivesDefaultEmptyKeyGivesEmpty() {
    CheckAbsentAndEmptyKeys();
}

// The temporary folder and everything the tests wrote in it are removed when configHome goes out
// of scope after the tests.
int main(int argc, char** argv) {
    // Before the first QSettings: it keeps the configuration directory for
    // the whole process.
    QTemporaryDir configHome;
    if (!configHome.isValid()) return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
    QCoreApplication app(argc, argv);
    QtSettingsStoreTest test(configHome.path());
    return QTest::qExec(&test, argc, argv);
}

#include "qt_settings_store_test.moc"
