// T-SQL and Jet functions the station's statements call, registered on each SQLite connection.

#include "platform/db/SqliteDialect.h"

#include "platform/sys/Clock.h"
#include "platform/sys/DateTimeValue.h"
#include "platform/sys/FormatSettings.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace db {

QString turkishUpper(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c == u'i')
            c = QChar(0x130);
        else if (c == QChar(0x131))
            c = u'I';
        else
            c = c.toUpper();
    }
    return out;
}

QString turkishLower(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c == u'I')
            c = QChar(0x131);
        else if (c == QChar(0x130))
            c = u'i';
        else
            c = c.toLower();
    }
    return out;
}

namespace {

// Weight of a letter in the Turkish alphabet after case folding: ç after c, ğ after g, ı before
// i, ö after o, ş after s, ü after u; every other character by its code.
quint32 turkishWeight(QChar c)
{
    switch (c.unicode()) {
    case 0xE7:
        return u'c' * 4 + 1; // ç
    case 0x11F:
        return u'g' * 4 + 1; // ğ
    case 0x131:
        return u'i' * 4 - 1; // ı
    case 0xF6:
        return u'o' * 4 + 1; // ö
    case 0x15F:
        return u's' * 4 + 1; // ş
    case 0xFC:
        return u'u' * 4 + 1; // ü
    default:
        return quint32(c.unicode()) * 4;
    }
}

QChar turkishFold(QChar c)
{
    if (c == u'I')
        return QChar(0x131);
    if (c == QChar(0x130))
        return u'i';
    return c.toLower();
}

} // namespace

