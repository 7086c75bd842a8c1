/*
 * Answers the Clocks interface from Qt. Wall-clock readings in UTC and local time are turned field
 * by field into DateTime, the monotonic reading comes from an elapsed timer started at
 * construction, and short day and month names come from the system locale.
 */
#include "qt_clocks.h"

#include <QDateTime>
#include <QLocale>

namespace {

DateTime FromQt(const QDateTime& value) {
    const QDate date = value.date();
    const QTime time = value.time();
    return DateTime{date.year(),   date.month(),  date.day(),      time.hour(),
                    time.minute(), time.second(), date.dayOfWeek()};
}

}  // namespace

QtClocks::QtClocks() {
    // MonotonicMs counts from this start, so its readings are milliseconds since this object was
    // built.
    m_elapsed.start();
}

DateTime QtClocks::UtcNow() {
    return FromQt(QDateTime::currentDateTimeUtc());
}

DateTime QtClocks::UtcNowMs(int& millisecond) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The milliseconds and the other fields come from one reading, so they cannot disagree across
    // a second boundary.
    millisecond = now.time().msec();
    return FromQt(now);
}

DateTime QtClocks::LocalNow() {
    return FromQt(QDateTime::currentDateTime());
}

int64_t QtClocks::MonotonicMs() {
    return m_elapsed.elapsed();
}

std::string QtClocks::ShortDayName(int dayOfWeek) {
    return QLocale::system().dayName(dayOfWeek, QLocale::ShortFormat).toUtf8().toStdString();
}

std::string QtClocks::ShortMonthName(int month) {
    return QLocale::system().monthName(month, QLocale::ShortFormat).toUtf8().toStdString();
}
