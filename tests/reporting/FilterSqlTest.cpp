// The report filter's WHERE text: each row's condition by field type, the joins, the free
// condition and the hotel list, compared as the T-SQL text SQL Server runs; then the same
// conditions run on SQLite over a small table, so a literal that compares wrongly shows.

#include "reporting/FilterSql.h"
#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/sys/FormatSettings.h"
#include "reporting/FilterExpression.h"
#include "support/HotelFixture.h"

#include <QDate>
#include <QTime>

#include <gtest/gtest.h>

using reporting::fieldConditionSql;
using reporting::FilterRowCondition;
using reporting::filterWhereSql;

namespace {

// Tests the SQL builders behind the report filter and the evaluator for default values.
// fieldConditionSql turns one row's field name, type, and first and last values into a condition
// for a given engine, or throws FilterValueError naming the field. filterWhereSql joins row
// conditions, a free condition and a hotel list into one bracketed WHERE, and conditionFault and
// isSingleCondition judge a free condition. The T-SQL forms are compared as text, while the SQLite
// forms are also run over a four-row table to check which rows they select.
const db::Engine kServer = db::Engine::SqlServer;
const db::Engine kSqlite = db::Engine::SQLite;

// One field type and its values, with the condition expected for each engine; an empty expected
// text means that type gives no condition.
struct ConditionCase
{
    const char *what;
    db::FieldType type;
    QVariant first;
    QVariant last;
    const char *server;
    const char *sqlite;
};

TEST(FilterConditionSql, EachFieldTypeGivesItsLiteralsPerEngine)
{
    // The Turkish settings make dd.MM.yyyy dates and comma decimals with dot thousands the
    // readable typed input, which several cases rely on.
    sys::FormatSettings::setTurkish();
    // Dates are written yyyymmdd for SQL Server and yyyy-mm-dd for SQLite. A date-time condition
    // covers whole days with an open end, so 28 to 29 Feb 2024 runs to < 1 Mar. A time on SQLite
    // carries the 1899-12-30 date that stored times use. In LIKE, a bracket is escaped as [[], and
    // the text with Turkish letters gets the N prefix while plain Ay% does not. 9007199254740993
    // is 2^53 + 1, one past what a double holds exactly, so its last digit must survive.
    const ConditionCase cases[] = {
        { "text, first only: LIKE with the user's own wildcards", db::ftWideString,
            QStringLiteral("Ay%"), {}, "[F] like 'Ay%'", "[F] like 'Ay%'" },
        { "text with a bracket and Turkish letters: found as typed", db::ftWideString,
            QStringLiteral("[VIP] Şü%"), {}, "[F] like N'[[]VIP] Şü%'", "[F] like N'[[]VIP] Şü%'" },
        { "text with a quote", db::ftString, QStringLiteral("O'Neil"), QStringLiteral("P'"),
            "[F] between 'O''Neil' and 'P'''", "[F] between 'O''Neil' and 'P'''" },
        { "date, one day", db::ftDate, QDate(2024, 3, 4), {}, "[F] = '20240304'",
            "[F] = '2024-03-04'" },
        { "date range", db::ftDate, QDate(2024, 12, 25), QDate(2025, 1, 2),
            "[F] between '20241225' and '20250102'",
            "[F] between '2024-12-25' and '2025-01-02'" },
        { "date typed as text in the format settings", db::ftDate, QStringLiteral("03.04.2024"), {},
            "[F] = '20240403'", "[F] = '2024-04-03'" },
        { "date-time, one day: the whole day", db::ftDateTime, QDate(2024, 5, 17), {},
            "[F] >= '20240517' and [F] < '20240518'",
            "[F] >= '2024-05-17' and [F] < '2024-05-18'" },
        { "date-time range up to the last day's end", db::ftDateTime, QDate(2024, 2, 28),
            QDate(2024, 2, 29), "[F] >= '20240228' and [F] < '20240301'",
            "[F] >= '2024-02-28' and [F] < '2024-03-01'" },
        { "time of day", db::ftTime, QTime(8, 0), QTime(17, 30),
            "[F] between '08:00:00' and '17:30:00'",
            "[F] between '1899-12-30 08:00:00' and '1899-12-30 17:30:00'" },
        { "integer range", db::ftInteger, qint64(5), qint64(9), "[F] between 5 and 9",
            "[F] between 5 and 9" },
        { "large integer keeps every digit", db::ftLargeint, QStringLiteral("9007199254740993"), {},
            "[F] = 9007199254740993", "[F] = 9007199254740993" },
        { "decimal typed the Turkish way", db::ftBCD, QStringLiteral("1.234,5"), {}, "[F] = 1234.5",
            "[F] = 1234.5" },
        { "currency from a spin editor", db::ftCurrency, 10.25, 99.0, "[F] between 10.25 and 99",
            "[F] between 10.25 and 99" },
        { "Boolean checked", db::ftBoolean, true, {}, "[F] = 1", "[F] = 1" },
        { "Boolean unchecked", db::ftBoolean, false, {}, "[F] = 0", "[F] = 0" },
        { "Boolean both states", db::ftBoolean, false, true, "[F] between 0 and 1",
            "[F] between 0 and 1" },
        { "blob: no condition", db::ftBlob, QStringLiteral("x"), {}, "", "" },
    };
    // Each case builds a condition for both engines from the same inputs.
    for (const ConditionCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(
            fieldConditionSql("F", c.type, c.first, c.last, kServer), QString::fromUtf8(c.server));
        EXPECT_EQ(
            fieldConditionSql("F", c.type, c.first, c.last, kSqlite), QString::fromUtf8(c.sqlite));
    }
}

TEST(FilterConditionSql, ValuesThatAreNotOfTheFieldAreRefusedWithTheFieldName)
{
    sys::FormatSettings::setTurkish();
    // Every type must refuse its value. "2,5" is a Turkish decimal, not an integer; 1e999 exceeds
    // a double; and 31 February does not exist. The field is named TUTAR whatever the type, so the
    // message's field name comes from the argument.
    const struct
    {
        db::FieldType type;
        QVariant value;
    } bad[] = {
        { db::ftInteger, QStringLiteral("5 OR 1=1") },
        { db::ftInteger, QStringLiteral("2,5") },
        { db::ftFloat, QStringLiteral("1e999") },
        { db::ftCurrency, QStringLiteral("12abc") },
        { db::ftDate, QStringLiteral("31.02.2024") },
        { db::ftDateTime, QStringLiteral("yarın") },
        { db::ftBoolean, QStringLiteral("belki") },
    };
    for (const auto &b : bad) {
        SCOPED_TRACE(b.value.toString().toStdString());
        // Returning at all records a failure; only a FilterValueError that carries the field name
        // passes.
        try {
            fieldConditionSql("TUTAR", b.type, b.value, {}, kServer);
            ADD_FAILURE() << "accepted";
        } catch (const reporting::FilterValueError &e) {
            EXPECT_TRUE(e.text.contains("TUTAR")) << e.text.toStdString();
        }
    }
}

TEST(FilterConditionSql, FieldNamesAreBracketedWithClosingBracketsDoubled)
{
    // A space needs nothing beyond the brackets, while a ] inside a name is doubled, so A]B
    // becomes [A]]B].
    EXPECT_EQ(fieldConditionSql("ODA NO", db::ftInteger, 1, {}, kServer), "[ODA NO] = 1");
    EXPECT_EQ(fieldConditionSql("A]B", db::ftInteger, 1, {}, kServer), "[A]]B] = 1");
}

TEST(FilterWhereSql, RowsFreeConditionAndHotelsJoinAsTheFrameShowsThem)
{
    // Seven empty rows stand for an untouched frame.
    const QList<FilterRowCondition> none(7);
    QList<FilterRowCondition> row2(7);
    // A row's own join leads its condition, so row 2 alone still shows AND after the seed. Row 0
    // of rows0and1 has no join and gets the seed's lowercase and.
    row2[2] = { "AND", "[ADET] between 5 and 9" };
    QList<FilterRowCondition> rows0and1(7);
    rows0and1[0] = { "", "[A] = 1" };
    rows0and1[1] = { "OR", "[B] like 'x'" };
    const struct
    {
        const char *what;
        QList<FilterRowCondition> rows;
        QString free, hotels;
        const char *expected;
    } cases[] = {
        { "nothing counts", none, "", "", "" },
        { "blank free condition and hotel list", none, "   ", " , ", "" },
        { "only a free condition", none, "X=1", "", "  ( 1=1  AND  (X=1) )" },
        { "only row 2", row2, "", "", "  ( 1=1 AND ([ADET] between 5 and 9) )" },
        { "rows 0 and 1 with OR", rows0and1, "", "", "  ( 1=1  and ([A] = 1)OR ([B] like 'x') )" },
        { "row and free condition", row2, "X=1", "",
            "  ( 1=1 AND ([ADET] between 5 and 9) AND (X=1) )" },
        { "hotel list with its trailing comma", none, "", "A,B,",
            "  ( 1=1  AND ( OTEL IN('A','B') ) )" },
        { "hotel list without it keeps the last code whole", none, "", "ANK,IST",
            "  ( 1=1  AND ( OTEL IN('ANK','IST') ) )" },
        { "a quote in a hotel code", none, "", "A'X,B,", "  ( 1=1  AND ( OTEL IN('A''X','B') ) )" },
    };
    // Blank free conditions and hotel lists made of spaces and commas count as nothing. A hotel
    // list drops the empty code after a trailing comma, keeps the last code whole when there is no
    // trailing comma, and doubles quotes.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(filterWhereSql(c.rows, "AND", c.free, c.hotels), QString::fromUtf8(c.expected));
    }
}