int compareTurkishCI(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const quint32 wa = turkishWeight(turkishFold(a.at(i)));
        const quint32 wb = turkishWeight(turkishFold(b.at(i)));
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

namespace {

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
    sqlite3_result_text16(ctx, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
}

void resultError(sqlite3_context *ctx, const QString &s)
{
    sqlite3_result_error16(ctx, s.utf16(), int(s.size() * 2));
}

// A moment as the station stores it; numbers count days from 1900-01-01 as on the server.
struct Moment
{
    QDateTime value;
    bool dateOnly = false;
};

std::optional<Moment> momentArg(sqlite3_value *v)
{
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        const double days = sqlite3_value_double(v);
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
    dt.setTimeSpec(Qt::UTC);
    return Moment { dt, text.size() == 10 };
}

QString momentText(const QDateTime &dt, bool dateOnly)
{
    return dateOnly ? sys::sqliteDate(dt.date()) : sys::sqliteDateTime(dt);
}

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
    resultText(ctx, sys::sqliteDateTime(sys::Clock::now()));
}

// The server's LEN leaves trailing blanks out.
void fnLen(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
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
    const QString needle = turkishLower(textArg(argv[0]));
    const QString hay = turkishLower(textArg(argv[1]));
    qsizetype from = argc > 2 && !isNull(argv[2]) ? sqlite3_value_int64(argv[2]) - 1 : 0;
    if (from < 0)
        from = 0;
    if (needle.isEmpty())
        return sqlite3_result_int64(ctx, 0);
    sqlite3_result_int64(ctx, hay.indexOf(needle, from) + 1);
}

// Jet's DATEVALUE reads the date in the short date format of the station.
void fnDateValue(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const QString text = textArg(argv[0]).trimmed();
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
    resultText(ctx, turkishUpper(textArg(argv[0])));
}

void fnLower(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    resultText(ctx, turkishLower(textArg(argv[0])));
}

void fnLeft(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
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

void fnReplicate(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    const qint64 n = sqlite3_value_int64(argv[1]);
    if (n < 0)
        return sqlite3_result_null(ctx);
    const QString s = textArg(argv[0]);
    if (s.size() * n > 8000)
        return resultError(ctx, QStringLiteral("REPLICATE: sonuç çok uzun"));
    resultText(ctx, s.repeated(n));
}

void fnSpace(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const qint64 n = sqlite3_value_int64(argv[0]);
    if (n < 0)
        return sqlite3_result_null(ctx);
    if (n > 8000)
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
    const qint64 n = sqlite3_value_int64(argv[1]);
    QDateTime dt = m->value;
    bool dateOnly = m->dateOnly;
    if (part == u"year")
        dt = dt.addYears(int(n));
    else if (part == u"quarter")
        dt = dt.addMonths(int(n * 3));
    else if (part == u"month")
        dt = dt.addMonths(int(n));
    else if (part == u"day" || part == u"dayofyear" || part == u"weekday")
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
    const QDate da = a->value.date(), db = b->value.date();
    const qint64 secsA = a->value.toSecsSinceEpoch(), secsB = b->value.toSecsSinceEpoch();
    auto floorDiv = [](qint64 x, qint64 d) { return x >= 0 ? x / d : -((-x + d - 1) / d); };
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
// case rules of the Turkish collation (SQLite's own LIKE folds only a to z).
struct LikeToken
{
    enum Kind { Any, One, Set, Literal } kind;
    QString set; // Set: single weights as pairs (lo, hi) of characters; Literal: the folded char
    bool negate = false;
};

std::vector<LikeToken> likeTokens(const QString &p, QChar escape)
{
    std::vector<LikeToken> out;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p.at(i);
        if (!escape.isNull() && c == escape && i + 1 < p.size()) {
            out.push_back({ LikeToken::Literal, QString(turkishFold(p.at(++i))) });
        } else if (c == u'%') {
            if (out.empty() || out.back().kind != LikeToken::Any)
                out.push_back({ LikeToken::Any, {} });
        } else if (c == u'_') {
            out.push_back({ LikeToken::One, {} });
        } else if (c == u'[' && p.indexOf(u']', i + 2) > i) {
            const qsizetype close = p.indexOf(u']', i + 2);
            LikeToken t { LikeToken::Set, {} };
            qsizetype k = i + 1;
            if (p.at(k) == u'^') {
                t.negate = true;
                ++k;
            }
            for (; k < close; ++k) {
                const QChar lo = turkishFold(p.at(k));
                if (k + 2 < close && p.at(k + 1) == u'-') {
                    t.set += lo;
                    t.set += turkishFold(p.at(k + 2));
                    k += 2;
                } else {
                    t.set += lo;
                    t.set += lo;
                }
            }
            out.push_back(t);
            i = close;
        } else {
            out.push_back({ LikeToken::Literal, QString(turkishFold(c)) });
        }
    }
    return out;
}

bool likeOne(const LikeToken &t, QChar folded)
{
    switch (t.kind) {
    case LikeToken::One:
        return true;
    case LikeToken::Literal:
        return t.set.at(0) == folded;
    case LikeToken::Set: {
        const quint32 w = turkishWeight(folded);
        bool found = false;
        for (qsizetype k = 0; k + 1 < t.set.size() && !found; k += 2)
            found = w >= turkishWeight(t.set.at(k)) && w <= turkishWeight(t.set.at(k + 1));
        return found != t.negate;
    }
    case LikeToken::Any:
        break;
    }
    return false;
}

// The folded form of one character, with no look-up for plain ASCII (most of what a list holds).
inline char16_t foldFast(char16_t c)
{
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? (c == u'I' ? char16_t(0x131) : char16_t(c + 32)) : c;
    return turkishFold(QChar(c)).unicode();
}

// Every token but % takes one character, so the classic backtrack to the last % is enough and
// stays linear in practice whatever pattern a user types.
bool likeMatch(const std::vector<LikeToken> &p, const char16_t *text, qsizetype length)
{
    // One buffer per thread: a LIKE over a million rows folds each text without allocating.
    thread_local std::u16string s;
    s.resize(size_t(length));
    for (qsizetype i = 0; i < length; ++i)
        s[size_t(i)] = foldFast(text[i]);
    size_t pi = 0;
    qsizetype si = 0;
    long star = -1;
    qsizetype mark = 0;
    while (si < length) {
        if (pi < p.size() && p[pi].kind == LikeToken::Any) {
            star = long(pi++);
            mark = si;
        } else if (pi < p.size() && likeOne(p[pi], QChar(s[size_t(si)]))) {
            ++pi;
            ++si;
        } else if (star >= 0) {
            pi = size_t(star) + 1;
            si = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi].kind == LikeToken::Any)
        ++pi;
    return pi == p.size();
}

bool likeMatch(const QString &pattern, const QString &text, QChar escape)
{
    return likeMatch(likeTokens(pattern, escape),
        reinterpret_cast<const char16_t *>(text.utf16()), text.size());
}

// A pattern compiled once per statement: SQLite keeps it with the constant argument.
struct CompiledLike
{
    QChar escape;
    std::vector<LikeToken> tokens;
};

void freeCompiledLike(void *p)
{
    delete static_cast<CompiledLike *>(p);
}

// like(pattern, text[, escape]) is what SQLite calls for "text LIKE pattern".
void fnLike(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2])))
        return sqlite3_result_null(ctx);
    QChar escape;
    if (argc > 2) {
        const QString e = textArg(argv[2]);
        if (e.size() != 1)
            return resultError(ctx, QStringLiteral("LIKE: kaçış karakteri tek karakter olmalı"));
        escape = e.at(0);
    }
    auto *compiled = static_cast<CompiledLike *>(sqlite3_get_auxdata(ctx, 0));
    if (!compiled || compiled->escape != escape) {
        compiled = new CompiledLike { escape, likeTokens(textArg(argv[0]), escape) };
        sqlite3_set_auxdata(ctx, 0, compiled, freeCompiledLike);
        // SQLite may drop the data at once (a pattern that is not constant): ask again.
        compiled = static_cast<CompiledLike *>(sqlite3_get_auxdata(ctx, 0));
        if (!compiled) {
            const QString text = textArg(argv[1]);
            sqlite3_result_int(ctx, likeMatch(textArg(argv[0]), text, escape) ? 1 : 0);
            return;
        }
    }
    const auto *text = static_cast<const char16_t *>(sqlite3_value_text16(argv[1]));
    const qsizetype length = sqlite3_value_bytes16(argv[1]) / 2;
    sqlite3_result_int(ctx, likeMatch(compiled->tokens, text, length) ? 1 : 0);
}

