/*
 * Treats a C or POSIX process locale as Turkish (Turkey), and points TZ at the system zone file so
 * the C library reads the zone only once.
 */
#include "platform/sys/SystemLocale.h"

#include <QFileInfo>
#include <QtGlobal>
#include <ctime>

namespace sys {

bool processLocaleIsUnset()
{
    return QLocale::system().language() == QLocale::C;
}

QLocale systemLocale()
{
    return processLocaleIsUnset() ? QLocale(QLocale::Turkish, QLocale::Turkey) : QLocale::system();
}

void adoptSystemLocale()
{
    if (processLocaleIsUnset())
        QLocale::setDefault(systemLocale());
}

void keepLocalTimeZoneLoaded()
{
    // Nothing is changed when TZ is already set, even to an empty value, or when the zone file is
    // absent.
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QStringLiteral("/etc/localtime")))
        return;
    qputenv("TZ", ":/etc/localtime");
    // tzset makes the C library take up the new TZ at once.
    tzset();
}

} // namespace sys
