#pragma once
// The locale the station takes from the system. A process started without one (LANG unset, the
// C or POSIX locale: a bare xvfb-run, a service) is taken as a Turkish desk, so its login, its
// dates and its numbers read as the station's users read them.

#include <QLocale>

namespace sys {

// True when the process runs in the C or POSIX locale.
bool processLocaleIsUnset();

// QLocale::system(), or Turkish (Turkey) when the process has no locale of its own.
QLocale systemLocale();

// Makes systemLocale() Qt's default locale (QLocale()) when the process has no locale of its own.
void adoptSystemLocale();

// With TZ unset, the C library reads /etc/localtime again for every local-time conversion (a date
// cell of an export, a pass's time); TZ=":/etc/localtime" names the same zone and is read once.
// An explicit TZ is left alone. Call before the first conversion.
void keepLocalTimeZoneLoaded();

} // namespace sys
