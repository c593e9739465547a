/*
 * Checks the conversion of day-count date values into Persian calendar parts, text and timestamps.
 * It covers the year boundaries around Nowruz, the leap-year rule, how timestamps decode and fail,
 * the format language and the Persian names in the format settings. Each test builds its input
 * with dateTimeValue and passes the resulting double to the PersianDate functions.
 */
#include "forms/PersianDate.h"

#include <QDate>
#include <QTime>
#include <gtest/gtest.h>

namespace {

// Builds the value the decode and format functions take: whole days since 1899-12-30 plus the time
// as a fraction of a day, so 1899-12-31 at 06:00 gives 1.25.
double dateTimeValue(QDate date, QTime time = QTime(0, 0))
{
    // Dividing the milliseconds by 86400000.0, the length of a day, gives the fraction; the
    // floating division keeps it below 1 for any valid QTime.
    return double(QDate(1899, 12, 30).daysTo(date)) + time.msecsSinceStartOfDay() / 86400000.0;
}

struct NowruzCase
{
    QDate gregorian;
    // dayOfWeek counts from Saturday as 0, as TimeStampOfZeroIsASaturday fixes, so 2024-03-20, a
    // Wednesday, is 4.
    int year, month, day, dayOfWeek;
};

// Around Nowruz the official calendar and the old 128-year rule part ways (1403 is leap).
const NowruzCase nowruzCases[] = {
    { QDate(2024, 3, 19), 1402, 12, 29, 3 },
    { QDate(2024, 3, 20), 1403, 1, 1, 4 },
    { QDate(2025, 3, 20), 1403, 12, 30, 5 },
    { QDate(2025, 3, 21), 1404, 1, 1, 6 },
    { QDate(2026, 3, 20), 1404, 12, 29, 6 },
    { QDate(2026, 3, 21), 1405, 1, 1, 0 },
    { QDate(2017, 11, 9), 1396, 8, 18, 5 },
    { QDate(2017, 9, 22), 1396, 6, 31, 6 },
    { QDate(2017, 9, 23), 1396, 7, 1, 0 },
};

} // namespace

TEST(PersianDate, DecodesDatesAroundNowruz)
{
    for (const NowruzCase &c : nowruzCases) {
        // Tags any failure in the loop with the Gregorian date of the case.
        SCOPED_TRACE(c.gregorian.toString(Qt::ISODate).toStdString());
        const TPersianDateTime v = DecodePersianDateTime(dateTimeValue(c.gregorian));
        EXPECT_EQ(v.Year, c.year);
        EXPECT_EQ(v.Month, c.month);
        EXPECT_EQ(v.Day, c.day);
        EXPECT_EQ(v.DayOfWeek, c.dayOfWeek);
        // The string form must agree with the decoded parts, with the year zero-padded to four
        // digits and the month and day to two.
        EXPECT_EQ(PersianDateToStr(dateTimeValue(c.gregorian)),
            QStringLiteral("%1/%2/%3")
                .arg(c.year, 4, 10, QLatin1Char('0'))
                .arg(c.month, 2, 10, QLatin1Char('0'))
                .arg(c.day, 2, 10, QLatin1Char('0')));
    }
}

TEST(PersianDate, LeapYearsFollowTheOfficialCalendar)
{
    // Year 29 is leap and 28 is not in these lists, so the rule is not simply every fourth year.
    for (int y : { 1, 2, 3, 1402, 1404 })
        EXPECT_FALSE(IsPersianLeapYear(y)) << y;
    for (int y : { 4, 8, 12, 16, 20, 24, 29, 1399, 1403 })
        EXPECT_TRUE(IsPersianLeapYear(y)) << y;
    // The last day of a year is 12/29, or 12/30 in a leap year.
    EXPECT_EQ(PersianDateToStr(dateTimeValue(QDate(2025, 3, 20))), QStringLiteral("1403/12/30"));
}

TEST(PersianDate, TimeStampOfZeroIsASaturday)
{
    // Day value 0 at noon maps to the day numbered PersianDateDelta, with 43200000 ms, which is 12
    // hours, as its time.
    const TPersianTimeStamp s = DateTimeToPersianTimeStamp(0.5);
    EXPECT_EQ(s.Date, PersianDateDelta);
    EXPECT_EQ(s.Time, 43200000);
    const TPersianDateTime v = DecodePersianTimeStamp(s);
    EXPECT_EQ(v.DayOfWeek, 0);
    EXPECT_EQ(v.Hour, 12);
}

