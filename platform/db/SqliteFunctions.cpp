// T-SQL and Jet functions the station's statements call, registered on each SQLite connection.

#include "platform/db/SqliteTranslator.h"

#include "platform/sys/Clock.h"
#include "platform/sys/DateTimeValue.h"
#include "platform/sys/FormatSettings.h"
#include "platform/sys/TurkishText.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>
#include <limits>
#include <optional>
#include "platform/db/SqliteApi.h"
#include <string>
#include <vector>

namespace db {

namespace {

using sys::turkish::collationFold;
using sys::turkish::collationWeight;

// Reads code points from UTF-8 as SQLite hands it over; a byte that starts no valid sequence
// reads as itself, so no text makes the reader stop or skip.
struct Utf8Reader
{
    const unsigned char *p;
    const unsigned char *end;

    bool atEnd() const { return p >= end; }
    char32_t next()
    {
        // The lead byte is consumed at once, so even a byte that starts no valid sequence moves
        // the reader on by one and decoding always ends.
        const unsigned char b = *p++;
        if (b < 0x80)
            return b;
        // The count of continuation bytes comes from the lead byte: 110xxxxx takes 1, 1110xxxx
        // takes 2, 11110xxx takes 3. A stray continuation byte (10xxxxxx) takes 0 and reads as
        // itself.
        int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        // Lead bytes from 0xF8 up, and a sequence cut short by the end of the text, read as the
        // single lead byte.
        if (more == 0 || b >= 0xF8 || end - p < more)
            return b;
        // 0x3F >> more keeps the payload bits of the lead byte: 5 for one continuation, 4 for two,
        // 3 for three. For the bytes C4 B1 it gives 0x04, and the loop makes (0x04 << 6) | 0x31 =
        // 0x131.
        char32_t c = b & (0x3F >> more);
        for (int k = 0; k < more; ++k) {
            // A byte that is no continuation ends the attempt, and p has not moved past it, so the
            // next call reads it afresh.
            if ((p[k] & 0xC0) != 0x80)
                return b;
            c = (c << 6) | (p[k] & 0x3F);
        }
        // The continuation bytes are passed over only once all of them have been checked.
        p += more;
        return c;
    }
};

// Reads code points from UTF-16; a lone surrogate reads as itself.
struct Utf16Reader
{
    const char16_t *p;
    const char16_t *end;

