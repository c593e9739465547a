/*
 * Converts date-time values to Persian calendar parts and formats them as text.
 * DateTimeToPersianTimeStamp splits a value into a day number and milliseconds.
 * DecodePersianTimeStamp maps the day through a Julian day to Qt's Jalali calendar. The Formatter
 * then walks a format string token by token over the decoded parts and a TPersianFormatSettings.
 * The default settings are built once on first use and shared. The Formatter keeps only per-call
 * state, including where the hour was written, so a later AM/PM marker can rewrite it in 12-hour
 * form.
 */
#include "forms/PersianDate.h"

#include <QCalendar>
#include <QDate>
#include <QLocale>
#include <cmath>

namespace {

constexpr int32_t MSecsPerDay = 86400000;
// Julian day of the day before 1 Farvardin 1.
constexpr qint64 PersianEpochJulianDay = 1948320;

const QCalendar &jalali()
{
    static const QCalendar calendar(QCalendar::System::Jalali);
    return calendar;
}

TPersianFormatSettings makeSettings()
{
    TPersianFormatSettings s;
    s.DateSeparator = QLatin1Char('/');
    s.TimeSeparator = QLatin1Char(':');
    s.ShortDateFormat = QStringLiteral("yyyy/MM/dd");
    s.LongDateFormat = QStringLiteral("yyyy/MM/dd");
    s.ShortTimeFormat = QStringLiteral("hh:mm AMPM");
    s.LongTimeFormat = QStringLiteral("hh:mm:ss AMPM");
    s.ThousandSeparator = QLatin1Char(',');
    s.DecimalSeparator = QLatin1Char('/');
    s.CurrencyDecimals = 2;
    const QLocale fa(QLocale::Persian, QLocale::Iran);
    s.CurrencyString = fa.currencySymbol(QLocale::CurrencyDisplayName);
    s.TimeAMString = fa.amText();
    s.TimePMString = fa.pmText();
    // Short month names are the first three characters of the long Persian names, and short day
    // names the first one.
    for (int m = 1; m <= 12; ++m) {
        const QString name = jalali().monthName(fa, m, QCalendar::Unspecified, QLocale::LongFormat);
        s.LongMonthNames << name;
        s.ShortMonthNames << name.left(3);
    }
    // Qt numbers the week from Monday (1) to Sunday (7); the Persian week starts on Saturday.
    for (int qtDay : { 6, 7, 1, 2, 3, 4, 5 }) {
        const QString name = fa.dayName(qtDay, QLocale::LongFormat);
        s.LongDayNames << name;
        s.ShortDayNames << name.left(1);
    }
    return s;
}

QString padded(int value, int width)
{
    // Zero-padded to at least width digits: 7 with width 2 gives "07"; wider numbers are not cut.
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

bool isAsciiLetter(QChar c)
{
    // Only ASCII letters are format letters; Persian or other letters in a format are copied as
    // they are.
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

QChar upperAscii(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') ? QChar(char16_t(u - 32)) : c;
}

class Formatter
{
public:
    Formatter(const TPersianDateTime &v, const TPersianFormatSettings &s)
        : m_v(v)
        , m_s(s)
    {
    }

    QString run(const QString &format)
    {
        // An empty format means "c": the short date, plus the time when it is not midnight.
        append(format.isEmpty() ? QStringLiteral("c") : format, 0);
        return m_out;
    }

private:
    void insert(const QString &format, int depth)
    {
        // Inserted formats can name each other; two levels are enough for every real layout.
        if (depth < 2)
            append(format, depth + 1);
    }

    void append(const QString &f, int depth)
    {
        const int n = int(f.size());
        int i = 0;
        while (i < n) {
            const QChar c = f.at(i);
            // Quoted text is copied without its quotes; an unclosed quote copies the rest of the
            // format.
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                const int close = int(f.indexOf(c, i + 1));
                const int end = close < 0 ? n : close;
                m_out += f.mid(i + 1, end - i - 1);
                i = close < 0 ? n : close + 1;
                continue;
            }
            if (!isAsciiLetter(c)) {
                if (c == QLatin1Char('/'))
                    m_out += m_s.DateSeparator;
                else if (c == QLatin1Char(':'))
                    m_out += m_s.TimeSeparator;
                else
                    m_out += c;
                ++i;
                continue;
            }
            QChar token = upperAscii(c);
            // An M right after an hour token, with only non-letters or quoted text between them,
            // means minutes. In "hh:mm" the second pair prints the minute, in "yyyy/MM" the month.
            // The last token carries across inserted formats too.
            if (token == QLatin1Char('M') && m_lastToken == QLatin1Char('H'))
                token = QLatin1Char('N');
            m_lastToken = token;

            if (token == QLatin1Char('A')) {
                i += ampm(f, i);
                continue;
            }
            int count = 1;
            // A run of the same letter in either case is one field, so "yyYY" counts as four.
            while (i + count < n && upperAscii(f.at(i + count)) == upperAscii(c))
                ++count;
            i += count;
            field(token, c, count, depth);
        }
    }

    void field(QChar token, QChar original, int count, int depth)
    {
        switch (token.unicode()) {
        case 'C': {
            insert(m_s.ShortDateFormat, depth);
            // Any non-zero part of the time shows the time, so 10:00:00 is not taken for midnight.
            if (m_v.Hour != 0 || m_v.Minute != 0 || m_v.Second != 0) {
                m_out += QLatin1Char(' ');
                insert(m_s.LongTimeFormat, depth);
            }
            break;
        }
        case 'D':
            if (count == 1)
                m_out += QString::number(m_v.Day);
            else if (count == 2)
                m_out += padded(m_v.Day, 2);
            else if (count == 3)
                m_out += m_s.ShortDayNames.value(m_v.DayOfWeek);
            else if (count == 4)
                m_out += m_s.LongDayNames.value(m_v.DayOfWeek);
            else if (count == 5)
                insert(m_s.ShortDateFormat, depth);
            else
                insert(m_s.LongDateFormat, depth);
            break;
        case 'H':
            // The hour's place and width are remembered, so ampm can rewrite it in 12-hour form
            // afterwards.
            m_hourPos = int(m_out.size());
            m_hourSingle = count == 1;
            m_out += count == 1 ? QString::number(m_v.Hour) : padded(m_v.Hour, 2);
            m_hourLen = int(m_out.size()) - m_hourPos;
            break;
        case 'M':
            if (count == 1)
                m_out += QString::number(m_v.Month);
            else if (count == 2)
                m_out += padded(m_v.Month, 2);
            else if (count == 3)
                m_out += m_s.ShortMonthNames.value(m_v.Month - 1);
            else
                m_out += m_s.LongMonthNames.value(m_v.Month - 1);
            break;
        case 'N':
            m_out += count == 1 ? QString::number(m_v.Minute) : padded(m_v.Minute, 2);
            break;
        case 'S':
            m_out += count == 1 ? QString::number(m_v.Second) : padded(m_v.Second, 2);
            break;
        case 'Z':
            // One or two Z give the unpadded milliseconds; three or more pad to three digits, so 5
            // gives "5" or "005".
            m_out += count <= 2 ? QString::number(m_v.MilliSecond) : padded(m_v.MilliSecond, 3);
            break;
        case 'T':
            insert(count == 1 ? m_s.ShortTimeFormat : m_s.LongTimeFormat, depth);
            break;
        case 'Y':
            // Two letters or fewer give the last two digits: year 1402 gives "02" with "yy" and
            // "1402" with "yyyy".
            m_out += count <= 2 ? padded(m_v.Year % 100, 2) : padded(m_v.Year, 4);
            break;
        default:
            // Letters without a meaning stand for themselves.
            m_out += QString(count, original);
            break;
        }
    }

    // Returns how many format characters the AM/PM marker took.
    int ampm(const QString &f, int i)
    {
        const bool am = m_v.Hour < 12;
        int used = 0;
        if (f.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            // The format's own letters are printed, so "AM/pm" shows "AM" before noon and "pm"
            // after.
            m_out += am ? f.mid(i, 2) : f.mid(i + 3, 2);
            used = 5;
        } else if (f.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            m_out += am ? f.at(i) : f.at(i + 2);
            used = 3;
        } else if (f.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0) {
            m_out += am ? m_s.TimeAMString : m_s.TimePMString;
            used = 4;
        } else {
            // A lone "a" that starts none of the three markers prints itself.
            m_out += f.at(i);
            return 1;
        }
        // Only an hour written before the marker is changed: with "hh:mm AMPM", hour 0 becomes
        // "12" and hour 13 becomes "01".
        if (m_hourPos >= 0) {
            int h12 = m_v.Hour % 12;
            if (h12 == 0)
                h12 = 12;
            m_out.replace(
                m_hourPos, m_hourLen, m_hourSingle ? QString::number(h12) : padded(h12, 2));
            m_hourPos = -1;
        }
        return used;
    }

    const TPersianDateTime &m_v;
    const TPersianFormatSettings &m_s;
    QString m_out;
    QChar m_lastToken;
    int m_hourPos = -1;
    int m_hourLen = 0;
    bool m_hourSingle = false;
};

} // namespace

const TPersianFormatSettings &PersianFormatSettings()
{
    static const TPersianFormatSettings settings = makeSettings();
    return settings;
}

bool IsPersianLeapYear(int year)
{
    return jalali().isLeapYear(year);
}

TPersianTimeStamp DateTimeToPersianTimeStamp(double dateTime)
{
    TPersianTimeStamp stamp;
    double whole = 0;
    // modf splits off the day count and a fraction of the same sign; 1.5 gives day 466700 and time
    // 43200000 (noon). A negative fraction counts forward from midnight by its absolute value.
    const double fraction = std::modf(dateTime, &whole);
    stamp.Date = int32_t(whole) + PersianDateDelta;
    stamp.Time = int32_t(std::llround(std::fabs(fraction) * MSecsPerDay));
    return stamp;
}

TPersianDateTime DecodePersianTimeStamp(TPersianTimeStamp stamp)
{
    // Brings a time of a full day or more back into 0..86399999; the day number is left as it is.
    while (stamp.Time > MSecsPerDay - 1)
        stamp.Time -= MSecsPerDay;
    if (stamp.Date <= 0 || stamp.Time < 0)
        throw EPersianConvertError(
            QStringLiteral("'%1.%2' is not a valid timestamp").arg(stamp.Date).arg(stamp.Time));
    // Day 1 maps to Julian day 1948321, 1 Farvardin 1, from which Qt's Jalali calendar gives the
    // year, month and day.
    const QDate date = QDate::fromJulianDay(PersianEpochJulianDay + stamp.Date);
    const QCalendar::YearMonthDay parts = jalali().partsFromDate(date);

    TPersianDateTime v;
    v.Year = uint16_t(parts.year);
    v.Month = uint16_t(parts.month);
    v.Day = uint16_t(parts.day);
    // Day 1 gives (1 + 5) % 7 = 6, Friday in the header's numbering; each following day steps one
    // on, wrapping at 7.
    v.DayOfWeek = uint16_t((stamp.Date + 5) % 7);
    v.Hour = uint16_t(stamp.Time / 3600000);
    v.Minute = uint16_t((stamp.Time % 3600000) / 60000);
    v.Second = uint16_t((stamp.Time % 60000) / 1000);
    v.MilliSecond = uint16_t(stamp.Time % 1000);
    return v;
}

TPersianDateTime DecodePersianDateTime(double dateTime)
{
    return DecodePersianTimeStamp(DateTimeToPersianTimeStamp(dateTime));
}

QString PersianDateTimeToString(
    const QString &format, const TPersianDateTime &value, const TPersianFormatSettings &settings)
{
    return Formatter(value, settings).run(format);
}

QString PersianFormatDateTime(
    const QString &format, const TPersianFormatSettings &settings, double dateTime)
{
    return PersianDateTimeToString(format, DecodePersianDateTime(dateTime), settings);
}

QString PersianDateToStr(double dateTime)
{
    const TPersianFormatSettings &s = PersianFormatSettings();
    return PersianFormatDateTime(s.ShortDateFormat, s, dateTime);
}
