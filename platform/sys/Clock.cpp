/*
 * Keeps the station's clock state in file-level statics. now() returns a mutex-guarded fixed
 * moment when one is set, and the system time otherwise. workingDay() asks an optional callback
 * and falls back to today().
 */
#include "platform/sys/Clock.h"

#include <QMutex>
#include <optional>
#include <utility>

namespace sys {

namespace {
QMutex mutex;
std::optional<QDateTime> fixed;
std::function<QDate()> workingDaySource;
} // namespace

QDateTime Clock::now()
{
    QMutexLocker lock(&mutex);
    return fixed ? *fixed : QDateTime::currentDateTime();
}

QDate Clock::today()
{
    return now().date();
}

void Clock::setFixed(const QDateTime &moment)
{
    QMutexLocker lock(&mutex);
    fixed = moment;
}

void Clock::clearFixed()
{
    QMutexLocker lock(&mutex);
    fixed.reset();
}

bool Clock::isFixed()
{
    QMutexLocker lock(&mutex);
    return fixed.has_value();
}

QDate Clock::workingDay()
{
    // Asked on the window's thread only; the source may read the database.
    const QDate day = workingDaySource ? workingDaySource() : QDate();
    // A missing source, or a source returning an invalid date, gives today(), which follows a
    // fixed clock too.
    return day.isValid() ? day : today();
}

void Clock::setWorkingDaySource(std::function<QDate()> source)
{
    workingDaySource = std::move(source);
}

} // namespace sys