    bool atEnd() const { return p >= end; }
    char32_t next()
    {
        const char16_t u = *p++;
        // A high surrogate counts as a pair only when a low surrogate follows within the text;
        // otherwise it is returned alone and its neighbour is read on the next call.
        if (QChar::isHighSurrogate(u) && p < end && QChar::isLowSurrogate(*p))
            return QChar::surrogateToUcs4(u, *p++);
        return u;
    }
};

// The reader points into the string's own buffer, so the string must outlive it.
Utf16Reader readerOf(const QString &s)
{
    const auto *p = reinterpret_cast<const char16_t *>(s.utf16());
    return { p, p + s.size() };
}

// The text is asked for before its length, so the byte count is that of the UTF-16 form SQLite has
// just made. Halving it gives the count of char16_t units.
QString textArg(sqlite3_value *v)
{
    const void *data = sqlite3_value_text16(v);
    const int bytes = sqlite3_value_bytes16(v);
    return QString::fromUtf16(static_cast<const char16_t *>(data), bytes / 2);
}

bool isNull(sqlite3_value *v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

void resultText(sqlite3_context *ctx, const QString &s)
{
    // The length is in bytes. SQLITE_TRANSIENT makes SQLite copy the text, since the QString's
    // buffer may go away once this returns.
    sqlite3_result_text16(ctx, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
}

void resultError(sqlite3_context *ctx, const QString &s)
{
    sqlite3_result_error16(ctx, s.utf16(), int(s.size() * 2));
}

// Days that cover the calendar's years 1 to 9999, from any moment in it.
constexpr double kDaysLimit = 3660000;

// A moment as the station stores it; numbers count days from 1900-01-01 as on the server.
struct Moment
{
    QDateTime value;
    // Set for a text that holds only a date, so a result computed from it can be written back as a
    // date.
    bool dateOnly = false;
};

// A number counts days from 1900-01-01 00:00 UTC, rounded to the millisecond: 1.5 gives 1900-01-02
// 12:00:00. A text goes first to the station's SQLite parser, then to the two fallbacks. An
// unreadable value gives nullopt, which each caller reports as an error.
std::optional<Moment> momentArg(sqlite3_value *v)
{
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        const double days = sqlite3_value_double(v);
        // Beyond the calendar of years 1 to 9999 either way is no moment.
        if (!std::isfinite(days) || std::fabs(days) > kDaysLimit)
            return std::nullopt;
        const QDateTime base(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC);
        const auto ms = qint64(std::llround(days * 86400000.0));
        return Moment { base.addMSecs(ms), false };
    }
    const QString text = textArg(v).trimmed();
    QDateTime dt = sys::parseSqliteDateTime(text);
    if (!dt.isValid()) {
        // The server's own text forms: with milliseconds, or a bare date.
        dt = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid())
            dt = QDateTime::fromString(text.left(19), Qt::ISODate);
    }
    if (!dt.isValid())
        return std::nullopt;
    // Every moment is marked UTC, matching the numeric base, so that the second counts DATEDIFF
    // takes from two moments are never shifted by the local time zone.
    dt.setTimeSpec(Qt::UTC);
    // Ten characters is the length of "yyyy-MM-dd", after trimming.
    return Moment { dt, text.size() == 10 };
}

QString momentText(const QDateTime &dt, bool dateOnly)
{
    return dateOnly ? sys::sqliteDate(dt.date()) : sys::sqliteDateTime(dt);
}

// Maps the server's date part names and their abbreviations to one name, case and blanks aside;
// "y" is dayofyear and "w" weekday, as on the server. An unknown part gives an empty text, which
// each caller reports as an unknown part.
QString canonicalPart(const QString &part)
{
    const QString p = part.toLower().trimmed();
    if (p == u"yy" || p == u"yyyy" || p == u"year")
        return QStringLiteral("year");
    if (p == u"qq" || p == u"q" || p == u"quarter")
        return QStringLiteral("quarter");
    if (p == u"mm" || p == u"m" || p == u"month")
        return QStringLiteral("month");
    if (p == u"dy" || p == u"y" || p == u"dayofyear")
        return QStringLiteral("dayofyear");
    if (p == u"dd" || p == u"d" || p == u"day")
        return QStringLiteral("day");
    if (p == u"wk" || p == u"ww" || p == u"week")
        return QStringLiteral("week");
    if (p == u"dw" || p == u"w" || p == u"weekday")
        return QStringLiteral("weekday");
    if (p == u"hh" || p == u"hour")
        return QStringLiteral("hour");
    if (p == u"mi" || p == u"n" || p == u"minute")
        return QStringLiteral("minute");
    if (p == u"ss" || p == u"s" || p == u"second")
        return QStringLiteral("second");
    return {};
}

void fnGetDate(sqlite3_context *ctx, int, sqlite3_value **)
{
    // Registered as not deterministic, so SQLite calls it again for each use and does not fold it
    // into a constant.
    resultText(ctx, sys::sqliteDateTime(sys::Clock::now()));
}

// The server's LEN leaves trailing blanks out.
void fnLen(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    // Only U+0020 is dropped, and only at the end: "ab  " gives 2, "  ab" gives 4.
    QString s = textArg(argv[0]);
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == u' ')
        --n;
    sqlite3_result_int64(ctx, n);
}

// Case-insensitive like the server's Turkish collation; 1-based, 0 when not found.
void fnCharIndex(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    // Both sides are lowered by the Turkish rules, so upper- and lower-case forms of a letter find
    // each other. Positions are counted in the lowered texts.
    const QString needle = sys::turkish::lower(textArg(argv[0]));
    const QString hay = sys::turkish::lower(textArg(argv[1]));
    // A start before the first character searches from the start, as on the server; one past
    // the end finds nothing. No start overflows on the way.
    const qint64 start = argc > 2 && !isNull(argv[2]) ? sqlite3_value_int64(argv[2]) : 1;
    if (needle.isEmpty() || start > hay.size())
        return sqlite3_result_int64(ctx, 0);
    // indexOf gives -1 when nothing is found, so adding 1 yields the server's 0. CHARINDEX('b',
    // 'abcb', 3) searches from index 2 and finds index 3, giving 4.
    sqlite3_result_int64(ctx, hay.indexOf(needle, start < 1 ? 0 : start - 1) + 1);
}

// Jet's DATEVALUE reads the date in the short date format of the station.
void fnDateValue(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const QString text = textArg(argv[0]).trimmed();
    // Tried in turn: the station's short date format, then "d.M.yyyy", then the SQLite text forms.
    // The first that reads gives the date.
    QDate d = QDate::fromString(text, sys::FormatSettings::current().shortDateFormat);
    if (!d.isValid())
        d = QDate::fromString(text, QStringLiteral("d.M.yyyy"));
    if (!d.isValid()) {
        const QDateTime dt = sys::parseSqliteDateTime(text);
        if (dt.isValid())
            d = dt.date();
    }
    if (!d.isValid())
        return resultError(ctx, QStringLiteral("DATEVALUE: '%1' bir tarih değil").arg(text));
    resultText(ctx, sys::sqliteDate(d));
}

void fnTimeValue(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const QString text = textArg(argv[0]).trimmed();
    // The station's long time format comes first, then hours with or without seconds.
    QTime t = QTime::fromString(text, sys::FormatSettings::current().longTimeFormat);
    if (!t.isValid())
        t = QTime::fromString(text, QStringLiteral("H:mm:ss"));
    if (!t.isValid())
        t = QTime::fromString(text, QStringLiteral("H:mm"));
    if (!t.isValid())
        return resultError(ctx, QStringLiteral("TIMEVALUE: '%1' bir saat değil").arg(text));
    resultText(ctx, sys::sqliteTimeOfDay(t));
}

void fnReverse(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    QString s = textArg(argv[0]);
    std::reverse(s.begin(), s.end());
    resultText(ctx, s);
}

void fnUpper(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    // Registered under SQLite's own name UPPER with the same argument count, so it takes the place
    // of the built-in, which knows no Turkish letters.
    resultText(ctx, sys::turkish::upper(textArg(argv[0])));
}

void fnLower(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    resultText(ctx, sys::turkish::lower(textArg(argv[0])));
}

void fnLeft(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    // A length past the end of the text gives the whole text, because QString::left allows that.
    const qint64 n = sqlite3_value_int64(argv[1]);
    if (n < 0)
        return resultError(ctx, QStringLiteral("LEFT: uzunluk eksi olamaz"));
    resultText(ctx, textArg(argv[0]).left(n));
}

void fnRight(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    const qint64 n = sqlite3_value_int64(argv[1]);
    if (n < 0)
        return resultError(ctx, QStringLiteral("RIGHT: uzunluk eksi olamaz"));
    resultText(ctx, textArg(argv[0]).right(n));
}

// The longest text REPLICATE and SPACE give, as the server's varchar.
constexpr qint64 kTextLimit = 8000;

void fnReplicate(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    // A negative count gives NULL, as on the server, not an error.
    const qint64 n = sqlite3_value_int64(argv[1]);
    if (n < 0)
        return sqlite3_result_null(ctx);
    const QString s = textArg(argv[0]);
    // Divided, not multiplied: a huge count must not wrap round to a short result.
    if (!s.isEmpty() && n > kTextLimit / s.size())
        return resultError(ctx, QStringLiteral("REPLICATE: sonuç çok uzun"));
    // With "ab", 4000 copies give exactly 8000 characters; 4001 exceeds 8000 / 2 and is refused.
    // An empty text skips the check and gives an empty result for any count.
    resultText(ctx, s.repeated(n));
}

void fnSpace(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const qint64 n = sqlite3_value_int64(argv[0]);
    if (n < 0)
        return sqlite3_result_null(ctx);
    // The same 8000-character limit as REPLICATE; SPACE(8000) is the longest accepted.
    if (n > kTextLimit)
        return resultError(ctx, QStringLiteral("SPACE: sonuç çok uzun"));
    resultText(ctx, QString(n, u' '));
}

void fnDateAdd(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[1]) || isNull(argv[2]))
        return sqlite3_result_null(ctx);
    const QString part = canonicalPart(textArg(argv[0]));
    const auto m = momentArg(argv[2]);
    if (!m)
        return resultError(
            ctx, QStringLiteral("DATEADD: '%1' bir tarih değil").arg(textArg(argv[2])));
    // The server takes the number as an int; within it, every step below fits in 64 bits.
    const qint64 n = sqlite3_value_int64(argv[1]);
    if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max()
        || (sqlite3_value_type(argv[1]) == SQLITE_FLOAT
            && !std::isfinite(sqlite3_value_double(argv[1]))))
        return resultError(
            ctx, QStringLiteral("DATEADD: %1 sayısı aralık dışında").arg(textArg(argv[1])));
    QDateTime dt = m->value;
    bool dateOnly = m->dateOnly;
    // Years and months beyond the whole calendar are refused before Qt's int arithmetic sees
    // them; days and seconds cannot overflow Qt's 64-bit moments from an int.
    constexpr qint64 kYears = 10000;
    bool inRange = true;
    if (part == u"year" || part == u"quarter" || part == u"month") {
        // Years and quarters become months for the range check. Even the int extreme, 2^31 times
        // 12, fits in 64 bits.
        const qint64 months = part == u"year" ? n * 12 : part == u"quarter" ? n * 3 : n;
        // 120000 months spans the whole calendar, so larger steps are refused before Qt's int
        // arithmetic. DATEADD(year, 20000, ...) makes 240000 months and is refused.
        inRange = std::abs(months) <= kYears * 12;
        if (inRange)
            dt = part == u"year" ? dt.addYears(int(n)) : dt.addMonths(int(months));
    } else if (part == u"day" || part == u"dayofyear" || part == u"weekday")
        dt = dt.addDays(n);
    else if (part == u"week")
        dt = dt.addDays(n * 7);
    else if (part == u"hour")
        dt = dt.addSecs(n * 3600), dateOnly = false;
    else if (part == u"minute")
        dt = dt.addSecs(n * 60), dateOnly = false;
    else if (part == u"second")
        dt = dt.addSecs(n), dateOnly = false;
    else
        return resultError(
            ctx, QStringLiteral("DATEADD: bilinmeyen tarih bölümü '%1'").arg(textArg(argv[0])));
    // inRange is false only for refused year or month steps; the other tests catch day and second
    // steps that leave years 1 to 9999.
    if (!inRange || !dt.isValid() || dt.date().year() < 1 || dt.date().year() > 9999)
        return resultError(
            ctx, QStringLiteral("DATEADD: sonuç tarih aralığı dışında (yıl 1 - 9999)"));
    resultText(ctx, momentText(dt, dateOnly));
}

