/*
 * Holds one process-wide FormatSettings, built from the system locale the first time current() is
 * called. setFromSystemLocale rebuilds it from the locale, and setTurkish overwrites its four
 * fields with fixed values. current() returns a reference, so every reader sees a change at once.
 */
#include "platform/sys/FormatSettings.h"
#include "platform/sys/SystemLocale.h"

#include <QLocale>

namespace sys {

namespace {

FormatSettings fromLocale(const QLocale &locale)
{
    FormatSettings s;
    s.shortDateFormat = locale.dateFormat(QLocale::ShortFormat);
    // A two-digit year would make stored and printed dates ambiguous.
    if (!s.shortDateFormat.contains(QLatin1String("yyyy")))
        s.shortDateFormat.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    s.longTimeFormat = locale.timeFormat(QLocale::LongFormat);
    // The long format may name the time zone; the station's times have none.
    s.longTimeFormat.remove(QLatin1Char('t'));
    s.longTimeFormat = s.longTimeFormat.trimmed();
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    // Only the first character of each separator is kept. '.' and ',' stand in when the locale
    // gives none.
    s.decimalSeparator = decimal.isEmpty() ? QLatin1Char('.') : decimal.at(0);
    s.thousandSeparator = group.isEmpty() ? QLatin1Char(',') : group.at(0);
    return s;
}

} // namespace

FormatSettings &FormatSettings::current()
{
    // The function-local static is initialised once, on the first call.
    static FormatSettings settings = fromLocale(systemLocale());
    return settings;
}

void FormatSettings::setFromSystemLocale()
{
    current() = fromLocale(systemLocale());
}

void FormatSettings::setTurkish()
{
    FormatSettings &s = current();
    s.shortDateFormat = QStringLiteral("dd.MM.yyyy");
    s.longTimeFormat = QStringLiteral("HH:mm:ss");
    s.decimalSeparator = QLatin1Char(',');
    s.thousandSeparator = QLatin1Char('.');
}

} // namespace sys