TEST(FilterWhereSql, AFreeConditionMustBeOneCondition)
{
    using reporting::ConditionFault;
    // Semicolons, comment markers and brackets inside '...', "..." or [...] do not count. A quote
    // or bracket name left open is OpenQuote. Round brackets must balance without ever closing
    // below the start, so "1=1) OR (1=1" is refused even though its counts match.
    const struct
    {
        const char *condition;
        ConditionFault fault;
    } cases[] = {
        { "ADI = 'a;b' AND [X;Y] > 1", ConditionFault::None },
        { "ADI LIKE '%--%'", ConditionFault::None },
        { "(ADET > 8) OR (ID = 1 AND (TUTAR < 5))", ConditionFault::None },
        { "ADI = ')' AND [A(] = \"B)\"", ConditionFault::None },
        { "ADI = 'it''s )' AND [a]]b)] = 1", ConditionFault::None },
        { "1=1; DELETE FROM RES", ConditionFault::Semicolon },
        { "1=1 -- ) rest", ConditionFault::Comment },
        { "1=1 /* x */", ConditionFault::Comment },
        { "ADI = 'open", ConditionFault::OpenQuote },
        { "ADI = 'abc''", ConditionFault::OpenQuote },
        { "[ADI = 1", ConditionFault::OpenQuote },
        // The condition goes inside brackets of its own: it may not close them.
        { "1=1) OR (1=1", ConditionFault::Brackets },
        { "ID = 1) OR 1=1 OR (", ConditionFault::Brackets },
        { "(ID = 1", ConditionFault::Brackets },
        { "ID = 1)", ConditionFault::Brackets },
    };
    // isSingleCondition must agree with conditionFault: true exactly when the fault is None.
    for (const auto &c : cases) {
        EXPECT_EQ(reporting::conditionFault(QString::fromUtf8(c.condition)), c.fault)
            << c.condition;
        EXPECT_EQ(reporting::isSingleCondition(QString::fromUtf8(c.condition)),
            c.fault == ConditionFault::None)
            << c.condition;
    }
}