// Boundaries crossed between the two moments, as the server counts them.
void fnDateDiff(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[1]) || isNull(argv[2]))
        return sqlite3_result_null(ctx);
    const QString part = canonicalPart(textArg(argv[0]));
    const auto a = momentArg(argv[1]);
    const auto b = momentArg(argv[2]);
    if (!a || !b)
        return resultError(ctx, QStringLiteral("DATEDIFF: tarih okunamadı"));
    // The local name db shadows the namespace within this function.
    const QDate da = a->value.date(), db = b->value.date();
    const qint64 secsA = a->value.toSecsSinceEpoch(), secsB = b->value.toSecsSinceEpoch();
    // Divides rounding toward minus infinity, so moments before 1970 still count whole hours and
    // minutes. floorDiv(-1, 3600) is -1, not 0.
    auto floorDiv = [](qint64 x, qint64 d) { return x >= 0 ? x / d : -((-x + d - 1) / d); };
    // Qt numbers Monday 1 to Sunday 7, so dayOfWeek() % 7 is the count of days since Sunday.
    // Moving both dates back to their Sundays makes the day count a multiple of 7. From a Saturday
    // to the next day, a Sunday, gives 1.
    qint64 r = 0;
    if (part == u"year")
        r = db.year() - da.year();
    else if (part == u"quarter")
        r = (db.year() - da.year()) * 4 + (db.month() - 1) / 3 - (da.month() - 1) / 3;
    else if (part == u"month")
        r = (db.year() - da.year()) * 12 + db.month() - da.month();
    else if (part == u"day" || part == u"dayofyear" || part == u"weekday")
        r = da.daysTo(db);
    else if (part == u"week")
        // Weeks start on Sunday.
        r = floorDiv(
            da.addDays(-(da.dayOfWeek() % 7)).daysTo(db.addDays(-(db.dayOfWeek() % 7))), 7);
    else if (part == u"hour")
        r = floorDiv(secsB, 3600) - floorDiv(secsA, 3600);
    else if (part == u"minute")
        r = floorDiv(secsB, 60) - floorDiv(secsA, 60);
    else if (part == u"second")
        r = secsB - secsA;
    else
        return resultError(
            ctx, QStringLiteral("DATEDIFF: bilinmeyen tarih bölümü '%1'").arg(textArg(argv[0])));
    sqlite3_result_int64(ctx, r);
}