int turkishCollation(void *, int lenA, const void *a, int lenB, const void *b)
{
    const QString sa = QString::fromUtf16(static_cast<const char16_t *>(a), lenA / 2);
    const QString sb = QString::fromUtf16(static_cast<const char16_t *>(b), lenB / 2);
    return compareTurkishCI(sa, sb);
}

struct Function
{
    const char *name;
    int args;
    bool deterministic;
    void (*fn)(sqlite3_context *, int, sqlite3_value **);
};

} // namespace

void registerSqliteExtensions(sqlite3 *handle)
{
    static const Function functions[] = {
        { "GETDATE", 0, false, fnGetDate },
        { "LEN", 1, true, fnLen },
        { "CHARINDEX", 2, true, fnCharIndex },
        { "CHARINDEX", 3, true, fnCharIndex },
        { "DATEVALUE", 1, false, fnDateValue },
        { "TIMEVALUE", 1, false, fnTimeValue },
        { "REVERSE", 1, true, fnReverse },
        { "UPPER", 1, true, fnUpper },
        { "LOWER", 1, true, fnLower },
        { "STRLEFT", 2, true, fnLeft },
        { "STRRIGHT", 2, true, fnRight },
        { "REPLICATE", 2, true, fnReplicate },
        { "SPACE", 1, true, fnSpace },
        { "DATEADD", 3, true, fnDateAdd },
        { "DATEDIFF", 3, true, fnDateDiff },
        { "DATEPART", 2, true, fnDatePart },
        { "YEAR", 1, true, fnYear },
        { "MONTH", 1, true, fnMonth },
        { "DAY", 1, true, fnDay },
        { "TODATETIME", 1, true, fnToDateTime },
        { "TODATE", 1, true, fnToDate },
        { "LIKE", 2, true, fnLike },
        { "LIKE", 3, true, fnLike },
    };
    for (const Function &f : functions) {
        // DATEVALUE and TIMEVALUE follow the format settings, which may change while running.
        const int flags = SQLITE_UTF16 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(
            handle, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr, nullptr);
    }
    sqlite3_create_collation_v2(
        handle, "TURKISH_CI", SQLITE_UTF16_ALIGNED, nullptr, turkishCollation, nullptr);
}

} // namespace db
