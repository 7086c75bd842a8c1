// The note that compares a group's daylight-saving changes with this
// computer's zone, on every day from 2020 to 2035, with the zone's changes
// taken from the system's time-zone database as the main window takes them.
// Each of the group's next start and next end is compared with the nearest
// change of the same kind in the zone; the test finds that change itself,
// from every change the database has, and knows from the law what the note
// must then say.
#include <QDateTime>
#include <QTest>
#include <QTimeZone>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <utility>

#include "core/clock_preview.h"
#include "core/zone_tables.h"
#include "platform/qt/qt_reference_zone.h"

namespace {

constexpr int64_t kHour = 3600;
constexpr int64_t kWeek = 7 * 86400;
constexpr int64_t kYear = 365 * 86400;

struct Pair {
    const char* name;
    const char* zoneId;
    int zonePosition;
    int daylightPosition;
    // The note for each (start, end) difference the law allows, in seconds
    // from the zone's change to the group's.
    std::map<std::pair<int64_t, int64_t>, QString> notes;
};

const Pair kPairs[] = {
    {"code 32 in Sydney",
     "Australia/Sydney",
     24,
     32,
     {{{-kWeek, -kHour}, "Starts 1 week earlier and ends 1 hour earlier than Australia/Sydney"}}},
    {"code 32 in Auckland",
     "Pacific/Auckland",
     26,
     32,
     {{{0, -kHour}, "Ends 1 hour earlier than Pacific/Auckland"}}},
    {"code 31 in Sydney",
     "Australia/Sydney",
     24,
     31,
     {{{0, -kHour}, "Ends 1 hour earlier than Australia/Sydney"}}},
    {"code 22 in Sydney",
     "Australia/Sydney",
     24,
     22,
     {{{0, -7 * kWeek}, "Ends 7 weeks earlier than Australia/Sydney"},
      {{0, -8 * kWeek}, "Ends 8 weeks earlier than Australia/Sydney"}}},
    {"code 12 in Paris",
     "Europe/Paris",
     15,
     12,
     {{{kWeek, -kHour}, "Starts 1 week later and ends 1 hour earlier than Europe/Paris"}}},
    {"code 28 in Paris",
     "Europe/Paris",
     15,
     28,
     {{{0, 4 * kWeek - kHour}, "Ends 4 weeks later (1 hour earlier in the day) than Europe/Paris"},
      {{0, 5 * kWeek - kHour}, "Ends 5 weeks later (1 hour earlier in the day) than Europe/Paris"}}},
    {"code 17 in London",
     "Europe/London",
     13,
     17,
     {{{0, -4 * kWeek}, "Ends 4 weeks earlier than Europe/London"},
      {{0, -5 * kWeek}, "Ends 5 weeks earlier than Europe/London"}}},
    {"code 30 in New York", "America/New_York", 8, 30, {{{0, 0}, ""}}},
};

struct Change {
    int64_t utc;
    bool starts;
};

// Every change of offset the database has for the zone, 2018 to 2038.
std::vector<Change> AllChanges(const QTimeZone& zone) {
    std::vector<Change> changes;
    const QDateTime from(QDate(2018, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime to(QDate(2038, 1, 1), QTime(0, 0), Qt::UTC);
    for (const QTimeZone::OffsetData& data : zone.transitions(from, to)) {
        const int before = zone.offsetFromUtc(data.atUtc.addSecs(-1));
        if (before != data.offsetFromUtc)
            changes.push_back({data.atUtc.toSecsSinceEpoch(), data.offsetFromUtc > before});
    }
    return changes;
}

// From the nearest change of the same kind to the group's change.
int64_t FromNearest(const ClockChange& change, const std::vector<Change>& zone) {
    int64_t best = INT64_MAX;
    for (const Change& candidate : zone) {
        if (candidate.starts != change.StartsDaylight()) continue;
        const int64_t difference = change.utc - candidate.utc;
        if (std::llabs(difference) < std::llabs(best)) best = difference;
    }
    return best;
}

}  // namespace

class ZoneNoteOracleTest : public QObject {
    Q_OBJECT
private slots:
    void TrueOnEveryDay_data();
    void TrueOnEveryDay();
    void TheDatesOperatorsReported_data();
    void TheDatesOperatorsReported();
};

void ZoneNoteOracleTest::TrueOnEveryDay_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(kPairs)); ++i) QTest::addRow("%s", kPairs[i].name) << i;
}

