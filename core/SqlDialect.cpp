/*
 * Turns values into SQL text for SQL Server or SQLite, the kind chosen from the engine a
 * connection text opens. It gives quoted date, time and date-time literals, string concatenation
 * and substring search. qtTimeFormat rewrites a time format into Qt's, and timeLiteral formats
 * through it.
 */
#include "core/SqlDialect.h"

#include "platform/db/Connection.h"

SqlDialect SqlDialect::forConnectionText(const QString &connectionText)
{
    // The connection decides which engine a text opens; the dialect follows it.
    return forEngine(db::engineOfConnectionText(connectionText));
}

SqlDialect SqlDialect::forEngine(db::Engine engine)
{
    // Any engine other than SQL Server gets the SQLite kind.
    return SqlDialect(engine == db::Engine::SqlServer ? SqlServer : SQLite);
}

QString SqlDialect::dateLiteral(const QDate &date) const
{
    return QLatin1Char('\'') + date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

QString SqlDialect::timeLiteral(const QString &format, const QTime &time) const
{
    return QLatin1Char('\'') + time.toString(qtTimeFormat(format)) + QLatin1Char('\'');
}

QString SqlDialect::dateTimeLiteral(const QDateTime &moment) const
{
    // SQL Server gets the month first with dots (MM.dd.yyyy), SQLite the ISO order (yyyy-MM-dd);
    // both use a 24-hour time with seconds.
    const QString pattern = m_kind == SqlServer ? QStringLiteral("MM.dd.yyyy HH:mm:ss")
                                                : QStringLiteral("yyyy-MM-dd HH:mm:ss");
    return QLatin1Char('\'') + moment.toString(pattern) + QLatin1Char('\'');
}

QString SqlDialect::concat(const QStringList &parts) const
{
    return parts.join(m_kind == SqlServer ? QStringLiteral("+") : QStringLiteral("||"));
}

QString SqlDialect::charIndex(const QString &needle, const QString &haystack) const
{
    if (m_kind == SqlServer)
        return QStringLiteral("CHARINDEX(%1,%2)").arg(needle, haystack);
    // SQLite's instr takes the searched text first, so the arguments swap: a needle 'x' in column
    // C gives instr(C, 'x') instead of CHARINDEX('x',C).
    return QStringLiteral("instr(%1, %2)").arg(haystack, needle);
}

QString SqlDialect::qtTimeFormat(const QString &format)
{
    // In a time format an "m" means minutes, as "n" does.
    QString out;
    // Each run of one letter, in either case, is handled at once. A run of two or more h, n/m or s
    // gives two digits, any z run gives milliseconds, other letters are quoted as literal text,
    // and the rest is copied; for example "hh:nn:ss.zzz" gives "HH:mm:ss.zzz" and "h t" gives "H
    // 't'".
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i).toLower();
        int run = 1;
        while (i + run < format.size() && format.at(i + run).toLower() == c)
            ++run;
        if (c == QLatin1Char('h'))
            out += run >= 2 ? QStringLiteral("HH") : QStringLiteral("H");
        else if (c == QLatin1Char('n') || c == QLatin1Char('m'))
            out += run >= 2 ? QStringLiteral("mm") : QStringLiteral("m");
        else if (c == QLatin1Char('s'))
            out += run >= 2 ? QStringLiteral("ss") : QStringLiteral("s");
        else if (c == QLatin1Char('z'))
            out += QStringLiteral("zzz");
        else if (c.isLetter())
            out += QLatin1Char('\'') + format.mid(i, run) + QLatin1Char('\'');
        else
            out += format.mid(i, run);
        i += run;
    }
    return out;
}