// Shared by DATEPART, YEAR, MONTH and DAY: NULL gives NULL, an unreadable moment an error, and an
// unknown part an error naming the part as canonicalPart left it.
void datePart(sqlite3_context *ctx, const QString &part, sqlite3_value *value)
{
    if (isNull(value))
        return sqlite3_result_null(ctx);
    const auto m = momentArg(value);
    if (!m)
        return resultError(ctx, QStringLiteral("'%1' bir tarih değil").arg(textArg(value)));
    const QDate d = m->value.date();
    const QTime t = m->value.time();
    qint64 r = 0;
    if (part == u"year")
        r = d.year();
    else if (part == u"quarter")
        r = (d.month() - 1) / 3 + 1;
    else if (part == u"month")
        r = d.month();
    else if (part == u"dayofyear")
        r = d.dayOfYear();
    else if (part == u"day")
        r = d.day();
    else if (part == u"weekday")
        r = d.dayOfWeek() % 7 + 1; // Sunday is 1
    else if (part == u"week")
        r = (d.dayOfYear() + QDate(d.year(), 1, 1).dayOfWeek() % 7 - 1) / 7 + 1;
    else if (part == u"hour")
        r = t.hour();
    else if (part == u"minute")
        r = t.minute();
    else if (part == u"second")
        r = t.second();
    else
        return resultError(ctx, QStringLiteral("DATEPART: bilinmeyen tarih bölümü '%1'").arg(part));
    sqlite3_result_int64(ctx, r);
}