// The conditions as SQLite runs them, over a table whose TARIH holds moments of three days.
struct FilterSqlOnSqlite : HotelFixture
{
    // FLT holds TARIH moments around midnight from 16 to 18 May, GUN as plain dates, SAAT as times
    // on the 1899-12-30 base date, and names, amounts and flags for the other types.
    void SetUp() override
    {
        HotelFixture::SetUp();
        // The fixture's database, opened here, is the one every query below runs on.
        db = sdm().DB;
        db->open();
        db->execute("CREATE TABLE FLT (ID INTEGER PRIMARY KEY, TARIH DATETIME, GUN DATE, "
                    "SAAT DATETIME, ADI NVARCHAR(20), TUTAR MONEY, AKTIF BIT)");
        db->execute("INSERT INTO FLT VALUES (1,'2024-05-16 23:59:59','2024-05-16',"
                    "'1899-12-30 08:00:00','O''Neil',10.5,1)");
        db->execute("INSERT INTO FLT VALUES (2,'2024-05-17 00:00:00','2024-05-17',"
                    "'1899-12-30 12:00:00','Ayşe',1234.5,0)");
        db->execute("INSERT INTO FLT VALUES (3,'2024-05-17 18:45:00','2024-05-17',"
                    "'1899-12-30 17:30:00','Ali',99,1)");
        db->execute("INSERT INTO FLT VALUES (4,'2024-05-18 00:00:00','2024-05-18',"
                    "'1899-12-30 20:00:00','Can',5,0)");
    }
    // Places one condition as row 0 of a WHERE with no free condition or hotels, runs it over FLT
    // inside a derived table, and returns the matching IDs joined by commas.
    QString ids(const QString &condition)
    {
        const QString where = filterWhereSql({ { "", condition } }, "AND", "", "");
        QStringList out;
        const QString sql = "SELECT ID FROM (SELECT * FROM FLT) T WHERE " + where + " ORDER BY ID";
        db::Query q;
        q.setConnection(db);
        q.setSql(sql);
        q.open();
        for (; !q.eof(); q.next())
            out << q.fields().first()->asString();
        return out.join(',');
    }
    TVorlaneDB *db = nullptr;
};

