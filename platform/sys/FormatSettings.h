#pragma once
// The format settings the station formats and parses dates and numbers with: set from the system
// locale at start, Turkish in tests.

#include <QChar>
#include <QString>

namespace sys {

struct FormatSettings
{
    QString shortDateFormat; // Qt pattern, e.g. "dd.MM.yyyy"
    QString longTimeFormat; // Qt pattern, e.g. "HH:mm:ss"
    QChar decimalSeparator;
    QChar thousandSeparator;

    static FormatSettings &current();
    static void setFromSystemLocale();
    static void setTurkish();
};

} // namespace sys
