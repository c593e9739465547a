#pragma once
// Texts of values as report designs ask for them: the Pascal format masks that designs carry
// ("#,##0.00", "%2.2n", "dd.mm.yyyy hh:nn"), in the station's format settings unless the design
// names its own separators.

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace report {

struct DisplayFormat
{
    enum Kind { Text, Numeric, DateTime, Boolean };
    Kind kind = Text;
    QString formatStr;
    // Null: the station's settings.
    QChar decimalSeparator;
    QChar thousandSeparator;

    bool operator==(const DisplayFormat &) const = default;
};

struct NumberSeparators
{
    QChar decimal;
    QChar thousand;
    static NumberSeparators current();
};

// A mask of digit placeholders: "0" a digit always shown, "#" a digit when there is one, "." the
// decimal point, "," thousand groups, "E+0" an exponent, quoted or other characters as they are;
// up to three sections for positive, negative and zero values.
QString formatFloat(const QString &mask, double value, NumberSeparators separators);
// One value through a printf-like format with the Pascal letters: %d %u %x %f %n %m %e
// %g %s, with width, "-" and precision; "%%" is a percent sign. A width or precision over
// MaxSpecSize raises report::Error.
inline constexpr int MaxSpecSize = 1 << 20;
QString formatWithSpec(const QString &spec, const QVariant &value, NumberSeparators separators);
// Pascal date and time letters: d dd ddd dddd ddddd dddddd m mm mmm mmmm yy yyyy h hh n nn (and
// m after h as minutes) s ss z zzz t tt c am/pm, "/" and ":" as the station's separators.
QString formatDateTime(const QString &format, const QDateTime &moment);

// The text a value shows without a format: shortest exact number, short date, long time.
QString defaultText(const QVariant &value);
QString formatValue(const QVariant &value, const DisplayFormat &format);

// Qt's integer types of every width (bool is not one of them).
bool isIntegerType(int typeId);
// A value as a number, when it is one or a text that reads as one.
bool toNumber(const QVariant &value, double &number);
// A value as a moment (dates, date-times, times and day counts).
bool toMoment(const QVariant &value, QDateTime &moment);

} // namespace report
