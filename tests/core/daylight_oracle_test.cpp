// The daylight-saving rules against the system's time-zone database, for the
// entries that match a region's law: every change, and the time shown at each
// hour, over the years that law was in force.
#include <QDateTime>
#include <QTest>
#include <QTimeZone>
#include <iterator>
#include <utility>

#include "core/daylight_rules.h"

namespace {

// zoneId names the matching entry of the system's time-zone database, and zoneCode and
// daylightCode are the codes given to ClockChanges and ClockTime. Years from firstYear to
// lastYear, both included, are checked.
struct Law {
    const char* zoneId;
    uint8_t zoneCode;
    uint8_t daylightCode;
    int firstYear;
    int lastYear;
};

// America/New_York appears twice with different daylight codes over separate spans of years; the
// row names built in Laws() include the code and the years, so the rows stay distinct.
const Law kLaws[] = {
    {"America/New_York", 27, 30, 2008, 2037},
    {"Europe/Helsinki", 2, 16, 1997, 2037},
    {"America/New_York", 27, 12, 1990, 2006},
    // The reading of "0059-0000" as a step forward at 01:00.
    {"Europe/London", 0, 20, 1997, 2037},
};

QString Describe(const Law& law, int year) {
    return QStringLiteral("%1 with zone code %2 and daylight code %3 in %4")
        .arg(QString::fromLatin1(law.zoneId))
        .arg(law.zoneCode)
        .arg(law.daylightCode)
        .arg(year);
}

}  // namespace

class DaylightOracleTest : public QObject {
    Q_OBJECT
private slots:
    void EveryChangeAgrees_data() { Laws(); }
    void EveryChangeAgrees() {
        QFETCH(int, index);
        const Law& law = kLaws[index];
        const QTimeZone zone(law.zoneId);
        QVERIFY2(zone.isValid(), "the system's time-zone database (tzdata) is missing");
        for (int year = law.firstYear; year <= law.lastYear; ++year) {
            // Each year is the half-open span from its first second to the first second of the
            // next year.
            const int64_t from = SecondsFromCivil(year, 1, 1);
            const int64_t to = SecondsFromCivil(year + 1, 1, 1);
            // Both bounds are moved back one second, and the test requires the result to match
            // exactly the changes in [from, to) kept below.
            const std::vector<ClockChange> ours =
                ClockChanges(law.zoneCode, law.daylightCode, from - 1, to - 1);
            QList<QTimeZone::OffsetData> theirs;
            for (const QTimeZone::OffsetData& data :
                 zone.transitions(QDateTime::fromSecsSinceEpoch(from, Qt::UTC),
                                  QDateTime::fromSecsSinceEpoch(to - 1, Qt::UTC))) {
                const qint64 at = data.atUtc.toSecsSinceEpoch();
                // Keeps only transitions inside [from, to), so a change at a year boundary counts
                // in one year only.
                if (at >= from && at < to) theirs.append(data);
            }
            const QString where = Describe(law, year);
            // std::cmp_equal compares the unsigned and signed sizes without a sign mismatch.
            QVERIFY2(std::cmp_equal(ours.size(), theirs.size()), qPrintable(where));
            for (qsizetype i = 0; i < theirs.size(); ++i) {
                const ClockChange& change = ours[static_cast<size_t>(i)];
                const QTimeZone::OffsetData& data = theirs[i];
                QVERIFY2(change.utc == data.atUtc.toSecsSinceEpoch(), qPrintable(where));
                QVERIFY2(change.offsetAfterMinutes * 60 == data.offsetFromUtc, qPrintable(where));
                // The offset before a change is what the zone gives one second before it.
                QVERIFY2(change.offsetBeforeMinutes * 60 ==
                             zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(change.utc - 1, Qt::UTC)),
                         qPrintable(where));
                // A change starts daylight time exactly when the database gives the new offset a
                // positive daylight part.
                QVERIFY2(change.StartsDaylight() == (data.daylightTimeOffset > 0), qPrintable(where));
            }
        }
    }

    void EveryHourAgrees_data() { Laws(); }
    void EveryHourAgrees() {
        QFETCH(int, index);
        const Law& law = kLaws[index];
        const QTimeZone zone(law.zoneId);
        QVERIFY2(zone.isValid(), "the system's time-zone database (tzdata) is missing");
        const int64_t from = SecondsFromCivil(law.firstYear, 1, 1);
        const int64_t to = SecondsFromCivil(law.lastYear + 1, 1, 1);
        // Steps one hour at a time over the whole span and compares date, wall time, offset and
        // daylight flag. A failure message shows the instant in UTC, the zone's time and the
        // clocks' local time.
        for (int64_t t = from; t < to; t += 3600) {
            const auto reading = ClockTime(law.zoneCode, law.daylightCode, t);
            QVERIFY(reading.has_value());
            const QDateTime theirs = QDateTime::fromSecsSinceEpoch(t, Qt::UTC).toTimeZone(zone);
            const DateTime shown = CivilFromSeconds(reading->local);
            const bool agree = theirs.date() == QDate(shown.Year, shown.Month, shown.Day) &&
                               theirs.time() == QTime(shown.Hour, shown.Minute, shown.Second) &&
                               theirs.offsetFromUtc() == reading->offsetMinutes * 60 &&
                               zone.isDaylightTime(theirs) == reading->daylight;
            if (!agree) {
                QFAIL(qPrintable(Describe(law, shown.Year) +
                                 QStringLiteral(": at %1 UTC the zone shows %2, the clocks %3")
                                     .arg(QDateTime::fromSecsSinceEpoch(t, Qt::UTC).toString(Qt::ISODate))
                                     .arg(theirs.toString(Qt::ISODate))
                                     .arg(QDateTime::fromSecsSinceEpoch(reading->local, Qt::UTC)
                                              .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")))));
            }
        }
    }

private:
    // Adds one data row per law, carrying only its index into kLaws, which both test slots read
    // back with QFETCH.
    static void Laws() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < static_cast<int>(std::size(kLaws)); ++i) {
            const Law& law = kLaws[i];
            QTest::addRow("%s code %d %d-%d", law.zoneId, law.daylightCode, law.firstYear, law.lastYear) << i;
        }
    }
};

// Runs the tests without a GUI application; the .moc include supplies the meta-object code that
// Q_OBJECT needs for a class defined in a .cpp file.
QTEST_GUILESS_MAIN(DaylightOracleTest)
#include "daylight_oracle_test.moc"