TEST_F(FilterSqlOnSqlite, DatesTimesNumbersAndBooleansSelectTheRightRows)
{
    sys::FormatSettings::setTurkish();
    // Builds each condition in its SQLite form, with no last value unless one is given.
    const auto c = [](const char *f, db::FieldType t, QVariant a, QVariant b = {}) {
        return fieldConditionSql(f, t, a, b, kSqlite);
    };
    // 17 May as a whole day takes row 2 at 00:00:00 and row 3 at 18:45, but not 23:59:59 the day
    // before or midnight of 18 May.
    EXPECT_EQ(ids(c("TARIH", db::ftDateTime, QDate(2024, 5, 17))), "2,3");
    EXPECT_EQ(ids(c("TARIH", db::ftDateTime, QDate(2024, 5, 16), QDate(2024, 5, 17))), "1,2,3");
    EXPECT_EQ(ids(c("GUN", db::ftDate, QDate(2024, 5, 17))), "2,3");
    // 08:00 to 17:30 includes both ends: rows 1 and 3 sit on the bounds, and row 4 at 20:00 falls
    // outside.
    EXPECT_EQ(ids(c("SAAT", db::ftTime, QTime(8, 0), QTime(17, 30))), "1,2,3");
    // 1.234,5 read the Turkish way is 1234.5, which only row 2 holds.
    EXPECT_EQ(ids(c("TUTAR", db::ftCurrency, QStringLiteral("1.234,5"))), "2");
    // 10 to 100 takes 10.5 and 99 but not 5 or 1234.5.
    EXPECT_EQ(ids(c("TUTAR", db::ftCurrency, 10, 100)), "1,3");
    EXPECT_EQ(ids(c("AKTIF", db::ftBoolean, true)), "1,3");
    EXPECT_EQ(ids(c("AKTIF", db::ftBoolean, false)), "2,4");
    EXPECT_EQ(ids(c("ADI", db::ftWideString, QStringLiteral("O'Neil"))), "1");
    // A% matches Ayşe and Ali but not O'Neil or Can.
    EXPECT_EQ(ids(c("ADI", db::ftWideString, QStringLiteral("A%"))), "2,3");
}

