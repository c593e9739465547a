#pragma once
// Persian (solar hijri) dates for the date pickers and record fields. The day numbering follows
// the official calendar (Qt's Jalali system), so the text and the picker always agree.

#include "core/Errors.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <stdexcept>

// Raised for a time stamp that names no day (day number 0 or less, negative time).
class EPersianConvertError : public errors::StationError
{
public:
    explicit EPersianConvertError(const QString &message)
        : errors::StationError(message)
        , m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Milliseconds since midnight and the day number, day 1 being 1 Farvardin of year 1.
struct TPersianTimeStamp
{
    int32_t Time = 0;
    int32_t Date = 0;
};

struct TPersianDateTime
{
    uint16_t Year = 0;
    uint16_t Month = 0;
    uint16_t DayOfWeek = 0; // 0 = Saturday ... 6 = Friday
    uint16_t Day = 0;
    uint16_t Hour = 0;
    uint16_t Minute = 0;
    uint16_t Second = 0;
    uint16_t MilliSecond = 0;
};

// The format-settings record used by the Persian formatting functions.
struct TPersianFormatSettings
{
    QChar DateSeparator;
    QChar TimeSeparator;
    QString ShortDateFormat;
    QString LongDateFormat;
    QString ShortTimeFormat;
    QString LongTimeFormat;
    QChar ThousandSeparator;
    QChar DecimalSeparator;
    int CurrencyDecimals = 2;
    QString CurrencyString;
    QString TimeAMString;
    QString TimePMString;
    QStringList ShortMonthNames; // 12 entries, Farvardin first
    QStringList LongMonthNames;
    QStringList ShortDayNames; // 7 entries, Saturday first
    QStringList LongDayNames;
};

// The constant Persian settings: "yyyy/MM/dd", "hh:mm AMPM", "hh:mm:ss AMPM", Persian names.
const TPersianFormatSettings &PersianFormatSettings();

// Day number of 30 December 1899 (date-time value 0).
constexpr int32_t PersianDateDelta = 466699;

bool IsPersianLeapYear(int year);
TPersianTimeStamp DateTimeToPersianTimeStamp(double dateTime);
TPersianDateTime DecodePersianTimeStamp(TPersianTimeStamp stamp);
TPersianDateTime DecodePersianDateTime(double dateTime);
QString PersianDateTimeToString(
    const QString &format, const TPersianDateTime &value, const TPersianFormatSettings &settings);
QString PersianFormatDateTime(
    const QString &format, const TPersianFormatSettings &settings, double dateTime);
QString PersianDateToStr(double dateTime);
