#pragma once
// Clock time for the whole station. Tests fix it so dates and times are predictable.

#include <QDate>
#include <QDateTime>

#include <functional>

namespace sys {

class Clock
{
public:
    static QDateTime now();
    static QDate today();
    // While fixed, now() returns `moment` (it does not advance).
    static void setFixed(const QDateTime &moment);
    static void clearFixed();
    static bool isFixed();
    // The day the station works on (the hotel's business date), where a calendar opens; today()
    // until the station names where it comes from.
    static QDate workingDay();
    static void setWorkingDaySource(std::function<QDate()> source);
};

} // namespace sys