void fnDatePart(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    datePart(ctx, canonicalPart(textArg(argv[0])), argv[1]);
}

void fnYear(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    datePart(ctx, QStringLiteral("year"), argv[0]);
}

void fnMonth(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    datePart(ctx, QStringLiteral("month"), argv[0]);
}

void fnDay(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    datePart(ctx, QStringLiteral("day"), argv[0]);
}

// The moment is written again as a date and time, or as a date alone, whatever form it arrived in.
// TODATE drops the time of day.
void castMoment(sqlite3_context *ctx, sqlite3_value *value, bool dateOnly)
{
    if (isNull(value))
        return sqlite3_result_null(ctx);
    const auto m = momentArg(value);
    if (!m)
        return resultError(ctx, QStringLiteral("'%1' tarihe çevrilemedi").arg(textArg(value)));
    resultText(ctx, momentText(m->value, dateOnly));
}

void fnToDateTime(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    castMoment(ctx, argv[0], false);
}

void fnToDate(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    castMoment(ctx, argv[0], true);
}

// The server's LIKE: % and _, [set], [a-z] and [^set], an optional escape character, and the
// case rules of the Turkish collation (SQLite's own LIKE folds only a to z). Patterns and texts
// are compared by code point after folding.
struct LikeToken
{
    enum Kind { Any, One, Set, Literal } kind = Any;
    char32_t literal = 0; // Literal: the folded character
    bool negate = false;
    // Each pair is an inclusive range of collation weights; a single member is a range from its
    // weight to the same weight.
    std::vector<std::pair<quint32, quint32>> ranges; // Set: weights lo..hi of folded characters
};

LikeToken likeToken(LikeToken::Kind kind, char32_t literal = 0)
{
    LikeToken t;
    t.kind = kind;
    t.literal = literal;
    return t;
}

// The pattern is decoded to code points first, so indexes and the search for ']' count characters,
// not UTF-16 units.
std::vector<LikeToken> likeTokens(const QString &pattern, char32_t escape)
{
    std::u32string p;
    for (Utf16Reader r = readerOf(pattern); !r.atEnd();)
        p += r.next();
    std::vector<LikeToken> out;
    for (size_t i = 0; i < p.size(); ++i) {
        const char32_t c = p[i];
        // The search starts two past '[', so a ']' right after '[' (or after "[^") is a member:
        // "[]a]" is the set of ']' and 'a'. A '[' without a later ']' reads as a literal.
        const size_t close = c == u'[' ? p.find(U']', i + 2) : std::u32string::npos;
        // The escape makes the next character a literal whatever it is. An escape at the very end
        // has nothing to protect and is read like any other character.
        if (escape && c == escape && i + 1 < p.size()) {
            out.push_back(likeToken(LikeToken::Literal, collationFold(p[++i])));
        } else if (c == u'%') {
            // A run of % becomes one Any token. Repeats would match nothing more and would only
            // add backtracking.
            if (out.empty() || out.back().kind != LikeToken::Any)
                out.push_back(likeToken(LikeToken::Any));
        } else if (c == u'_') {
            out.push_back(likeToken(LikeToken::One));
        } else if (close != std::u32string::npos) {
            LikeToken t = likeToken(LikeToken::Set);
            size_t k = i + 1;
            if (p[k] == u'^') {
                t.negate = true;
                ++k;
            }
            for (; k < close; ++k) {
                const quint32 lo = collationWeight(collationFold(p[k]));
                // "a-z" needs a character after '-' before the ']', so in "[a-]" the '-' is a
                // member of its own.
                if (k + 2 < close && p[k + 1] == u'-') {
                    // Ranges hold collation weights, not code points, so a range takes in the
                    // letters the collation sorts between its ends.
                    t.ranges.emplace_back(lo, collationWeight(collationFold(p[k + 2])));
                    k += 2;
                } else {
                    t.ranges.emplace_back(lo, lo);
                }
            }
            out.push_back(std::move(t));
            i = close;
        } else {
            out.push_back(likeToken(LikeToken::Literal, collationFold(c)));
        }
    }
    return out;
}

