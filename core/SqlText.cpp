/*
 * Builds small SQL fragments from plain text, passing each value through the dialect's string
 * literal before it is placed in the SQL.
 */
#include "core/SqlText.h"

#include "platform/db/Dialect.h"

#include <QStringList>

namespace sqltext {

QString sqlQuoted(const QString &text)
{
    return db::Dialect::stringLiteral(text);
}

QString floatToSqlText(double value)
{
    // The 'g' format with 15 significant digits may give exponent form, e.g. 1e20 as 1e+20.
    return QString::number(value, 'g', 15).replace(QLatin1Char(','), QLatin1Char('.'));
}

QString branchFilterSql(const QString &codes)
{
    if (codes.trimmed().isEmpty())
        return QStringLiteral(" 1=1 ");
    // One leading and one trailing comma are dropped, so ",A,B," yields the codes A and B; a text
    // of only "," ends up empty and matches all rows.
    QString list = codes;
    if (list.startsWith(QLatin1Char(',')))
        list.remove(0, 1);
    if (list.endsWith(QLatin1Char(',')))
        list.chop(1);
    if (list.isEmpty())
        return QStringLiteral(" 1=1 ");
    QStringList quoted;
    for (const QString &code : list.split(QLatin1Char(',')))
        quoted << sqlQuoted(code);
    return QStringLiteral(" (SUBEID IN (SELECT SUBEID FROM SUBELER WHERE SUBEKODU IN (")
        + quoted.join(QLatin1Char(',')) + QStringLiteral(") )) ");
}

QString codeListFilterSql(const QString &codes, const QString &column)
{
    if (codes.isEmpty())
        return {};
    QString list = codes;
    // The list is wrapped in commas and split with empty parts dropped. Each code becomes a LIKE
    // on ",code,", so A matches ",A,B," but not ",AB,", and rows whose column is NULL or empty
    // always match.
    if (!list.startsWith(QLatin1Char(',')))
        list.prepend(QLatin1Char(','));
    if (!list.endsWith(QLatin1Char(',')))
        list.append(QLatin1Char(','));
    QStringList terms;
    for (const QString &code : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        terms.append(QLatin1Char('(') + column + QStringLiteral(" LIKE ")
            + sqlQuoted(QStringLiteral("%,") + db::Dialect::likeText(code) + QStringLiteral(",%"))
            + QLatin1Char(')'));
    QString result = terms.join(QStringLiteral(" OR "));
    if (!result.isEmpty())
        result += QStringLiteral(" OR ");
    return result + QStringLiteral(" ISNULL(") + column + QStringLiteral(",'')=''");
}

bool isSelectText(const QString &text)
{
    // Only the first occurrence counts: "  SELECT" passes, while "select", and text whose first
    // SELECT starts at index 3 or later, do not.
    const qsizetype at = text.indexOf(QLatin1String("SELECT"));
    return at >= 0 && at <= 2;
}

} // namespace sqltext
