#include "platform/grid/FilterCriteria.h"

namespace grid {

QString operatorSql(FilterOperator op)
{
    switch (op) {
    case FilterOperator::Equal:
        return QStringLiteral("=");
    case FilterOperator::NotEqual:
        return QStringLiteral("<>");
    case FilterOperator::Less:
        return QStringLiteral("<");
    case FilterOperator::LessEqual:
        return QStringLiteral("<=");
    case FilterOperator::Greater:
        return QStringLiteral(">");
    case FilterOperator::GreaterEqual:
        return QStringLiteral(">=");
    case FilterOperator::Like:
        return QStringLiteral("LIKE");
    case FilterOperator::NotLike:
        return QStringLiteral("NOT LIKE");
    case FilterOperator::Between:
        return QStringLiteral("BETWEEN");
    case FilterOperator::NotBetween:
        return QStringLiteral("NOT BETWEEN");
    }
    return QStringLiteral("=");
}

bool isRangeOperator(FilterOperator op)
{
    return op == FilterOperator::Between || op == FilterOperator::NotBetween;
}

QString quoted(const QString &text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QString numberText(double value)
{
    return QString::number(value, 'g', 15);
}

namespace {

QString defaultDateLiteral(const QDateTime &moment)
{
    if (moment.time() == QTime(0, 0))
        return quoted(moment.date().toString(QStringLiteral("yyyy-MM-dd")));
    return quoted(moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

QDateTime toMoment(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QTime)
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    return v.toDateTime();
}

bool isText(const FilterCondition &c)
{
    return c.column.kind == ColumnKind::Text && !c.value.isNull() && !c.value.toString().isEmpty();
}

QString withWildcard(const QString &text)
{
    return text.endsWith(QLatin1Char('%')) ? text : text + QLatin1Char('%');
}

QString booleanSql(const FilterCondition &c, const QString &column)
{
    // Written on this column only, so text values elsewhere stay as typed.
    bool wanted = c.value.toBool();
    if (c.value.typeId() == QMetaType::QString)
        wanted = c.value.toString().compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0
            || c.value.toString() == QStringLiteral("1");
    if (c.op == FilterOperator::NotEqual)
        wanted = !wanted;
    else if (c.op != FilterOperator::Equal)
        return QString();
    return wanted ? QStringLiteral(" (") + column + QStringLiteral(" <> 0 )")
                  : QStringLiteral(" (") + column + QStringLiteral(" = '0')");
}

QString valueSql(const FilterCondition &c, const QString &op)
{
    const bool range = isRangeOperator(c.op);
    if (c.column.kind == ColumnKind::Float) {
        if (range)
            return numberText(c.value.toDouble()) + QStringLiteral(" AND ")
                + numberText(c.value2.toDouble());
        return numberText(c.value.toDouble());
    }
    if (range)
        return quoted(c.value.toString()) + QStringLiteral(" AND ") + quoted(c.value2.toString());
    if (op.contains(QStringLiteral("LIKE")) && isText(c) && c.op != FilterOperator::NotLike)
        return quoted(c.column.containsPrefix + withWildcard(c.value.toString()));
    if (op.contains(QStringLiteral("LIKE")) && c.op != FilterOperator::NotLike)
        return quoted(c.column.containsPrefix + c.value.toString());
    return quoted(c.value.toString());
}

} // namespace

QString conditionSql(const FilterCondition &c, const FilterSqlOptions &options)
{
    const QString column = c.column.fieldName;
    QString op = operatorSql(c.op);
    if (c.value.isNull() && c.op != FilterOperator::NotLike) {
        if (c.op == FilterOperator::Equal)
            return QStringLiteral(" (") + column + QStringLiteral(" IS NULL)");
        if (c.op == FilterOperator::NotEqual)
            return QStringLiteral(" (") + column + QStringLiteral(" IS NOT NULL)");
        return QString();
    }
    if (c.column.kind == ColumnKind::Boolean)
        return booleanSql(c, column);

    // A typed text searches by prefix; "<>", "NOT LIKE" and ranges stay exact.
    if (isText(c) && !isRangeOperator(c.op) && c.op != FilterOperator::NotEqual
        && c.op != FilterOperator::NotLike)
        op = QStringLiteral(" LIKE "); // with its blanks, as the server texts have always read

    auto dateLiteral = options.dateLiteral ? options.dateLiteral : defaultDateLiteral;
    if (c.column.kind == ColumnKind::Date) {
        if (isRangeOperator(c.op))
            return QStringLiteral(" (") + column + QLatin1Char(' ') + op + QLatin1Char(' ')
                + dateLiteral(toMoment(c.value)) + QStringLiteral(" AND ")
                + dateLiteral(toMoment(c.value2)) + QLatin1Char(')');
        QString text = QStringLiteral(" (") + column + op + QLatin1Char(' ')
            + (c.value.isNull() ? QStringLiteral("NULL") : dateLiteral(toMoment(c.value)))
            + QLatin1Char(')');
        text.replace(QStringLiteral("= NULL"), QStringLiteral(" IS NULL"));
        text.replace(QStringLiteral("<> NULL"), QStringLiteral(" IS NOT NULL "));
        return text;
    }
    if (c.column.kind == ColumnKind::Time) {
        const QString t = quoted(toMoment(c.value).time().toString(QStringLiteral("HH:mm")));
        if (t == quoted(QStringLiteral("00:00")))
            return QString();
        const QString hoursMinutes = options.sqlServer
            ? QStringLiteral("SUBSTRING(CONVERT(NVARCHAR(10),") + column
                + QStringLiteral(",8),1,5)")
            : QStringLiteral("strftime('%H:%M',") + column + QLatin1Char(')');
        return QStringLiteral(" ( ") + hoursMinutes + op + QLatin1Char(' ') + t + QLatin1Char(')');
    }
    if (c.column.lookup) {
        const LookupBinding &l = *c.column.lookup;
        return QStringLiteral("(") + l.keyFields + QStringLiteral(" IN (SELECT ")
            + l.lookupKeyFields + QStringLiteral(" FROM ") + l.table + QStringLiteral(" WHERE  (")
            + l.resultField + QLatin1Char(' ') + op + QLatin1Char(' ') + valueSql(c, op)
            + QStringLiteral(" )) ");
    }
    return QStringLiteral(" (") + column + QLatin1Char(' ') + op + QLatin1Char(' ')
        + valueSql(c, op) + QLatin1Char(')');
}

namespace {

QString listSql(const FilterGroup &group, const FilterSqlOptions &options)
{
    const bool orList = group.op == GroupOperator::Or || group.op == GroupOperator::NotOr;
    const QString joiner = orList ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
    QStringList parts;
    for (const FilterGroup &item : group.items) {
        QString part;
        if (item.condition)
            part = conditionSql(*item.condition, options);
        else {
            part = listSql(item, options);
            if (!part.isEmpty()) {
                if (item.op == GroupOperator::NotAnd || item.op == GroupOperator::NotOr)
                    part = QStringLiteral("NOT (") + part + QLatin1Char(')');
                else
                    part = QLatin1Char('(') + part + QLatin1Char(')');
            }
        }
        // A condition that adds nothing leaves no dangling AND/OR.
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(joiner);
}

} // namespace

QString filterWhere(const FilterGroup &root, const FilterSqlOptions &options)
{
    if (root.condition)
        return conditionSql(*root.condition, options);
    QString where = listSql(root, options);
    if (!where.isEmpty() && (root.op == GroupOperator::NotAnd || root.op == GroupOperator::NotOr))
        where = QStringLiteral("NOT") + QStringLiteral(" (") + where + QLatin1Char(')');
    return where;
}

} // namespace grid
