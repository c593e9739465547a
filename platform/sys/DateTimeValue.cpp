/*
 * Converts QDate and QDateTime to and from a double day count from 1899-12-30, and writes and
 * reads the date texts kept in SQLite. Invalid input gives 0, an empty text or an invalid
 * QDateTime.
 */
#include "platform/sys/DateTimeValue.h"

#include <cmath>

namespace sys {

namespace {
constexpr qint64 msPerDay = 86400000;
} // namespace

QDate zeroDate()
{
    return QDate(1899, 12, 30);
}

double toDateTimeValue(const QDateTime &moment)
{
    // An invalid moment gives 0, the same value as midnight on the zero date.
    if (!moment.isValid())
        return 0;
    const double days = double(zeroDate().daysTo(moment.date()));
    const double fraction = double(moment.time().msecsSinceStartOfDay()) / msPerDay;
    // Before the zero date the whole part counts back but the fraction still counts forward.
    return days >= 0 ? days + fraction : days - fraction;
}

double toDateTimeValue(const QDate &day)
{
    return day.isValid() ? double(zeroDate().daysTo(day)) : 0;
}

QDateTime fromDateTimeValue(double value)
{
    // Far past any calendar a date text can hold; the day count would not fit an integer.
    if (!std::isfinite(value) || std::fabs(value) > 1e12)
        return {};
    // trunc goes toward zero, so -1.25 keeps -1 as its day, and 0.25 of a day becomes 06:00 on
    // 1899-12-29.
    double whole = std::trunc(value);
    qint64 ms = std::llround(std::fabs(value - whole) * msPerDay);
    if (ms >= msPerDay) {
        // Rounding reached midnight of the next day.
        ms -= msPerDay;
        whole += 1;
    }
    const QDate day = zeroDate().addDays(qint64(whole));
    // Invalid when the day falls outside the range QDate can hold.
    if (!day.isValid())
        return {};
    return QDateTime(day, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QString sqliteDate(QDate day)
{
    return day.isValid() ? day.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString sqliteDateTime(QDateTime moment)
{
    return moment.isValid() ? moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

QString sqliteTimeOfDay(QTime time)
{
    // For example, 14:05 is stored as "1899-12-30 14:05:00".
    return time.isValid()
        ? sqliteDate(zeroDate()) + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"))
        : QString();
}

QDateTime parseSqliteDateTime(const QString &text)
{
    const QString t = text.trimmed();
    // Formats are tried in this order and the first valid parse wins. A date alone gives midnight
    // of that day.
    static const char *const formats[] = {
        "yyyy-MM-dd HH:mm:ss",
        "yyyy-MM-dd HH:mm:ss.zzz",
        "yyyy-MM-ddTHH:mm:ss",
        "yyyy-MM-ddTHH:mm:ss.zzz",
        "yyyy-MM-dd HH:mm",
        "yyyy-MM-dd",
    };
    for (const char *format : formats) {
        const QString f = QString::fromLatin1(format);
        if (f == QLatin1String("yyyy-MM-dd")) {
            const QDate d = QDate::fromString(t, f);
            if (d.isValid())
                return QDateTime(d, QTime(0, 0));
            continue;
        }
        const QDateTime dt = QDateTime::fromString(t, f);
        if (dt.isValid())
            return dt;
    }
    return {};
}

} // namespace sys