// Tests one already-folded character against a token. A set matches when the weight falls in some
// range, inverted by '^'. Any returns false, because likeMatch handles it before calling.
inline bool likeOne(const LikeToken &t, char32_t folded)
{
    switch (t.kind) {
    case LikeToken::One:
        return true;
    case LikeToken::Literal:
        return t.literal == folded;
    case LikeToken::Set: {
        const quint32 w = collationWeight(folded);
        bool found = false;
        for (const auto &[lo, hi] : t.ranges)
            if (w >= lo && w <= hi) {
                found = true;
                break;
            }
        return found != t.negate;
    }
    case LikeToken::Any:
        break;
    }
    return false;
}

// Every token but % takes one character, so the classic backtrack to the last % is enough and
// stays linear in practice whatever pattern a user types. The text is folded as it is read: no
// copy, no allocation per row.
template <class Reader> bool likeMatch(const std::vector<LikeToken> &p, Reader text)
{
    size_t pi = 0;
    long star = -1;
    Reader mark = text; // where the text resumes when the last % takes one more character
    while (!text.atEnd()) {
        // A % takes nothing yet: its position and the text position are kept for backtracking.
        if (pi < p.size() && p[pi].kind == LikeToken::Any) {
            star = long(pi++);
            mark = text;
            continue;
        }
        // Also reached when the pattern is used up but text remains; that case falls through to
        // backtracking as well.
        if (pi < p.size() && likeOne(p[pi], collationFold(text.next()))) {
            ++pi;
        } else if (star >= 0) {
            pi = size_t(star) + 1;
            mark.next();
            text = mark;
        } else {
            return false;
        }
    }
    // A % left at the end of the pattern matches an empty rest of the text.
    while (pi < p.size() && p[pi].kind == LikeToken::Any)
        ++pi;
    return pi == p.size();
}

// A pattern compiled once per statement: SQLite keeps it with the constant argument.
struct CompiledLike
{
    // Kept with the pattern, so that a cached compilation made for another escape character is not
    // reused.
    char32_t escape;
    std::vector<LikeToken> tokens;
};

void freeCompiledLike(void *p)
{
    delete static_cast<CompiledLike *>(p);
}

// The length counts only when there is a pointer, so a NULL value gives an empty reader with p
// null.
Utf8Reader utf8Arg(sqlite3_value *v)
{
    const auto *text = sqlite3_value_text(v);
    const int bytes = sqlite3_value_bytes(v);
    return { text, text + (text ? bytes : 0) };
}

// like(pattern, text[, escape]) is what SQLite calls for "text LIKE pattern"; registered for
// UTF-8, so row texts of the database are read where they lie.
void fnLike(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // A NULL pattern, text or escape gives NULL.
    if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2])))
        return sqlite3_result_null(ctx);
    char32_t escape = 0;
    if (argc > 2) {
        Utf8Reader e = utf8Arg(argv[2]);
        escape = e.atEnd() ? 0 : e.next();
        // The escape must be exactly one character; an empty text is refused too.
        if (!escape || !e.atEnd())
            return resultError(ctx, QStringLiteral("LIKE: kaçış karakteri tek karakter olmalı"));
    }
    const Utf8Reader text = utf8Arg(argv[1]);
    // The text is not NULL by this point, so a null pointer is reported as SQLite running out of
    // memory.
    if (!text.p)
        return sqlite3_result_error_nomem(ctx);
    // Slot 0 belongs to argument 0, the pattern. SQLite keeps the data only while that argument
    // stays the same, so a cached compilation always belongs to the current pattern.
    const auto *compiled = static_cast<CompiledLike *>(sqlite3_get_auxdata(ctx, 0));
    if (!compiled || compiled->escape != escape) {
        auto *made = new CompiledLike { escape, likeTokens(textArg(argv[0]), escape) };
        // SQLite may free the data at once (a pattern that is not constant): match before that.
        const bool matches = likeMatch(made->tokens, text);
        sqlite3_set_auxdata(ctx, 0, made, freeCompiledLike);
        sqlite3_result_int(ctx, matches ? 1 : 0);
        return;
    }
    sqlite3_result_int(ctx, likeMatch(compiled->tokens, text) ? 1 : 0);
}

