#include "core/SqlText.h"

#include <QStringList>

namespace sqltext {

QString sqlQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString floatToSqlText(double value)
{
    return QString::number(value, 'g', 15).replace(QLatin1Char(','), QLatin1Char('.'));
}

QString branchFilterSql(const QString &codes)
{
    if (codes.trimmed().isEmpty())
        return QStringLiteral(" 1=1 ");
    QString list = codes;
    if (list.startsWith(QLatin1Char(',')))
        list.remove(0, 1);
    if (list.endsWith(QLatin1Char(',')))
        list.chop(1);
    list.replace(QLatin1Char('\''), QStringLiteral("''"));
    list.replace(QLatin1Char(','), QStringLiteral("','"));
    if (list.isEmpty())
        return QStringLiteral(" 1=1 ");
    return QStringLiteral(" (SUBEID IN (SELECT SUBEID FROM SUBELER WHERE SUBEKODU IN ('") + list
        + QStringLiteral("') )) ");
}

QString codeListFilterSql(const QString &codes, const QString &column)
{
    if (codes.isEmpty())
        return {};
    QString list = codes;
    if (!list.startsWith(QLatin1Char(',')))
        list.prepend(QLatin1Char(','));
    if (!list.endsWith(QLatin1Char(',')))
        list.append(QLatin1Char(','));
    QStringList terms;
    for (const QString &code : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        terms.append(QLatin1Char('(') + column + QStringLiteral(" LIKE ")
            + sqlQuoted(QStringLiteral("%,") + code + QStringLiteral(",%")) + QLatin1Char(')'));
    QString result = terms.join(QStringLiteral(" OR "));
    if (!result.isEmpty())
        result += QStringLiteral(" OR ");
    return result + QStringLiteral(" ISNULL(") + column + QStringLiteral(",'')=''");
}

bool isSelectText(const QString &text)
{
    const qsizetype at = text.indexOf(QLatin1String("SELECT"));
    return at >= 0 && at <= 2;
}

} // namespace sqltext
