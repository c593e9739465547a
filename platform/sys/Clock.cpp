#include "platform/sys/Clock.h"

#include <QMutex>
#include <optional>

namespace sys {

namespace {
QMutex mutex;
std::optional<QDateTime> fixed;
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

} // namespace sys