void ZoneNoteOracleTest::TrueOnEveryDay() {
    QFETCH(int, index);
    const Pair& pair = kPairs[index];
    const QTimeZone zone(pair.zoneId);
    QVERIFY2(zone.isValid(), "the system's time-zone database (tzdata) is missing");
    const std::vector<Change> all = AllChanges(zone);
    for (QDate day(2020, 1, 1); day <= QDate(2035, 12, 31); day = day.addDays(1)) {
        const int64_t now = QDateTime(day, QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
        const ReferenceZone reference = ReferenceZoneOf(zone, now);
        const GroupPreview preview = PreviewGroup(pair.zonePosition, pair.daylightPosition, now, &reference);

        // The group's next start and next end.
        int64_t starts = INT64_MAX;
        int64_t ends = INT64_MAX;
        for (const ClockChange& change : ClockChanges(
                 ZoneCode(pair.zonePosition), DaylightCode(pair.daylightPosition), now, now + 2 * kYear)) {
            int64_t& slot = change.StartsDaylight() ? starts : ends;
            if (slot == INT64_MAX) slot = FromNearest(change, all);
        }
        const auto expected = pair.notes.find({starts, ends});
        QVERIFY2(expected != pair.notes.end(),
                 qPrintable(QStringLiteral("%1: starts %2 s, ends %3 s from the zone's nearest changes")
                                .arg(day.toString(Qt::ISODate))
                                .arg(starts)
                                .arg(ends)));
        const QString note = QString::fromStdString(preview.note);
        if (note != expected->second)
            QFAIL(qPrintable(QStringLiteral("%1: \"%2\", expected \"%3\"")
                                 .arg(day.toString(Qt::ISODate), note, expected->second)));
    }
}

void ZoneNoteOracleTest::TheDatesOperatorsReported_data() {
    QTest::addColumn<QString>("zoneId");
    QTest::addColumn<int>("zonePosition");
    QTest::addColumn<int>("daylightPosition");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("note");
    // It started 51 weeks later, by the old pairing, and ended one hour earlier.
    QTest::newRow("Sydney, code 32") << "Australia/Sydney" << 24 << 32 << QDate(2027, 9, 28)
                                     << "Starts 1 week earlier and ends 1 hour earlier than Australia/Sydney";
    // It ended 336 days one hour earlier.
    QTest::newRow("Paris, code 28") << "Europe/Paris" << 15 << 28 << QDate(2027, 11, 5)
                                    << "Ends 4 weeks later (1 hour earlier in the day) than Europe/Paris";
    // 4 April against 28 March; it started 51 weeks earlier.
    QTest::newRow("Paris, code 12") << "Europe/Paris" << 15 << 12 << QDate(2027, 3, 30)
                                    << "Starts 1 week later and ends 1 hour earlier than Europe/Paris";
}

void ZoneNoteOracleTest::TheDatesOperatorsReported() {
    QFETCH(QString, zoneId);
    QFETCH(int, zonePosition);
    QFETCH(int, daylightPosition);
    QFETCH(QDate, day);
    QFETCH(QString, note);
    const QTimeZone zone(zoneId.toLatin1());
    QVERIFY2(zone.isValid(), "the system's time-zone database (tzdata) is missing");
    for (const QTime time : {QTime(0, 0), QTime(9, 27), QTime(23, 59)}) {
        const int64_t now = QDateTime(day, time, Qt::UTC).toSecsSinceEpoch();
        const ReferenceZone reference = ReferenceZoneOf(zone, now);
        QCOMPARE(QString::fromStdString(PreviewGroup(zonePosition, daylightPosition, now, &reference).note),
                 note);
    }
}

QTEST_GUILESS_MAIN(ZoneNoteOracleTest)
#include "zone_note_oracle_test.moc"