TEST(FilterExpression, DefaultValuesComputeDatesAndNumbers)
{
    sys::FormatSettings::setTurkish();
    reporting::ExpressionContext ctx;
    ctx.now = QDateTime(QDate(2024, 3, 31), QTime(10, 30));
    // Date and Now come from now (31 March 2024 at 10:30), while ProgramDate, BUGUN and
    // ProgramTarihi all give programDate, 17 May.
    ctx.programDate = QDate(2024, 5, 17);
    // IncMonth clamps to the month's end: back from 31 March gives 29 February, and forward gives
    // 30 April. IncYear from a leap day gives 28 February. A date minus a date is the day count as
    // a double, so 17 May minus 1 May is 16.0. Now + 0.5 adds half a day. div and mod are integer
    // operations, while / gives a double.
    const struct
    {
        const char *expression;
        QVariant expected;
    } cases[] = {
        { "Date", QDate(2024, 3, 31) },
        { "date - 7", QDate(2024, 3, 24) },
        { "ProgramDate", QDate(2024, 5, 17) },
        { "BUGUN + 1", QDate(2024, 5, 18) },
        { "IncMonth(Date, -1)", QDate(2024, 2, 29) },
        { "IncMonth(Date)", QDate(2024, 4, 30) },
        { "IncYear(EncodeDate(2024, 2, 29))", QDate(2025, 2, 28) },
        { "StartOfTheMonth(ProgramTarihi)", QDate(2024, 5, 1) },
        { "EndOfTheMonth(EncodeDate(2024, 2, 10))", QDate(2024, 2, 29) },
        { "StartOfTheWeek(ProgramDate)", QDate(2024, 5, 13) },
        { "StartOfTheYear(Date) - 1", QDate(2023, 12, 31) },
        { "StrToDate('03.04.2024')", QDate(2024, 4, 3) },
        { "ProgramDate - EncodeDate(2024, 5, 1)", 16.0 },
        { "YearOf(Date) * 100 + MonthOf(Date)", qint64(202403) },
        { "Now + 0.5", QDateTime(QDate(2024, 3, 31), QTime(22, 30)) },
        { "-(2 + 3) * 4", qint64(-20) },
        { "7 div 2 + 7 mod 2", qint64(4) },
        { "7 / 2", 3.5 },
        { "'O''Neil' + '!'", QStringLiteral("O'Neil!") },
        { "True", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expression);
        QString error;
        const QVariant v = reporting::evaluateExpression(c.expression, ctx, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(v, c.expected) << v.toString().toStdString();
    }
}

TEST(FilterExpression, AnythingElseIsAnErrorAndNoValue)
{
    // No programDate is set here, which is why ProgramDate is among the failures.
    reporting::ExpressionContext ctx;
    ctx.now = QDateTime(QDate(2024, 3, 31), QTime(10, 30));
    // The cases cover empty text, unknown functions, a trailing operator, unbalanced brackets,
    // division or mod by zero, an impossible date, a call with a missing argument, an open string,
    // a date multiplied by a number, and a trailing statement.
    for (const char *bad :
        { "", "ShowMessage('x')", "Date +", "(1 + 2", "1 / 0", "7 mod 0", "EncodeDate(2024, 2, 30)",
            "IncDay()", "'open", "Date * 2", "ProgramDate", "1; Halt",
            // Past what a date can hold: an error, not an empty date.
            "Now + 9500000000000000000000.5", "Date + 900000000000000", "Today - 900000000000000.5" }) {
        SCOPED_TRACE(bad);
        QString error;
        // Each input must give an invalid value together with a non-empty error.
        EXPECT_FALSE(reporting::evaluateExpression(bad, ctx, &error).isValid());
        EXPECT_FALSE(error.isEmpty());
    }
}

} // namespace