TEST(PersianDate, InvalidTimeStampsRaiseTheConversionError)
{
    struct Case
    {
        // The message prints a bad timestamp as date.time, so date -5 with time 10 reads "-5.10".
        int32_t date, time;
        const char *message;
    } cases[] = { { 0, 0, "'0.0' is not a valid timestamp" },
        { -5, 10, "'-5.10' is not a valid timestamp" },
        { 10, -1, "'10.-1' is not a valid timestamp" } };
    for (const Case &c : cases) {
        try {
            // The timestamp's initializer takes the time first and the date second, the reverse of
            // the order of the fields in Case.
            DecodePersianTimeStamp({ c.time, c.date });
            // This is reached only when no error was thrown.
            ADD_FAILURE() << c.message;
        } catch (const EPersianConvertError &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // A time past midnight wraps within the same day.
    const TPersianDateTime v = DecodePersianTimeStamp({ 86400000 + 1000, PersianDateDelta });
    EXPECT_EQ(v.Second, 1);
    EXPECT_EQ(v.DayOfWeek, 0);
}

TEST(PersianDate, FormatLanguage)
{
    const TPersianFormatSettings &s = PersianFormatSettings();
    // 13:05:07.042 on Thursday 1396/08/18 tests the 12-hour forms, the padded and unpadded fields
    // and the milliseconds.
    const double afternoon = dateTimeValue(QDate(2017, 11, 9), QTime(13, 5, 7, 42));
    const double morning = dateTimeValue(QDate(2017, 11, 9), QTime(9, 4, 0));
    const double tenOClock = dateTimeValue(QDate(2017, 11, 9), QTime(10, 0, 0));
    const double midnight = dateTimeValue(QDate(2017, 11, 9));
    struct Case
    {
        const char *format;
        double value;
        QString expected;
    } cases[] = {
        { "yyyy/MM/dd", afternoon, "1396/08/18" },
        { "d/m/yy", afternoon, "18/8/96" },
        { "hh:mm", afternoon, "13:05" },
        { "h:n:s.z", afternoon, "13:5:7.42" },
        { "hh:nn:ss.zzz", afternoon, "13:05:07.042" },
        { "t", afternoon, "01:05 " + s.TimePMString },
        { "tt", morning, "09:04:00 " + s.TimeAMString },
        { "h am/pm", afternoon, "1 pm" },
        { "h AM/PM", morning, "9 AM" },
        { "hh:mm a/p", afternoon, "01:05 p" },
        { "'yyyy' \"mm\" yyyy", afternoon, "yyyy mm 1396" },
        { "mmm|mmmm", afternoon, s.ShortMonthNames.at(7) + "|" + s.LongMonthNames.at(7) },
        { "ddd|dddd", afternoon, s.ShortDayNames.at(5) + "|" + s.LongDayNames.at(5) },
        { "ddddd", afternoon, "1396/08/18" },
        { "c", midnight, "1396/08/18" },
        // Any non-zero part shows the time, so ten o'clock is not taken for midnight.
        { "c", tenOClock, "1396/08/18 10:00:00 " + s.TimeAMString },
        { "", afternoon, "1396/08/18 01:05:07 " + s.TimePMString },
        { "x-y", afternoon, "x-96" },
    };
    // "m" after an hour is minutes and otherwise the month, so "d/m/yy" gives 8 and "hh:mm" gives
    // 05; the name lists are zero-based, so month 8 is index 7 and Thursday, day 5 from Saturday,
    // is index 5.
    for (const Case &c : cases)
        EXPECT_EQ(PersianFormatDateTime(QString::fromUtf8(c.format), s, c.value), c.expected)
            << c.format;
}

TEST(PersianDate, SettingsCarryPersianNames)
{
    const TPersianFormatSettings &s = PersianFormatSettings();
    // These are assertions, so a short list stops the test before first() or last() is read.
    ASSERT_EQ(s.LongMonthNames.size(), 12);
    ASSERT_EQ(s.LongDayNames.size(), 7);
    EXPECT_EQ(s.LongMonthNames.first(), QStringLiteral("فروردین"));
    EXPECT_EQ(s.LongMonthNames.last(), QStringLiteral("اسفند"));
    EXPECT_EQ(s.LongDayNames.first(), QStringLiteral("شنبه")); // Saturday
    EXPECT_EQ(s.ShortDateFormat, QStringLiteral("yyyy/MM/dd"));
    EXPECT_EQ(s.DecimalSeparator, QLatin1Char('/'));
}