// The collation's weights of the code points of one- and two-byte UTF-8 (every Turkish letter
// among them), worked out once: a sort compares millions of pairs.
constexpr char32_t TabledCodePoints = 0x800;

const quint32 *collationWeights()
{
    // Filled on the first call and shared by every connection afterwards; C++ makes the
    // initialisation of a local static happen once, even across threads.
    static const auto table = [] {
        std::vector<quint32> t(TabledCodePoints);
        for (char32_t c = 0; c < TabledCodePoints; ++c)
            t[c] = collationWeight(collationFold(c));
        return t;
    }();
    return table.data();
}

inline quint32 weightOf(const quint32 *table, char32_t c)
{
    // Outside the table the weight is computed each time, which gives the same value the table
    // would hold.
    return c < TabledCodePoints ? table[c] : collationWeight(collationFold(c));
}

// Letter by letter by weight, a shorter text first; equal ASCII bytes are passed over, other
// ASCII ones compared by the table, and only the rest decoded.
template <class Unit, class Reader>
int compareTabled(const Unit *a, const Unit *endA, const Unit *b, const Unit *endB)
{
    const quint32 *table = collationWeights();
    while (a < endA && b < endB) {
        // Code units, not code points: a value below 0x80 is a whole ASCII character in both UTF-8
        // and UTF-16.
        const char32_t ca = *a, cb = *b;
        if (ca < 0x80 && cb < 0x80) {
            if (ca != cb) {
                const quint32 wa = table[ca], wb = table[cb];
                if (wa != wb)
                    return wa < wb ? -1 : 1;
            }
            ++a;
            ++b;
            continue;
        }
        // Otherwise one code point is decoded on each side from the current unit. An ASCII unit
        // decodes as itself, so mixed pairs are compared correctly too.
        Reader ra { a, endA }, rb { b, endB };
        const quint32 wa = weightOf(table, ra.next());
        const quint32 wb = weightOf(table, rb.next());
        if (wa != wb)
            return wa < wb ? -1 : 1;
        a = ra.p;
        b = rb.p;
    }
    // Equal up to the shorter length: the text that ran out sorts first, so "ab" comes before
    // "abc".
    const bool doneA = a >= endA, doneB = b >= endB;
    return doneA == doneB ? 0 : (doneA ? -1 : 1);
}

// SQLite passes the lengths in bytes; halving them gives the char16_t counts.
int turkishCollation16(void *, int lenA, const void *a, int lenB, const void *b)
{
    const auto *pa = static_cast<const char16_t *>(a);
    const auto *pb = static_cast<const char16_t *>(b);
    return compareTabled<char16_t, Utf16Reader>(pa, pa + lenA / 2, pb, pb + lenB / 2);
}

int turkishCollation8(void *, int lenA, const void *a, int lenB, const void *b)
{
    const auto *pa = static_cast<const unsigned char *>(a);
    const auto *pb = static_cast<const unsigned char *>(b);
    return compareTabled<unsigned char, Utf8Reader>(pa, pa + lenA, pb, pb + lenB);
}

struct Function
{
    const char *name;
    // The argument count SQLite registers the function under. A name with two counts needs two
    // entries.
    int args;
    // Turns into SQLITE_DETERMINISTIC, which lets SQLite reuse one result for the same arguments
    // within a statement.
    bool deterministic;
    // The text encoding the function asks its arguments in; SQLite converts other texts to it
    // before the call.
    int encoding;
    void (*fn)(sqlite3_context *, int, sqlite3_value **);
};

} // namespace

