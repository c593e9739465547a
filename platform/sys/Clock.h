#pragma once
// Clock time for the whole station. Tests fix it so dates and times are predictable.

#include <QDate>
#include <QDateTime>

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
};

} // namespace sys