namespace {

// UPPER, LOWER and LIKE share names and argument counts with SQLite's built-ins, so registering
// them replaces those on the connection.
const Function stationFunctions[] = {
        { "GETDATE", 0, false, SQLITE_UTF16, fnGetDate },
        { "LEN", 1, true, SQLITE_UTF16, fnLen },
        { "CHARINDEX", 2, true, SQLITE_UTF16, fnCharIndex },
        { "CHARINDEX", 3, true, SQLITE_UTF16, fnCharIndex },
        { "DATEVALUE", 1, false, SQLITE_UTF16, fnDateValue },
        { "TIMEVALUE", 1, false, SQLITE_UTF16, fnTimeValue },
        { "REVERSE", 1, true, SQLITE_UTF16, fnReverse },
        { "UPPER", 1, true, SQLITE_UTF16, fnUpper },
        { "LOWER", 1, true, SQLITE_UTF16, fnLower },
        { "STRLEFT", 2, true, SQLITE_UTF16, fnLeft },
        { "STRRIGHT", 2, true, SQLITE_UTF16, fnRight },
        { "REPLICATE", 2, true, SQLITE_UTF16, fnReplicate },
        { "SPACE", 1, true, SQLITE_UTF16, fnSpace },
        { "DATEADD", 3, true, SQLITE_UTF16, fnDateAdd },
        { "DATEDIFF", 3, true, SQLITE_UTF16, fnDateDiff },
        { "DATEPART", 2, true, SQLITE_UTF16, fnDatePart },
        { "YEAR", 1, true, SQLITE_UTF16, fnYear },
        { "MONTH", 1, true, SQLITE_UTF16, fnMonth },
        { "DAY", 1, true, SQLITE_UTF16, fnDay },
        { "TODATETIME", 1, true, SQLITE_UTF16, fnToDateTime },
        { "TODATE", 1, true, SQLITE_UTF16, fnToDate },
        { "LIKE", 2, true, SQLITE_UTF8, fnLike },
        { "LIKE", 3, true, SQLITE_UTF8, fnLike },
};

} // namespace

void registerSqliteExtensions(sqlite3 *handle)
{
    for (const Function &f : stationFunctions) {
        // DATEVALUE and TIMEVALUE follow the format settings, which may change while running.
        const int flags = f.encoding | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(
            handle, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr, nullptr);
    }
    // Both encodings, so SQLite compares the texts of either kind of database without converting.
    sqlite3_create_collation_v2(
        handle, "TURKISH_CI", SQLITE_UTF8, nullptr, turkishCollation8, nullptr);
    // SQLITE_UTF16_ALIGNED makes SQLite hand over texts at even addresses, so reading them as
    // char16_t is valid.
    sqlite3_create_collation_v2(
        handle, "TURKISH_CI", SQLITE_UTF16_ALIGNED, nullptr, turkishCollation16, nullptr);
}

// The station functions and the collation first, then two connection settings.
void configureSqliteConnection(sqlite3 *handle)
{
    registerSqliteExtensions(handle);
    // Defensive mode keeps SQL from changing the database file directly, for example through
    // writable_schema.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // Turns off the two-argument form of fts3_tokenizer(), which installs a tokenizer from a
    // pointer passed in SQL.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
}

// True for SQLite's own functions and the station's, in any case. A null name gives false.
bool isKnownSqliteFunction(const char *name)
{
    static const QSet<QByteArray> known = [] {
        QSet<QByteArray> set;
        for (const char *n : { "->", "->>", "abs", "acos", "acosh", "asin", "asinh", "atan",
                 "atan2", "atanh", "avg", "ceil", "ceiling", "changes", "char", "coalesce", "cos",
                 "cosh", "count", "cume_dist", "current_date", "current_time",
                 "current_timestamp", "date", "datetime", "degrees", "dense_rank", "exp",
                 "first_value", "floor", "format", "glob", "group_concat", "hex", "ifnull", "iif",
                 "instr", "json", "json_array", "json_array_length", "json_extract",
                 "json_group_array", "json_group_object", "json_insert", "json_object",
                 "json_patch", "json_quote", "json_remove", "json_replace", "json_set",
                 "json_type", "json_valid", "julianday", "lag", "last_insert_rowid",
                 "last_value", "lead", "length", "like", "likelihood", "likely", "ln", "log",
                 "log10", "log2", "lower", "ltrim", "max", "min", "mod", "nth_value", "ntile",
                 "nullif", "percent_rank", "pi", "pow", "power", "printf", "quote", "radians",
                 "random", "randomblob", "rank", "replace", "round", "row_number", "rtrim",
                 "sign", "sin", "sinh", "soundex", "sqlite_version", "sqrt", "strftime",
                 "substr", "substring", "sum", "tan", "tanh", "time", "total", "total_changes",
                 "trim", "trunc", "typeof", "unicode", "unixepoch", "unlikely", "upper",
                 "zeroblob", "json_each", "json_tree" })
            set.insert(QByteArray(n));
        // The station's names are lowered to match the list above, which is all lower case, and
        // the lookup lowers the name asked about.
        for (const Function &f : stationFunctions)
            set.insert(QByteArray(f.name).toLower());
        return set;
    }();
    return name && known.contains(QByteArray(name).toLower());
}

} // namespace db
